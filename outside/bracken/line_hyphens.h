// Words hyphenated at a line end. Reading text marks a hyphen that ends a
// line after a letter (see AppendLineText); once the lines are joined into
// reflowed text, each mark becomes nothing, joining the word's two parts as
// pdftotext does, or a hyphen where the hyphen belongs to the word: where
// the document writes the word with its hyphen elsewhere more often than
// without it, and, for a word it does not write elsewhere, before a capital
// (unless the word is in capitals throughout). Before anything but a letter
// (a page number, a sign) the hyphen and the line break stay.
#ifndef BRACKEN_LINE_HYPHENS_H
#define BRACKEN_LINE_HYPHENS_H

#include <string>
#include <unordered_map>
#include <vector>

namespace bracken {

// The marks, in place of the hyphen: noncharacters, which no text holds
// (AppendRune never writes them).
constexpr char kLineEndHyphen[] = "\xEF\xBF\xBF";      // U+FFFF: '-', U+2010
constexpr char kLineEndSoftHyphen[] = "\xEF\xBF\xBE";  // U+FFFE: U+00AD, always joined
constexpr size_t kLineEndMarkSize = 3;

// Where the line text from lineStart on ends with a letter and a hyphen
// ('-', U+2010 or a soft hyphen), puts the hyphen's mark in its place.
void MarkLineEndHyphen(std::string& text, size_t lineStart);

// True when text ends with either mark.
bool EndsWithLineEndMark(const std::string& text);

// The words of a document in lower case, without the punctuation around
// them, each with the number of times it is written. The two parts of a
// marked word are not counted.
class KnownWords {
 public:
  void AddText(const std::string& text);
  size_t Count(const std::string& lowerWord) const;

 private:
  std::unordered_map<std::string, size_t> counts_;
};

// Text of joined lines, a marked line end followed by a space or by the
// next line's text: every mark joins its word's parts (the space after it
// goes) or becomes a hyphen; a mark with no word after it becomes a hyphen.
std::string ResolveLineEnds(const std::string& text, const KnownWords& known);

// A piece of reflowed text: a line, or a paragraph of joined lines.
struct TextPiece {
  std::string* text;
  int page;
  bool startsBlock;  // false: the line goes on from the piece before it
};

// Resolves the marks of the pieces, in reading order. A word broken at a
// piece's end moves up whole from the piece that goes on with it, which is
// left empty when that was its one word: the next piece when it belongs to
// the same block; else the first block after it, on this page or the next,
// that starts with a lower-case letter, where every block before that one
// starts otherwise (a footnote, a running head, a page number).
void JoinLineEnds(const std::vector<TextPiece>& pieces);

// The texts of the blocks of laid-out pages (see page_layout.h), texts[page]
// [block], their marks resolved (see JoinLineEnds); a block left empty has
// nothing more to show.
template <class Pages>
std::vector<std::vector<std::string>> ReflowedTexts(const Pages& pages) {
  std::vector<std::vector<std::string>> texts(pages.size());
  std::vector<TextPiece> pieces;
  for (size_t p = 0; p < pages.size(); ++p) {
    for (const auto& block : pages[p].blocks) texts[p].push_back(block.text);
    for (std::string& text : texts[p]) pieces.push_back({&text, static_cast<int>(p), true});
  }
  JoinLineEnds(pieces);
  return texts;
}

}  // namespace bracken

#endif
