/*
 * Turns windows-1252 bytes into UTF-8 and switches the process's character type to a UTF-8 locale.
 * The conversion is a single stateless pass in which only 0x80..0x9F need the table.
 */
#include "platform.h"

#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <strings.h>

#include "common/utf8.h"

namespace os {
namespace {

// windows-1252 bytes 0x80..0x9F; the five the code page leaves undefined keep
// their C1 code point, as the Windows converter does.
const char16_t kHigh1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

std::string Windows1252ToUtf8(const char* bytes, size_t size) {
  std::string out;
  // Each byte of 0x80 or more grows to two or three UTF-8 bytes, so a quarter extra covers typical
  // text without reallocating.
  out.reserve(size + size / 4);
  for (size_t i = 0; i < size; ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0xA0) {
      common::AppendUtf8(out, kHigh1252[c - 0x80]);
    } else {
      // 0xA0..0xFF equal their Unicode code point: 0xE9 becomes U+00E9, written as C3 A9.
      common::AppendUtf8(out, c);
    }
  }
  return out;
}

bool EnsureUtf8Locale() {
  auto isUtf8 = [] {
    const char* codeset = nl_langinfo(CODESET);
    return codeset && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "utf8") == 0);
  };
  // The environment's locale is tried first; each fallback is kept only if nl_langinfo then
  // reports a UTF-8 codeset.
  std::setlocale(LC_CTYPE, "");
  if (isUtf8()) return true;
  if (std::setlocale(LC_CTYPE, "C.UTF-8") && isUtf8()) return true;
  return std::setlocale(LC_CTYPE, "C.utf8") && isUtf8();
}

}  // namespace os
