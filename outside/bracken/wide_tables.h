// Tables and indented blocks fitted to their page, on the page's parsed tree.
//
// This MuPDF (1.21) gives every column of a table the same width, the
// table's width over the most cells of a row, and lets a word wider than its
// column run over the columns beside it, where the two texts are drawn over
// each other. It also lays out a block inside a cell (a paragraph, as every
// table calibre writes has) at the table's left edge instead of its column's,
// and cannot lay out a table inside a table. So: a table is made as wide as
// the page; the paragraph-like blocks of its cells are set inline, one line
// each; one whose widest word does not fit its column is set smaller, down to
// kMinTableScale, and a word that still does not fit gets break opportunities
// where it reaches its column's edge. A table that holds a table, a list or
// a rule in a cell is laid out as blocks, a line for each cell.
//
// Quotes, lists and definitions indent their text; nested deep, they leave a
// column of one character. One that would leave a column narrower than
// kLeastColumn of the room (more than a third of the page) is not indented.
#ifndef BRACKEN_WIDE_TABLES_H
#define BRACKEN_WIDE_TABLES_H

#include <functional>
#include <string>

namespace bracken {

constexpr float kMinTableScale = 0.7f;

constexpr float kLeastColumn = 0.4f;

// Room kept free beside a word in its column, in points.
constexpr float kCellSlack = 2.0f;

// The advance of a character, in em, in the font the book's text is set in.
using CharacterWidth = std::function<float(int codepoint)>;

// The (X)HTML page with its tables and indented blocks fitted: a table at the
// top level is `width` points wide, less the room the quotes and lists around
// it take, and the text fontSize points high. A page that is neither XML nor
// HTML that libxml2 can read comes back as it is.
std::string FitTables(const std::string& page, float width, float fontSize, const CharacterWidth& widthOf);

}  // namespace bracken

#endif
