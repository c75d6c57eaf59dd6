/*
 * Finds the character encoding of an HTML file and rewrites its text as UTF-8. DetectPageEncoding
 * checks in this order: a byte-order mark, markup laid out as UTF-16 without a mark, a meta found
 * by the Prescan class within the first kEncodingPrescan bytes, and an XML declaration. A declared
 * label goes through IconvNameOfLabel and Declared, which fall back to the undeclared reading for
 * UTF-8, windows-1252 and its subsets, UTF-16/32/UCS, and names iconv does not know. TranscodePage
 * then feeds the file through iconv block by block, carrying a cut character over to the next
 * block and replacing bad sequences with U+FFFD.
 */
#include "html_encoding.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <set>
#include <vector>

#include "epub_service.h"

namespace {

// ASCII only, so a label's case folding never depends on the locale as tolower would.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Strips HTML white space from both ends and lower-cases ASCII letters, e.g. "  UTF-8\n" gives
// "utf-8"; every label comparison in this file goes through it.
std::string Trimmed(std::string_view text) {
  size_t start = 0, end = text.size();
  while (start < end && IsSpace(text[start])) ++start;
  while (end > start && IsSpace(text[end - 1])) --end;
  std::string out(text.substr(start, end - start));
  for (char& c : out) c = Lower(c);
  return out;
}

// Opens a converter only to learn whether iconv accepts the name, then closes it.
bool KnownToIconv(const std::string& name) {
  iconv_t cd = iconv_open("UTF-8", name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(cd);
  return true;
}

// The charset in a content-type text ("text/html; charset=koi8-r"), as a
// browser finds it; "" when there is none.
std::string CharsetOfContent(const std::string& content) {
  // The values come from Attribute already lower-cased, so a lower-case search is enough. An
  // occurrence not followed by '=' (after spaces) is skipped and the search resumes past it, e.g.
  // "charsetx; charset=utf-8" gives "utf-8".
  for (size_t at = 0; (at = content.find("charset", at)) != std::string::npos;) {
    size_t i = at + 7;
    while (i < content.size() && IsSpace(content[i])) ++i;
    if (i >= content.size() || content[i] != '=') {
      at = i;
      continue;
    }
    ++i;
    while (i < content.size() && IsSpace(content[i])) ++i;
    if (i >= content.size()) return "";
    if (content[i] == '"' || content[i] == '\'') {
      size_t close = content.find(content[i], i + 1);
      return close == std::string::npos ? "" : content.substr(i + 1, close - i - 1);
    }
    // An unquoted value ends at white space or ';', e.g. "text/html; charset=koi8-r; x" gives
    // "koi8-r"; an opening quote that is never closed gives "".
    size_t end = i;
    while (end < content.size() && !IsSpace(content[end]) && content[end] != ';') ++end;
    return content.substr(i, end - i);
  }
  return "";
}

// A browser's prescan of the bytes for a meta that declares the charset
// (comments, other tags and their quoted values skipped), up to the body.
class Prescan {
 public:
  Prescan(const char* bytes, size_t size) : p_(bytes), n_(size) {}

  // The branches are ordered: "<!--" must be tested before the general "<!" branch, or a comment
  // holding a '>' would end too early. An unterminated comment or declaration ends the scan with
  // "".
  std::string MetaCharset() {
    while (at_ < n_) {
      if (Starts("<!--")) {
        size_t end = Find("-->", at_ + 2);
        if (end == std::string::npos) return "";
        at_ = end + 3;
      } else if (StartsLower("<meta") && at_ + 5 < n_ && (IsSpace(p_[at_ + 5]) || p_[at_ + 5] == '/')) {
        at_ += 5;
        std::string label = MetaLabel();
        if (!label.empty()) return label;
      } else if (at_ + 1 < n_ && p_[at_] == '<' &&
                 (IsLetter(p_[at_ + 1]) || (p_[at_ + 1] == '/' && at_ + 2 < n_ && IsLetter(p_[at_ + 2])))) {
        at_ += p_[at_ + 1] == '/' ? 2 : 1;
        size_t start = at_;
        while (at_ < n_ && !IsSpace(p_[at_]) && p_[at_] != '>') ++at_;
        // What comes after the body's start tag is the page's text.
        if (p_[start - 1] == '<' && Trimmed(std::string_view(p_ + start, at_ - start)) == "body") return "";
        std::string name, value;
        // Consuming the attributes keeps a "<meta" inside a quoted value from being taken for a
        // tag; the '>' left behind is passed by the last branch.
        while (Attribute(name, value)) {
        }
      } else if (Starts("<!") || Starts("</") || Starts("<?")) {
        // Also catches "</" not followed by a letter and "<?" instructions, each skipped to its
        // first '>'.
        size_t end = Find(">", at_ + 2);
        if (end == std::string::npos) return "";
        at_ = end + 1;
      } else {
        ++at_;
      }
    }
    return "";
  }

 private:
  bool Starts(const char* text) const {
    size_t k = std::strlen(text);
    return at_ + k <= n_ && std::memcmp(p_ + at_, text, k) == 0;
  }
  bool StartsLower(const char* text) const {
    size_t k = std::strlen(text);
    if (at_ + k > n_) return false;
    for (size_t i = 0; i < k; ++i)
      if (Lower(p_[at_ + i]) != text[i]) return false;
    return true;
  }
  size_t Find(const char* text, size_t from) const {
    std::string_view all(p_, n_);
    return from > n_ ? std::string_view::npos : all.find(text, from);
  }

  // The label a meta tag declares, or "".
  std::string MetaLabel() {
    bool gotPragma = false, sawCharset = false, sawContent = false;
    std::string charset, name, value;
    std::set<std::string> seen;
    while (Attribute(name, value)) {
      if (!seen.insert(name).second) continue;
      if (name == "http-equiv") {
        gotPragma = gotPragma || value == "content-type";
      } else if (name == "content" && !sawCharset && !sawContent) {
        std::string found = CharsetOfContent(value);
        if (!found.empty()) {
          charset = found;
          sawContent = true;
        }
      } else if (name == "charset" && !sawCharset) {
        charset = value;
        sawCharset = true;
        sawContent = false;
      }
    }
    if (!sawCharset && !(sawContent && gotPragma)) return "";
    return Trimmed(charset);
  }

  // The next attribute of a tag, name and value in lower case; false at the
  // tag's end.
  bool Attribute(std::string& name, std::string& value) {
    name.clear();
    value.clear();
    while (at_ < n_ && (IsSpace(p_[at_]) || p_[at_] == '/')) ++at_;
    if (at_ >= n_ || p_[at_] == '>') return false;
    for (;; ++at_) {
      if (at_ >= n_) return false;
      char c = p_[at_];
      // A '=' that opens the name is taken into it, so "=x" gives the name "=x".
      if (c == '=' && !name.empty()) {
        ++at_;
        break;
      }
      if (IsSpace(c)) {
        while (at_ < n_ && IsSpace(p_[at_])) ++at_;
        if (at_ >= n_ || p_[at_] != '=') return true;
        ++at_;
        break;
      }
      if (c == '/' || c == '>') return true;
      name += Lower(c);
    }
    while (at_ < n_ && IsSpace(p_[at_])) ++at_;
    if (at_ >= n_) return false;
    char quote = p_[at_];
    if (quote == '"' || quote == '\'') {
      for (++at_; at_ < n_ && p_[at_] != quote; ++at_) value += Lower(p_[at_]);
      if (at_ >= n_) return false;
      ++at_;
      return true;
    }
    for (; at_ < n_ && !IsSpace(p_[at_]) && p_[at_] != '>'; ++at_) value += Lower(p_[at_]);
    // An unquoted value that runs to the end of the bytes counts as no attribute.
    return at_ < n_;
  }

  // The scanned bytes, not owned; at_ is the one read position that every member moves.
  const char* p_;
  size_t n_;
  size_t at_ = 0;
};

// The encoding an XML declaration at the very start names, or "".
std::string XmlDeclarationLabel(const char* bytes, size_t size) {
  // The declaration must open the bytes with "<?xml" and a space or tab, and only its text before
  // "?>" is searched, e.g. `<?xml version="1.0" encoding='ISO-8859-2'?>` gives "iso-8859-2"; an
  // unquoted value gives "".
  std::string_view text(bytes, size);
  if (text.compare(0, 6, "<?xml ") != 0 && text.compare(0, 6, "<?xml\t") != 0) return "";
  size_t end = text.find("?>");
  if (end == std::string_view::npos) return "";
  std::string_view declaration = text.substr(0, end);
  size_t at = declaration.find("encoding");
  if (at == std::string_view::npos) return "";
  at += 8;
  while (at < declaration.size() && IsSpace(declaration[at])) ++at;
  if (at >= declaration.size() || declaration[at] != '=') return "";
  ++at;
  while (at < declaration.size() && IsSpace(declaration[at])) ++at;
  if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\'')) return "";
  size_t close = declaration.find(declaration[at], at + 1);
  return close == std::string_view::npos ? "" : Trimmed(declaration.substr(at + 1, close - at - 1));
}

