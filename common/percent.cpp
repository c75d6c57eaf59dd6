/*
 * Percent escapes: hex digit values, decoding each "%" with two hex digits back to its byte, and
 * encoding every byte outside letters, digits and a kept set.
 */
#include "percent.h"

#include <cstring>

namespace common {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool PercentEscapeAt(std::string_view text, size_t at, char* byte) {
  // Two characters must follow the "%": in "ab%4" (size 4, at 2) the "%" stays as written.
  if (at + 2 >= text.size() || text[at] != '%') return false;
  int high = HexDigitValue(text[at + 1]), low = HexDigitValue(text[at + 2]);
  if (high < 0 || low < 0) return false;
  *byte = static_cast<char>(high * 16 + low);
  return true;
}

std::string PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char byte;
    if (PercentEscapeAt(text, i, &byte)) {
      out += byte;
      // The two digits are skipped, and the decoded byte is not scanned again: "%2541" gives
      // "%41".
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string PercentEncode(std::string_view text, const char* keep) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 (c != 0 && std::strchr(keep, c));
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // High nibble first: a space (0x20) becomes "%20".
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace common
