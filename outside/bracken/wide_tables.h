// Tables fitted to their width. This MuPDF (1.21) gives every column of a
// table the same width, the table's width over the most cells of a row, and
// lets a word wider than its column run over the columns beside it, where
// the two texts are drawn over each other. A table is made as wide as the
// page; one whose widest word does not fit its column is set smaller, down
// to kMinTableScale, and a word that still does not fit gets break
// opportunities where it reaches its column's edge. A table that holds a
// table is laid out as blocks (this MuPDF cannot lay out the inner one).
#ifndef BRACKEN_WIDE_TABLES_H
#define BRACKEN_WIDE_TABLES_H

#include <functional>
#include <string>

namespace bracken {

constexpr float kMinTableScale = 0.7f;

// Room kept free beside a word in its column, in points.
constexpr float kCellSlack = 2.0f;

// The advance of a character, in em, in the font the book's text is set in.
using CharacterWidth = std::function<float(int codepoint)>;

// The (X)HTML page with its tables fitted: a table at the top level is
// `width` points wide, less the room the quotes and lists around it take,
// and the text fontSize points high.
std::string FitTables(const std::string& page, float width, float fontSize, const CharacterWidth& widthOf);

}  // namespace bracken

#endif
