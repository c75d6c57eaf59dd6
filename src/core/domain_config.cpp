#include "core/domain_config.h"

#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/xml/xml.h>

#include "core/app_util.h"
#include "core/file_util.h"
#include "core/xml_nodes.h"

namespace {

void SetElementText(wxXmlNode* element, const wxString& text) {
  if (!element) return;
  if (wxXmlNode* first = element->GetChildren()) {
    first->SetContent(text);
  } else {
    element->AddChild(new wxXmlNode(wxXML_TEXT_NODE, wxString(), text));
  }
}

}  // namespace

DomainConfig* theDomainConfig = nullptr;

DomainConfig::DomainConfig(const wxString& configPath) : path(configPath) { Load(); }

DomainConfig::~DomainConfig() { Save(); }

bool DomainConfig::WriteConfigTemplate(const wxString& file, bool force) {
  if (!force && wxFileName::Exists(file)) return false;
  static const char kTemplate[] =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<setting>\r\n"
      "   <last-convert-dir></last-convert-dir>\r\n"
      "   <last-output-dir></last-output-dir>\r\n"
      "</setting>\r\n";
  wxLogNull quiet;
  wxFFile out(file, "wb");
  if (!out.IsOpened()) return false;
  return out.Write(kTemplate, sizeof kTemplate - 1) == sizeof kTemplate - 1 && out.Close();
}

bool DomainConfig::IsValidConfigFile(const wxString& file) {
  wxXmlDocument doc;
  if (!LoadXmlQuietly(doc, file)) return false;
  return ElementChild(doc.GetRoot(), 1) != nullptr;
}

void DomainConfig::Load() {
  if (!IsValidConfigFile(path)) WriteConfigTemplate(path, true);
  wxXmlDocument doc;
  if (!LoadXmlQuietly(doc, path)) {
    lastConvertDir.clear();
    lastOutputDir = GetDefaultOutputDir();
    return;
  }
  wxXmlNode* root = doc.GetRoot();
  wxXmlNode* convert = ElementChild(root, 0);
  wxXmlNode* output = ElementChild(root, 1);
  lastConvertDir = convert ? convert->GetNodeContent() : wxString();
  lastOutputDir = output ? output->GetNodeContent() : wxString();
  if (lastOutputDir.empty() || !FileUtil::FileOrDirExists(lastOutputDir)) lastOutputDir = GetDefaultOutputDir();
}

void DomainConfig::Save() {
  WriteConfigTemplate(path, false);
  wxXmlDocument doc;
  if (!LoadXmlQuietly(doc, path)) return;
  wxXmlNode* root = doc.GetRoot();
  SetElementText(ElementChild(root, 0), lastConvertDir);
  SetElementText(ElementChild(root, 1), lastOutputDir);
  wxLogNull quiet;
  doc.Save(path, 2);
}
