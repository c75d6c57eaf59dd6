/*
 * Loads settings XML without log output and finds element children by their position among
 * elements only.
 */
#include "core/xml_nodes.h"

#include <wx/filename.h>
#include <wx/log.h>

bool LoadXmlQuietly(wxXmlDocument& doc, const wxString& path) {
  if (!wxFileName::FileExists(path)) return false;
  wxLogNull quiet;
  return doc.Load(path, "UTF-8") && doc.GetRoot();
}

wxXmlNode* ElementChild(wxXmlNode* parent, int index) {
  for (wxXmlNode* child = parent ? parent->GetChildren() : nullptr; child; child = child->GetNext()) {
    if (child->GetType() != wxXML_ELEMENT_NODE) continue;
    // Only element nodes count the index down, so index 1 gives the second element child; a
    // negative index never reaches 0, so the loop ends with null.
    if (index-- == 0) return child;
  }
  return nullptr;
}
