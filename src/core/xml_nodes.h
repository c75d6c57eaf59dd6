// Small helpers for the settings files, which are read by position.
#ifndef CORE_XML_NODES_H
#define CORE_XML_NODES_H

#include <wx/string.h>
#include <wx/xml/xml.h>

// Loads a UTF-8 XML file silently; true when it parsed and has a root.
bool LoadXmlQuietly(wxXmlDocument& doc, const wxString& path);
// The index-th element child (text and comment nodes do not count), or null.
wxXmlNode* ElementChild(wxXmlNode* parent, int index);

#endif
