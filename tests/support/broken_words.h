// Words broken at line ends in reflowed text, for tests of PDF text. The
// document's own words come from its text with the lines kept (hyphens at
// line ends as they are printed); a word of the reflowed text is broken when
// - it is a piece that ends with a hyphen after a letter, left apart from
//   the rest of its word ("docu- mentation", or "docu-" before a page
//   number and the next page's "mentation"),
// - it keeps a hyphen the document never writes in it ("docu-mentation"
//   where only "documentation" stands elsewhere), or
// - it lost one the document writes in it ("AngloSaxon" where only
//   "Anglo-Saxon" stands elsewhere).
// Words are compared in lower case without the punctuation around them.
#ifndef TESTS_SUPPORT_BROKEN_WORDS_H
#define TESTS_SUPPORT_BROKEN_WORDS_H

#include <clocale>
#include <cstring>
#include <cwctype>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/utf8.h"

namespace broken_words {

inline std::wstring Decode(const std::string& text) {
  std::wstring out;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    wchar_t rune = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k <= extra && i + static_cast<size_t>(k) < text.size(); ++k)
      rune = (rune << 6) | (static_cast<unsigned char>(text[i + static_cast<size_t>(k)]) & 0x3F);
    out += rune;
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

inline bool IsWordChar(wchar_t c) { return std::iswalnum(static_cast<wint_t>(c)) != 0; }

// A token in lower case without what is not a letter or digit at its ends.
inline std::wstring Word(const std::wstring& token) {
  size_t a = 0, b = token.size();
  while (a < b && !IsWordChar(token[a])) ++a;
  while (b > a && !IsWordChar(token[b - 1])) --b;
  std::wstring word = token.substr(a, b - a);
  for (wchar_t& c : word) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return word;
}

inline std::vector<std::wstring> Tokens(const std::wstring& text) {
  std::vector<std::wstring> tokens;
  std::wistringstream in(text);
  for (std::wstring token; in >> token;) tokens.push_back(token);
  return tokens;
}

inline bool EndsWithBreak(const std::wstring& token) {
  return token.size() >= 2 && token.back() == L'-' && std::iswalpha(static_cast<wint_t>(token[token.size() - 2]));
}

class Checker {
 public:
  // lines: the document's text with its lines as printed.
  explicit Checker(const std::string& lines) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    std::wistringstream in(Decode(lines));
    bool afterBreak = false;
    for (std::wstring line; std::getline(in, line);) {
      std::vector<std::wstring> tokens = Tokens(line);
      if (tokens.empty()) continue;
      for (size_t k = 0; k < tokens.size(); ++k) {
        const bool broken = (k == 0 && afterBreak) || (k + 1 == tokens.size() && EndsWithBreak(tokens[k]));
        if (!broken) ++known_[Word(tokens[k])];
      }
      afterBreak = EndsWithBreak(tokens.back());
    }
  }

  // The broken words of a reflowed text.
  std::vector<std::string> Broken(const std::string& text) const {
    std::vector<std::string> broken;
    const std::vector<std::wstring> tokens = Tokens(Decode(text));
    for (size_t k = 0; k < tokens.size(); ++k) {
      const std::wstring word = Word(tokens[k]);
      if (word.empty() || Known(word)) continue;
      bool isBroken = false;
      if (EndsWithBreak(tokens[k])) {
        isBroken = true;
      } else if (word.find(L'-') != std::wstring::npos) {
        for (size_t at = word.find(L'-'); !isBroken && at != std::wstring::npos; at = word.find(L'-', at + 1))
          isBroken = Known(word.substr(0, at) + word.substr(at + 1));
      } else {
        for (size_t at = 1; !isBroken && at < word.size(); ++at)
          isBroken = Known(word.substr(0, at) + L"-" + word.substr(at));
      }
      if (isBroken) broken.push_back(Encode(tokens[k]));
    }
    return broken;
  }

 private:
  bool Known(const std::wstring& word) const { return known_.count(word) > 0; }

  static std::string Encode(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) common::AppendUtf8(out, static_cast<uint32_t>(c));
    return out;
  }

  std::map<std::wstring, int> known_;
};

// The text of an HTML or XML document: its tags as spaces, entities decoded.
inline std::string MarkupText(const std::string& markup) {
  std::string text;
  text.reserve(markup.size());
  bool inTag = false;
  for (char c : markup) {
    if (c == '<') inTag = true;
    if (!inTag) text += c;
    if (c == '>') {
      inTag = false;
      text += ' ';
    }
  }
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, character] : entities)
    for (size_t at; (at = text.find(entity)) != std::string::npos;) text.replace(at, std::strlen(entity), character);
  return text;
}

}  // namespace broken_words

#endif
