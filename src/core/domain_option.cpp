/*
 * Loads option.cfg into a wxXmlDocument kept for the object's life and copies seven texts and four
 * margins out of it by position. It keeps pointers to the margin attributes, so SetMargins edits
 * the document in place and Save writes it back whole. Load must come before SetMargins for the
 * margins to reach the file. The update check turns updateUrl into a fetched XML description,
 * picks the version listed for this product and hands it to the top window as an event string.
 */
#include "core/domain_option.h"

#include <wx/ffile.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "core/http_fetch.h"
#include "core/product_identity.h"
#include "core/service_text.h"
#include "core/xml_nodes.h"
#include "core/app_events.h"

DomainOption* theDomainOption = nullptr;

DomainOption::DomainOption(const wxString& optionPath) : path(optionPath) {}

// Reads leading digits only: "12.50" gives 12 and "7mm" gives 7, while a sign or a leading space
// gives 0.
float ReadMarginValue(const wxString& text) {
  double value = 0;
  for (size_t i = 0; i < text.length() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10 + (text[i] - '0');
  return static_cast<float>(value);
}

void DomainOption::Load() {
  // Each load reads the file afresh: nothing of an earlier load survives, and
  // the margin references would point into the document just replaced.
  wxString* texts[] = {&helpUrl, &text2, &supportUrl, &text4, &updateUrl, &downloadUrl, &proDownloadUrl};
  for (wxString* text : texts) text->clear();
  float* values[] = {&topMargin, &bottomMargin, &leftMargin, &rightMargin};
  for (int i = 0; i < 4; ++i) {
    *values[i] = 0;
    marginAttributes[i] = nullptr;
  }
  if (!LoadXmlQuietly(document, path)) {
    document = wxXmlDocument();
    return;
  }
  wxXmlNode* root = document.GetRoot();
  wxXmlNode* urls = ElementChild(root, 0);
  // Stops at the first missing element, so a file with five texts leaves the last two empty.
  for (int i = 0; i < 7; ++i) {
    wxXmlNode* element = ElementChild(urls, i);
    if (!element) break;
    *texts[i] = element->GetNodeContent();
  }
  // Only an update element gets the description's suffix.
  if (ElementChild(urls, 4)) updateUrl += "-update.xml";
  wxXmlAttribute* attribute = nullptr;
  if (wxXmlNode* margins = ElementChild(ElementChild(root, 1), 0)) attribute = margins->GetAttributes();
  // The margins are the first four attributes of that element in document order: top, bottom,
  // left, right. Fewer attributes leave the rest at 0, with no attribute to write them to.
  for (int i = 0; i < 4 && attribute; ++i, attribute = attribute->GetNext()) {
    marginAttributes[i] = attribute;
    *values[i] = ReadMarginValue(attribute->GetValue());
  }
}

bool DomainOption::Save() {
  if (!document.IsOk()) return false;
  // Serialised first, so a failure leaves the file as it was.
  wxMemoryOutputStream text;
  if (!document.Save(text, 2)) return false;
  wxLogNull quiet;
  wxFFile out(path, "wb");
  if (!out.IsOpened()) return false;
  wxStreamBuffer* buffer = text.GetOutputStreamBuffer();
  size_t size = text.GetSize();
  return out.Write(buffer->GetBufferStart(), size) == size && out.Close();
}

void DomainOption::SetMargins(float top, float bottom, float left, float right) {
  topMargin = top;
  bottomMargin = bottom;
  leftMargin = left;
  rightMargin = right;
  float values[] = {top, bottom, left, right};
  // Formatted to two places, so 12.5 is written as "12.50".
  for (int i = 0; i < 4; ++i)
    if (marginAttributes[i]) marginAttributes[i]->SetValue(FormatFixed(values[i], 2));
}

void DomainOption::CheckUpdate() {
  if (!IsValidUrl(ToServiceText(updateUrl))) return;
  PostUpdateResult(updateUrl);
}

wxString GetSupportUrl() { return theDomainOption->supportUrl; }

wxString FindLatestVersion(const wxXmlDocument& document, const wxString& title) {
  wxString latest;
  wxXmlNode* root = document.GetRoot();
  for (wxXmlNode* child = root ? root->GetChildren() : nullptr; child; child = child->GetNext()) {
    if (child->GetType() != wxXML_ELEMENT_NODE) continue;
    for (wxXmlAttribute* attribute = child->GetAttributes(); attribute && attribute->GetNext();
         attribute = attribute->GetNext()) {
      // The loop needs a following attribute, so in <app name="Title" version="2.1"/> a match on
      // the name gives "2.1". The break leaves only this element, so a later matching element
      // overwrites the result.
      if (attribute->GetValue() == title) {
        latest = attribute->GetNext()->GetValue();
        break;
      }
    }
  }
  return latest;
}

wxString FetchLatestVersion(const wxString& address) {
  std::string body;
  if (!HttpFetch(ToServiceText(address), &body)) return wxString();
  wxMemoryInputStream in(body.data(), body.size());
  wxXmlDocument description;
  wxLogNull quiet;
  if (!description.Load(in, "UTF-8") || !description.GetRoot()) return wxString();
  return FindLatestVersion(description, GetProductTitle());
}

void PostUpdateResult(const wxString& address) {
  wxCommandEvent* event = new wxCommandEvent(EVT_UPDATE_CHECKED, 0);
  event->SetString(FetchLatestVersion(address));
  QueueToTopWindow(event);
}
