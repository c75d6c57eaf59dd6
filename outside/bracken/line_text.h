// The reading text of structured-text lines. MuPDF's own spaces are not
// kept: a PDF may draw a space glyph of no width inside a word (kerning set
// through word spacing), and MuPDF adds spaces of its own at small gaps.
// Words are parted where the gap between two characters is wide enough for a
// space at their size, as poppler's pdftotext decides. Right-to-left runs,
// drawn in visual order, are put back in reading order.
#ifndef BRACKEN_LINE_TEXT_H
#define BRACKEN_LINE_TEXT_H

#include <mupdf/fitz.h>

#include <string>

namespace bracken {

// Appends one character as UTF-8; control characters become nothing, tabs spaces.
void AppendRune(std::string& out, int rune);

// Appends one line of reading text, starting at line, without trailing
// spaces, and returns the line after it. A line is one MuPDF line, except
// where right-to-left text is set: MuPDF parts such a line where its runs
// change direction, so every following line of the block on the same
// baseline belongs to it. rightToLeft, when given, tells whether the line
// reads from right to left. With markHyphen, a left-to-right line that ends
// with a letter and a hyphen ends with the hyphen's mark instead, which
// reflowed text resolves once the lines are joined (see line_hyphens.h).
const fz_stext_line* AppendLineText(fz_context* ctx, const fz_stext_line* line, std::string& out,
                                    bool* rightToLeft = nullptr, bool markHyphen = true);

}  // namespace bracken

#endif
