/*
 * Keeps two remembered folders, the last convert folder and the last output folder, in a small XML
 * settings file. Constructing loads it and destruction saves it. Loading first replaces a missing,
 * oversized or malformed file with the empty template, then reads the root's first two element
 * children by position. Saving writes the template only when the file is absent, re-reads it and
 * puts the two values into those same elements.
 */
#include "core/domain_config.h"

#include <string>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include "core/app_util.h"
#include "core/file_util.h"
#include "core/xml_nodes.h"

namespace {

void SetElementText(wxXmlNode* element, const wxString& text) {
  if (!element) return;
  // The element's first child, whatever its kind, takes the text; an empty element gets a new text
  // node.
  if (wxXmlNode* first = element->GetChildren()) {
    first->SetContent(text);
  } else {
    element->AddChild(new wxXmlNode(wxXML_TEXT_NODE, wxString(), text));
  }
}

// The XML reader joins a long text piece by piece, in time that grows with
// the square of its length; a file past the limit is never parsed.
bool LoadSettings(wxXmlDocument& doc, const wxString& file) {
  std::string bytes;
  if (!FileUtil::ReadSmallFile(file, DomainConfig::kFileSizeLimit, &bytes)) return false;
  wxMemoryInputStream in(bytes.data(), bytes.size());
  wxLogNull quiet;
  return doc.Load(in, "UTF-8") && doc.GetRoot();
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
  return FileUtil::ReplaceFile(file, std::string(kTemplate, sizeof kTemplate - 1));
}

bool DomainConfig::IsValidConfigFile(const wxString& file) {
  wxXmlDocument doc;
  if (!LoadSettings(doc, file)) return false;
  // Valid means the file parses and its root has a second element child, the output folder.
  return ElementChild(doc.GetRoot(), 1) != nullptr;
}

void DomainConfig::Load() {
  if (!IsValidConfigFile(path)) WriteConfigTemplate(path, true);
  wxXmlDocument doc;
  if (!LoadSettings(doc, path)) {
    lastConvertDir.clear();
    lastOutputDir = GetDefaultOutputDir();
    return;
  }
  wxXmlNode* root = doc.GetRoot();
  wxXmlNode* convert = ElementChild(root, 0);
  wxXmlNode* output = ElementChild(root, 1);
  lastConvertDir = convert ? convert->GetNodeContent() : wxString();
  lastOutputDir = output ? output->GetNodeContent() : wxString();
  // A remembered output folder that no longer exists falls back to the default one, which is
  // created on the way.
  if (lastOutputDir.empty() || !FileUtil::FileOrDirExists(lastOutputDir)) lastOutputDir = GetDefaultOutputDir();
}

void DomainConfig::Save() {
  WriteConfigTemplate(path, false);
  wxXmlDocument doc;
  // An unreadable file is left as it is, and the values are not saved.
  if (!LoadSettings(doc, path)) return;
  wxXmlNode* root = doc.GetRoot();
  SetElementText(ElementChild(root, 0), lastConvertDir);
  SetElementText(ElementChild(root, 1), lastOutputDir);
  // Serialised first; a file the next start would refuse is not written.
  wxMemoryOutputStream text;
  {
    wxLogNull quiet;
    if (!doc.Save(text, 2)) return;
  }
  const size_t size = text.GetSize();
  // A result over kFileSizeLimit would be refused by LoadSettings at the next start, so the old
  // file is kept instead.
  if (size > static_cast<size_t>(kFileSizeLimit)) return;
  const char* start = static_cast<const char*>(text.GetOutputStreamBuffer()->GetBufferStart());
  FileUtil::ReplaceFile(path, std::string(start, size));
}
