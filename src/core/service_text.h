// Texts that cross the boundary to the service libraries and the PDF engine.
// The narrow side is UTF-8 on this platform.
#ifndef CORE_SERVICE_TEXT_H
#define CORE_SERVICE_TEXT_H

#include <string>

#include <wx/string.h>

// The narrow form of a text; "" when it cannot be converted.
std::string ToServiceText(const wxString& text);
// The wide form of a narrow text; "" when it is not valid UTF-8.
wxString FromServiceText(const char* text);
inline wxString FromServiceText(const std::string& text) { return FromServiceText(text.c_str()); }

// A number as "%.<precision>f" in the C locale, whatever the user's locale.
wxString FormatFixed(double value, int precision);

#endif
