// UTF-8: writing a code point, checking bytes, cutting text at a character
// boundary.
#ifndef COMMON_UTF8_H
#define COMMON_UTF8_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace common {

// Appends the code point in UTF-8; one past U+10FFFF or a surrogate half
// becomes U+FFFD.
inline void AppendUtf8(std::string& out, uint32_t code) {
  if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// How much a validator asks of each sequence.
enum class Utf8Check {
  // Well-formed UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing
  // past U+10FFFF.
  kStrict,
  // Only that every lead byte is followed by as many continuation bytes as
  // its high bits announce (C0-DF one, E0-EF two, F0-F7 three, F8-FB and
  // FE-FF four, FC-FD five), so 5- and 6-byte and overlong forms pass. This is
  // the legacy block test of the text and HTML import (larkspur's IsUtf8),
  // whose callers fall back to windows-1252 for whatever it refuses; every
  // other caller wants kStrict.
  kLeadBytes,
};

// Length of the sequence that starts at p (at most `left` bytes), 0 when
// none starts there.
size_t Utf8SequenceLength(const unsigned char* p, size_t left, Utf8Check check = Utf8Check::kStrict);

bool IsValidUtf8(const char* bytes, size_t size, Utf8Check check = Utf8Check::kStrict);
inline bool IsValidUtf8(std::string_view bytes, Utf8Check check = Utf8Check::kStrict) {
  return IsValidUtf8(bytes.data(), bytes.size(), check);
}

// Length of the longest prefix of at most `limit` bytes that does not end
// inside a UTF-8 sequence.
size_t Utf8SafeCut(const char* bytes, size_t size, size_t limit);

}  // namespace common

#endif
