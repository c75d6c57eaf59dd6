/*
 * Turns archive and file-system text into pieces of the tree and index pages. AppendHtmlText
 * escapes markup characters. For valid UTF-8 text it also writes each non-ASCII character as a
 * numeric reference, since the pages declare ISO-8859-1; with keepReferences it lets a well-formed
 * reference, as measured by ReferenceLength, pass through. FolderLink first decodes references the
 * way a browser reads an attribute, then accepts only relative paths with no scheme and no ".."
 * part. AppendUrl percent-encodes bytes through AppendPercent, and encodes more of them when the
 * text is a file-system name.
 */
#include "html_text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/percent.h"
#include "common/utf8.h"

namespace {

// Decodes one sequence of text already known to be valid UTF-8.
unsigned DecodeUtf8(const unsigned char*& p) {
  // The caller must already know the text is valid UTF-8; p is left past the whole sequence, and
  // AppendHtmlText relies on that to go on at the next character.
  unsigned c = *p++;
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
  // The lead byte keeps its low 6 - extra bits: for 0xE2 (extra 2) the mask is 0x3F >> 2 = 0x0F,
  // giving 2, and each continuation byte then adds six more bits.
  unsigned code = c & (0x3F >> extra);
  while (extra-- > 0) code = (code << 6) | (*p++ & 0x3F);
  return code;
}

void AppendPercent(std::string& out, unsigned char c) {
  // Upper-case hex digits, two per byte: 0xE9 becomes "%E9".
  static const char kHex[] = "0123456789ABCDEF";
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 15];
}

// Length of the well-formed character reference at p ("&amp;", "&#38;",
// "&#x26;"), 0 when there is none.
size_t ReferenceLength(const char* p, const char* end) {
  const char* q = p + 1;
  // A numeric reference needs "#", an optional "x", then at least one digit of the right base;
  // "&#;" and "&#x;" give 0.
  if (q < end && *q == '#') {
    ++q;
    bool hex = q < end && (*q == 'x' || *q == 'X');
    if (hex) ++q;
    const char* digits = q;
    while (q < end && (hex ? std::isxdigit(static_cast<unsigned char>(*q)) : std::isdigit(static_cast<unsigned char>(*q))))
      ++q;
    if (q == digits) return 0;
  } else {
    // A named reference must start with a letter, so "&1;" or "& x;" is plain text.
    if (q >= end || !std::isalpha(static_cast<unsigned char>(*q))) return 0;
    while (q < end && std::isalnum(static_cast<unsigned char>(*q))) ++q;
  }
  // The length runs from "&" through ";": "&amp;" gives 5 and "&#x26;" gives 6. With no ";" right
  // after the name or digits, the result is 0.
  return q < end && *q == ';' ? static_cast<size_t>(q + 1 - p) : 0;
}

// Decodes numeric references and the five markup entities; other named
// references stay as written (they are later written with & escaped).
std::string DecodeReferences(const char* text) {
  std::string out;
  const char* end = text + std::strlen(text);
  for (const char* p = text; p < end;) {
    size_t length = *p == '&' ? ReferenceLength(p, end) : 0;
    if (length == 0) {
      out += *p++;
      continue;
    }
    // The text between "&" and ";", so "#x26" or "amp".
    std::string name(p + 1, length - 2);
    if (name[0] == '#') {
      bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
      const char* digits = name.c_str() + (hex ? 2 : 1);
      // Past 7 hex or 8 decimal digits it is out of range anyway.
      unsigned long code = std::strlen(digits) > 8 ? 0x110000 : std::strtoul(digits, nullptr, hex ? 16 : 10);
      // Zero and values past U+10FFFF become U+FFFD, so "&#0;" turns into the replacement
      // character rather than a NUL.
      common::AppendUtf8(out, code == 0 || code > 0x10FFFF ? 0xFFFD : static_cast<uint32_t>(code));
    } else if (name == "amp") out += '&';
    else if (name == "lt") out += '<';
    else if (name == "gt") out += '>';
    else if (name == "quot") out += '"';
    else if (name == "apos") out += '\'';
    else out.append(p, length);
    p += length;
  }
  return out;
}

}  // namespace