// Returns a default PageEncoding (kNothing, empty name) when the label maps to the undeclared
// reading or is rejected. For example, "utf-16" passes through IconvNameOfLabel unchanged and is
// then refused by the UTF-16 test.
PageEncoding Declared(const std::string& label, PageEncoding::From from) {
  PageEncoding encoding;
  std::string name = IconvNameOfLabel(label);
  // A page whose declaration can be read as ASCII is not in UTF-16 or UTF-32.
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (name.empty() || upper.compare(0, 6, "UTF-16") == 0 || upper.compare(0, 6, "UTF-32") == 0 ||
      upper.compare(0, 3, "UCS") == 0 || !KnownToIconv(name))
    return encoding;
  encoding.from = from;
  encoding.name = name;
  return encoding;
}

// Only for encodings found from the bytes themselves: markSize bytes are skipped as no text, and
// unit is the step past a bad sequence.
PageEncoding Unicode(const char* name, PageEncoding::From from, size_t mark, size_t unit) {
  PageEncoding encoding;
  encoding.from = from;
  encoding.name = name;
  encoding.markSize = mark;
  encoding.unit = unit;
  return encoding;
}

const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

// The label is matched exactly against each list, and the first list that holds it wins. An
// unlisted label passes through trimmed and lower-cased ("KOI8-R " gives "koi8-r"), and Declared
// then still checks it against iconv.
std::string IconvNameOfLabel(std::string_view text) {
  const std::string label = Trimmed(text);
  struct Alias {
    const char* name;  // "" for the reading of a page that declares nothing
    std::vector<const char*> labels;
  };
  // Every label here must be written in lower case, since it is compared with Trimmed output.
  static const Alias kAliases[] = {
      {"", {"utf-8", "utf8", "unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "x-unicode20utf8",
            "windows-1252", "cp1252", "x-cp1252", "iso-8859-1", "iso8859-1", "iso88591", "iso_8859-1",
            "iso_8859-1:1987", "iso-ir-100", "l1", "latin1", "cp819", "ibm819", "csisolatin1", "us-ascii",
            "ascii", "ansi_x3.4-1968", "iso646-us", "cp367", "ibm367", "csascii", "x-user-defined"}},
      {"GB18030", {"gb2312", "gb_2312", "gb_2312-80", "csgb2312", "csiso58gb231280", "iso-ir-58", "chinese",
                   "gbk", "x-gbk", "cp936", "ms936", "windows-936", "gb18030", "euc-cn"}},
      {"WINDOWS-31J", {"shift_jis", "shift-jis", "sjis", "x-sjis", "ms_kanji", "ms932", "windows-31j",
                       "csshiftjis", "cswindows31j", "cp932"}},
      {"CP949", {"euc-kr", "cseuckr", "csksc56011987", "iso-ir-149", "korean", "ks_c_5601-1987", "ks_c_5601-1989",
                 "ksc5601", "ksc_5601", "windows-949", "cp949", "uhc"}},
      {"BIG5-HKSCS", {"big5", "big5-hkscs", "cn-big5", "csbig5", "x-x-big5"}},
      {"WINDOWS-874", {"tis-620", "iso-8859-11", "iso8859-11", "dos-874", "windows-874"}},
      {"WINDOWS-1254", {"iso-8859-9", "iso8859-9", "iso88599", "iso_8859-9", "l5", "latin5", "windows-1254"}},
      {"ISO-8859-8", {"iso-8859-8-i", "csiso88598i", "logical"}},
  };
  for (const Alias& alias : kAliases)
    for (const char* known : alias.labels)
      if (label == known) return alias.name;
  return label;
}

