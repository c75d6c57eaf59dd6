/*
 * Inserts zero-width spaces into long runs of non-blank text in an HTML page and copies tags,
 * comments and style or script contents unchanged. AllowBreaksInLongWords walks the page once.
 * TagEnd and TagName find where a tag ends and which element it opens or closes, which switches
 * the raw state on or off. CharacterLength makes a character reference or a UTF-8 sequence count
 * as one character, so no break lands inside either.
 */
#include "long_words.h"

#include <cctype>
#include <cstring>

namespace bracken {

size_t CharacterLength(const std::string& page, size_t at) {
  unsigned char c = page[at];
  if (c == '&') {
    size_t end = page.find_first_of(";<& \t\r\n", at + 1);
    // A reference counts only when its ";" comes within 32 bytes and before any "<", "&" or blank:
    // "&amp;" at 0 gives end 4 and length 5, while a lone "&" counts as 1.
    if (end != std::string::npos && page[end] == ';' && end - at <= 32) return end - at + 1;
    return 1;
  }
  // The lead byte gives the expected length, but counting stops at the first byte that is not a
  // continuation byte or at the page end, so a cut-off sequence still moves forward.
  size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  size_t n = 1;
  while (n < length && at + n < page.size() && (static_cast<unsigned char>(page[at + n]) & 0xC0) == 0x80) ++n;
  return n;
}

std::string TagName(const std::string& page, size_t at, size_t end) {
  std::string name;
  for (size_t i = at + 1; i < end; ++i) {
    unsigned char c = page[i];
    // A "/" ends the name only after its first character, so "</style>" keeps its slash and
    // "<br/>" gives "br".
    if (IsBlank(c) || c == '>' || (c == '/' && !name.empty())) break;
    name += static_cast<char>(std::tolower(c));
  }
  return name;
}

size_t TagEnd(const std::string& page, size_t at) {
  char quote = 0;
  for (size_t i = at + 1; i < page.size(); ++i) {
    char c = page[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      // Only an attribute's value is quoted: after its "=" and blanks.
      size_t before = i;
      while (before > at + 1 && IsBlank(static_cast<unsigned char>(page[before - 1]))) --before;
      if (page[before - 1] == '=') quote = c;
    } else if (c == '>') {
      return i;
    }
  }
  return std::string::npos;
}

std::string AllowBreaksInLongWords(const std::string& page) {
  std::string out;
  out.reserve(page.size() + page.size() / 16);
  size_t at = 0, run = 0;
  bool raw = false;  // inside a style or script element
  while (at < page.size()) {
    unsigned char c = page[at];
    if (c == '<') {
      bool comment = page.compare(at, 4, "<!--") == 0;
      size_t end = comment ? page.find("-->", at + 4) : TagEnd(page, at);
      // A tag or comment with no end takes the rest of the page.
      end = end == std::string::npos ? page.size() : end + (comment ? 3 : 1);
      if (!comment) {
        std::string name = TagName(page, at, end);
        if (name == "style" || name == "script") raw = true;
        if (name == "/style" || name == "/script") raw = false;
      }
      out.append(page, at, end - at);
      // Skipping past a tag leaves run as it was, so a word split by inline tags goes on counting
      // toward kLongWord.
      at = end;
      continue;
    }
    if (raw || IsBlank(c)) {
      run = 0;
      out += static_cast<char>(c);
      ++at;
      continue;
    }
    size_t length = CharacterLength(page, at);
    // run counts the characters already written. A 25-character word gets a break before its 21st
    // character (run 20) and before its 25th (run 24).
    if (run >= kLongWord && run % kBreakStep == 0) out += kZeroWidthSpace;
    out.append(page, at, length);
    at += length;
    ++run;
  }
  return out;
}

}  // namespace bracken