bool FolderLink(const char* local, std::string& link) {
  link.clear();
  if (!local) return false;
  // As a browser reads it: references decoded, tabs and line ends dropped,
  // spaces and controls around it trimmed.
  for (char c : DecodeReferences(local))
    if (c != '\t' && c != '\n' && c != '\r') link += c;
  // Leading and trailing bytes up to 0x20 are cut: spaces and control characters.
  size_t first = 0, last = link.size();
  while (first < last && static_cast<unsigned char>(link[first]) <= 0x20) ++first;
  while (last > first && static_cast<unsigned char>(link[last - 1]) <= 0x20) --last;
  link = link.substr(first, last - first);
  // A leading "/" or "\" is an absolute path.
  if (link.empty() || link[0] == '/' || link[0] == '\\') return false;
  size_t path = link.find_first_of("?#");
  // A colon counts as a scheme only before the first separator, "?" or "#": "javascript:x" is
  // refused, while "sub/a:b.htm" and "p.htm?a:b" pass this check.
  if (link.find(':') < std::min(path, link.find_first_of("/\\"))) return false;  // a scheme
  // Parts of the path, percent escapes decoded, "\" taken as "/".
  std::string part;
  // The loop runs one step past the path's end, where c is a made-up "/", so the last part is
  // checked too. Query and fragment are not examined: "a.htm?x=.." passes.
  for (size_t i = 0; i <= std::min(path, link.size()); ++i) {
    char c = i < link.size() && i < path ? link[i] : '/';
    // When an escape is found at i, c holds the decoded byte and i skips its two hex digits, so
    // "a/%2e%2e/b" builds the part ".." and is refused.
    if (c == '%' && common::PercentEscapeAt(link, i, &c)) {
      i += 2;
      if (c == '/' || c == '\\') c = '\0';  // an encoded separator still ends a part below
    }
    if (c == '/' || c == '\\' || c == '\0') {
      if (part == "..") return false;
      part.clear();
    } else {
      part += c;
    }
  }
  // link holds the trimmed, reference-decoded text with its percent escapes still as written; only
  // the check decoded them.
  return true;
}

void AppendHtmlText(std::string& out, const char* text, bool keepReferences) {
  if (!text) return;
  size_t size = std::strlen(text);
  // Decided for the whole text: one invalid sequence makes every high byte pass through as legacy
  // 8-bit text.
  bool utf8 = common::IsValidUtf8(text, size);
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
    // References are measured only when keepReferences is set; otherwise every "&" is escaped.
    size_t reference = c == '&' && keepReferences
                           ? ReferenceLength(reinterpret_cast<const char*>(p), reinterpret_cast<const char*>(end))
                           : 0;
    if (reference > 0) {
      out.append(reinterpret_cast<const char*>(p), reference);
      p += reference;
      continue;
    }
    ++p;
    // A lone "&", or one that starts no well-formed reference, becomes "&amp;".
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '"') out += "&quot;";
    else out += static_cast<char>(c);
  }
}

void AppendUrl(std::string& out, const char* text, bool forPath) {
  if (!text) return;
  size_t size = std::strlen(text);
  // File-system names always have their high bytes encoded; other text has them encoded only when
  // the whole text is valid UTF-8.
  bool encodeHigh = forPath || common::IsValidUtf8(text, size);
  for (size_t i = 0; i < size; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // Example for a path: "a&b Café" gives "a%26b Caf%C3%A9". The space stays, and "&" is encoded
    // rather than written as an entity.
    bool encode = c >= 0x80 ? encodeHigh
                  : forPath ? c < 0x20 || c == 0x7F || std::strchr("\"#%?&<>\\", c)
                            : c == '"' || c == '<' || c == '>';
    if (encode) AppendPercent(out, c);
    else if (c == '&') out += "&amp;";
    else out += static_cast<char>(c);
  }
}