PageEncoding DetectPageEncoding(const char* head, size_t size) {
  const auto* b = reinterpret_cast<const unsigned char*>(head);
  using From = PageEncoding::From;
  if (size >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return Unicode("UTF-8", From::kByteOrderMark, 3, 1);
  // UTF-32LE must be tested before UTF-16LE: its mark FF FE 00 00 starts with the UTF-16LE mark.
  if (size >= 4 && b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0)
    return Unicode("UTF-32LE", From::kByteOrderMark, 4, 4);
  if (size >= 4 && b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF)
    return Unicode("UTF-32BE", From::kByteOrderMark, 4, 4);
  if (size >= 2 && b[0] == 0xFF && b[1] == 0xFE) return Unicode("UTF-16LE", From::kByteOrderMark, 2, 2);
  if (size >= 2 && b[0] == 0xFE && b[1] == 0xFF) return Unicode("UTF-16BE", From::kByteOrderMark, 2, 2);
  // Markup in UTF-16 without a mark: ASCII characters with a zero byte beside each.
  auto ascii = [&](size_t i) { return b[i] != 0 && b[i] < 0x80; };
  // For example "<\0h\0" is read as UTF-16LE with no mark to skip; the first character must be
  // '<'.
  if (size >= 4 && ascii(0) && b[1] == 0 && ascii(2) && b[3] == 0 && b[0] == '<')
    return Unicode("UTF-16LE", From::kUtf16Layout, 0, 2);
  if (size >= 4 && b[0] == 0 && ascii(1) && b[2] == 0 && ascii(3) && b[1] == '<')
    return Unicode("UTF-16BE", From::kUtf16Layout, 0, 2);
  // Only the declaration search is limited; the mark and layout checks above read at most four
  // bytes.
  size = std::min(size, kEncodingPrescan);
  std::string label = Prescan(head, size).MetaCharset();
  // A meta is looked for before the XML declaration, so a meta's label wins when both are present.
  if (!label.empty()) return Declared(label, From::kMeta);
  label = XmlDeclarationLabel(head, size);
  if (!label.empty()) return Declared(label, From::kXmlDeclaration);
  return PageEncoding();
}

// The count is cleared first, so a failure to open the converter leaves it 0 and returns
// EPUB_ERR_ENCODING.
int TranscodePage(std::FILE* in, std::FILE* out, const PageEncoding& encoding, size_t* badCount) {
  if (badCount) *badCount = 0;
  iconv_t cd = iconv_open("UTF-8", encoding.name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return EPUB_ERR_ENCODING;
  // The input has kLongestCut bytes of room beyond a block for the carried tail of a cut
  // character. The output buffer is large, but an E2BIG simply goes round again after emitting.
  const size_t kBlock = 64 * 1024, kLongestCut = 16;
  std::vector<char> input(kBlock + kLongestCut);
  std::vector<char> output(4 * kBlock + 16);
  size_t carry = 0, bad = 0, characters = 0;
  int result = 0;
  // Counts characters as the UTF-8 bytes that are not continuation bytes, which includes each
  // replacement emitted. A short write sets EPUB_ERR_SAVE, which stops both loops.
  auto emit = [&](const char* from, size_t n) {
    for (size_t i = 0; i < n; ++i)
      if ((static_cast<unsigned char>(from[i]) & 0xC0) != 0x80) ++characters;
    if (std::fwrite(from, 1, n, out) != n) result = EPUB_ERR_SAVE;
  };
  for (bool end = false; !end && result == 0;) {
    // Reads after the carried bytes; a short read without a stream error marks the end of the
    // file.
    size_t got = std::fread(input.data() + carry, 1, kBlock, in);
    if (got < kBlock) {
      if (std::ferror(in)) {
        result = EPUB_ERR_OPEN;
        break;
      }
      end = true;
    }
    char* from = input.data();
    size_t left = carry + got;
    while (left > 0 && result == 0) {
      char* to = output.data();
      size_t room = output.size();
      size_t done = iconv(cd, &from, &left, &to, &room);
      const int error = done == static_cast<size_t>(-1) ? errno : 0;
      // Whatever iconv converted before stopping is written out, even when it stopped with an
      // error.
      emit(output.data(), static_cast<size_t>(to - output.data()));
      if (error == 0 || error == E2BIG) continue;
      if (error == EINVAL && !end && left < kLongestCut) break;  // a character the next block completes
      // Not text in this encoding, or cut off at the end of the file.
      ++bad;
      emit(kReplacement, sizeof kReplacement - 1);
      // An invalid sequence steps one code unit (two bytes in UTF-16; at least one byte); an
      // incomplete one at the end of the file skips its whole tail as one bad sequence. A longer
      // incomplete tail in mid-file also counts as bad.
      size_t skip = error == EINVAL && end ? left : std::min(left, std::max<size_t>(encoding.unit, 1));
      from += skip;
      left -= skip;
    }
    // Whenever reading goes on, fewer than kLongestCut bytes are left, so the carry always fits in
    // front of the next block.
    carry = left;
    std::memmove(input.data(), from, carry);
  }
  if (result == 0) {
    // A stateful encoding's return to its initial state.
    char* to = output.data();
    size_t room = output.size();
    // With no input, iconv writes the sequence that ends a stateful encoding's shift state.
    if (iconv(cd, nullptr, nullptr, &to, &room) != static_cast<size_t>(-1))
      emit(output.data(), static_cast<size_t>(to - output.data()));
  }
  iconv_close(cd);
  if (badCount) *badCount = bad;
  // One bad sequence alone (a file cut in a character) leaves a page its text.
  const size_t good = characters - bad;
  // characters counts each replacement, so good never goes below zero. For example, 200 characters
  // with 3 bad gives 300 > 200 and fails, while 1000 characters with 3 bad passes.
  if (result == 0 && bad > 0 && (good == 0 || (bad > 1 && bad * 100 > characters))) result = EPUB_ERR_ENCODING;
  return result;
}
