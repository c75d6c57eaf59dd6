// Hex digits and percent escapes ("%20") of URLs and links.
#ifndef COMMON_PERCENT_H
#define COMMON_PERCENT_H

#include <cstddef>
#include <string>
#include <string_view>

namespace common {

// 0 to 15 for a hex digit of either case, -1 for anything else.
int HexDigitValue(char c);

// Whether text[at] starts an escape "%" with two hex digits; the byte it
// stands for goes to `byte`.
bool PercentEscapeAt(std::string_view text, size_t at, char* byte);

// Every "%" with two hex digits becomes the byte it stands for; any other
// "%" stays as written.
std::string PercentDecode(std::string_view text);

// Every byte but ASCII letters, digits and those in `keep` becomes "%"
// and two upper-case hex digits.
std::string PercentEncode(std::string_view text, const char* keep);

}  // namespace common

#endif
