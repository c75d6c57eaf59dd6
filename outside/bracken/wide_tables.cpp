#include "wide_tables.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

#include "book_fonts.h"
#include "long_words.h"

namespace bracken {

namespace {

// A character of a word: where it is in the page and its advance in em.
struct Letter {
  size_t at;
  float width;
};

// A start tag that may get a style declaration.
struct StartTag {
  size_t end;      // where it ends ('>' or "/>")
  size_t styleEnd;  // its style attribute's closing quote, or npos
};

struct Table {
  StartTag tag;
  float indent = 0;  // the room the blocks around it take, in points
  int columns = 0, rowCells = 0;
  // The words of its cells, and of the tables in them.
  std::vector<std::vector<Letter>> words;
  // The start tags of its parts, and of the tables in it and their parts.
  std::vector<StartTag> parts;
  bool nests = false;  // holds a table
};

// Elements inside a word that do not end it.
bool IsInline(const std::string& name) {
  static const char* const kInline[] = {"a", "b", "i", "u", "s", "em", "strong", "span", "font", "small",
                                        "big", "sup", "sub", "code", "tt", "abbr", "q", "cite", "mark"};
  std::string bare = name[0] == '/' ? name.substr(1) : name;
  for (const char* tag : kInline)
    if (bare == tag) return true;
  return false;
}

// Characters the line breaker may break before and after on their own
// (ideographs, kana, full-width forms).
bool IsIdeographic(int cp) {
  return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF) ||
         (cp >= 0x20000 && cp <= 0x3FFFF);
}

// Where the value of the tag's style attribute ends (its closing quote), or npos.
size_t StyleValue(const std::string& page, size_t at, size_t end) {
  std::string tag = page.substr(at, end - at);
  for (char& c : tag) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (size_t found = tag.find("style"); found != std::string::npos; found = tag.find("style", found + 5)) {
    size_t i = found + 5;
    if (!IsBlank(tag[found - 1])) continue;
    while (i < tag.size() && IsBlank(tag[i])) ++i;
    if (i >= tag.size() || tag[i] != '=') continue;
    ++i;
    while (i < tag.size() && IsBlank(tag[i])) ++i;
    if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
      size_t close = tag.find(tag[i], i + 1);
      return close == std::string::npos ? std::string::npos : at + close;
    }
  }
  return std::string::npos;
}

StartTag ReadStartTag(const std::string& page, size_t at, size_t end) {
  bool empty = end >= at + 2 && page[end - 2] == '/';
  return StartTag{end - (empty ? 2 : 1), StyleValue(page, at, end)};
}

// The declaration put in the start tag.
void Declare(std::multimap<size_t, std::string>* inserts, const StartTag& tag, const std::string& declaration) {
  // Last, so it wins over the book's own.
  if (tag.styleEnd != std::string::npos) inserts->emplace(tag.styleEnd, ";" + declaration);
  else inserts->emplace(tag.end, " style=\"" + declaration + "\"");
}

// The room MuPDF's own style sheet gives an element's sides, in points.
float Indent(const std::string& name) {
  if (name == "blockquote") return 80;
  if (name == "ul" || name == "ol") return 30;
  if (name == "dd") return 40;
  return 0;
}

bool IsTablePart(const std::string& name) {
  return name == "tr" || name == "td" || name == "th" || name == "thead" || name == "tbody" || name == "tfoot" ||
         name == "caption";
}

