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

// A file name's bytes as the toolkit holds file names: UTF-8 decoded, and each
// byte that is not part of a UTF-8 character kept as the code point
// U+100000 + byte (as wxWidgets maps such bytes), so the name is never lost.
wxString FromFileNameBytes(const std::string& bytes);
// Whether a name holds such kept bytes: it is not UTF-8, and the services
// take UTF-8 names only.
bool HoldsNonUtf8Bytes(const wxString& name);
// The name for a message: kept bytes shown as "\xNN".
wxString ShownFileName(const wxString& name);

// A number as "%.<precision>f" in the C locale, whatever the user's locale.
wxString FormatFixed(double value, int precision);

#endif
