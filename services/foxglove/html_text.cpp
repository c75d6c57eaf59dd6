#include "html_text.h"

#include <cstdio>
#include <cstring>

#include "platform.h"

namespace {

// Decodes one sequence of text already known to be valid UTF-8.
unsigned DecodeUtf8(const unsigned char*& p) {
  unsigned c = *p++;
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
  unsigned code = c & (0x3F >> extra);
  while (extra-- > 0) code = (code << 6) | (*p++ & 0x3F);
  return code;
}

void AppendPercent(std::string& out, unsigned char c) {
  static const char kHex[] = "0123456789ABCDEF";
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 15];
}

}  // namespace

void AppendHtmlText(std::string& out, const char* text, bool escapeMarkup) {
  if (!text) return;
  size_t size = std::strlen(text);
  bool utf8 = os::IsValidUtf8(text, size);
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  const auto* end = p + size;
  while (p < end) {
    unsigned char c = *p;
    if (c >= 0x80 && utf8) {
      char ref[16];
      std::snprintf(ref, sizeof ref, "&#%u;", DecodeUtf8(p));
      out += ref;
      continue;
    }
    ++p;
    if (escapeMarkup) {
      if (c == '&') { out += "&amp;"; continue; }
      if (c == '<') { out += "&lt;"; continue; }
      if (c == '>') { out += "&gt;"; continue; }
      if (c == '"') { out += "&quot;"; continue; }
    }
    out += static_cast<char>(c);
  }
}

void AppendUrl(std::string& out, const char* text, bool forPath) {
  if (!text) return;
  size_t size = std::strlen(text);
  bool encodeHigh = forPath || os::IsValidUtf8(text, size);
  for (size_t i = 0; i < size; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    bool encode = c >= 0x80 ? encodeHigh
                  : forPath ? c < 0x20 || c == 0x7F || std::strchr("\"#%?&<>\\", c)
                            : c == '"' || c == '<' || c == '>';
    if (encode) AppendPercent(out, c);
    else out += static_cast<char>(c);
  }
}