// The page's tables with their columns and the words of their cells.
std::vector<Table> ReadTables(const std::string& page, const CharacterWidth& widthOf) {
  std::vector<Table> tables;
  bool open = false;
  int nested = 0;  // tables open inside the open one
  std::map<std::string, int> indenting;  // how many of each indenting element are open
  std::vector<Letter> word;
  auto endWord = [&] {
    if (!word.empty() && open) tables.back().words.push_back(word);
    word.clear();
  };
  bool raw = false;
  for (size_t at = 0; at < page.size();) {
    unsigned char c = page[at];
    if (c == '<') {
      bool comment = page.compare(at, 4, "<!--") == 0;
      size_t end = comment ? page.find("-->", at + 4) : page.find('>', at + 1);
      end = end == std::string::npos ? page.size() : end + (comment ? 3 : 1);
      std::string name = comment ? "" : TagName(page, at, end);
      if (name.empty() || !IsInline(name)) endWord();
      if (name == "style" || name == "script") raw = true;
      if (name == "/style" || name == "/script") raw = false;
      bool empty = end >= at + 2 && page[end - 2] == '/';
      if (!empty && Indent(name) > 0) ++indenting[name];
      if (!name.empty() && name[0] == '/' && indenting[name.substr(1)] > 0) --indenting[name.substr(1)];
      if (name == "table" && !open) {
        tables.emplace_back();
        tables.back().tag = ReadStartTag(page, at, end);
        for (const auto& element : indenting) tables.back().indent += element.second * Indent(element.first);
        open = !empty;
      } else if (name == "table" && open) {
        tables.back().parts.push_back(ReadStartTag(page, at, end));
        tables.back().nests = true;
        nested += !empty;
      } else if (name == "/table" && nested) {
        --nested;
      } else if (name == "/table") {
        open = false;
      } else if (open && IsTablePart(name)) {
        Table& table = tables.back();
        table.parts.push_back(ReadStartTag(page, at, end));
        if (!nested && name == "tr") table.rowCells = 0;
        if (!nested && (name == "td" || name == "th")) table.columns = std::max(table.columns, ++table.rowCells);
      }
      at = end;
      continue;
    }
    size_t length = 1;
    int cp = CharacterAt(page, at, &length);
    if (c == '&' && cp == '&') {
      // A named reference: one character.
      length = CharacterLength(page, at);
      cp = page.compare(at, length, "&nbsp;") ? 'n' : 0xA0;
    }
    if (raw || !open) {
      at += length;
      continue;
    }
    if (IsBlank(c) || cp == 0x200B || cp == 0xAD) {
      endWord();
    } else if (IsIdeographic(cp)) {
      endWord();
      word.push_back({at, 1.0f});
      endWord();
    } else {
      word.push_back({at, widthOf(cp < 0 ? '?' : cp)});
      // The line may break after a hyphen.
      if (cp == '-' || cp == 0x2010) endWord();
    }
    at += length;
  }
  endWord();
  return tables;
}

}  // namespace

std::string FitTables(const std::string& page, float width, float fontSize, const CharacterWidth& widthOf) {
  // What goes in before the page's byte at each place.
  std::multimap<size_t, std::string> inserts;
  for (const Table& table : ReadTables(page, widthOf)) {
    // This MuPDF does not lay out a table inside a table's cell (it draws it
    // at the page's corner): such a table is laid out as blocks, a line for
    // each cell, and so are the tables in it.
    if (table.nests) {
      Declare(&inserts, table.tag, "display:block");
      for (const StartTag& part : table.parts) Declare(&inserts, part, "display:block");
      continue;
    }
    // As wide as the page, whatever width the book gives it (this MuPDF's
    // "auto").
    Declare(&inserts, table.tag, "width:auto");
    float columnWidth = std::max(width - table.indent, width / 4) / std::max(1, table.columns);
    float usable = std::max(columnWidth - kCellSlack, 1.0f);
    float widest = 0;
    for (const auto& word : table.words) {
      float em = 0;
      for (const Letter& letter : word) em += letter.width;
      widest = std::max(widest, em);
    }
    float scale = widest * fontSize > usable ? std::max(kMinTableScale, usable / (widest * fontSize)) : 1;
    if (scale < 1) Declare(&inserts, table.tag, "font-size:" + std::to_string(static_cast<int>(scale * 100)) + "%");
    // A word still too wide breaks where it reaches the column's edge.
    for (const auto& word : table.words) {
      float line = 0;
      for (const Letter& letter : word) {
        float advance = letter.width * fontSize * scale;
        if (line > 0 && line + advance > usable) {
          inserts.emplace(letter.at, kZeroWidthSpace);
          line = 0;
        }
        line += advance;
      }
    }
  }
  if (inserts.empty()) return page;
  std::string out;
  out.reserve(page.size() + inserts.size() * 3);
  size_t from = 0;
  for (const auto& insert : inserts) {
    out.append(page, from, insert.first - from);
    out += insert.second;
    from = insert.first;
  }
  out.append(page, from, std::string::npos);
  return out;
}

}  // namespace bracken
