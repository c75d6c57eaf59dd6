// Text of structured-text pages in MuPDF's reading order, as UTF-8.
#ifndef BRACKEN_PAGE_TEXT_H
#define BRACKEN_PAGE_TEXT_H

#include <mupdf/fitz.h>

#include <string>
#include <vector>

namespace bracken {

// Lines of the text blocks of a page (see AppendLineText), empty ones left
// out; a line may end with a hyphen's mark.
// blockStarts, when given, gets the index of each block's first line.
std::vector<std::string> PageLines(fz_context* ctx, const fz_stext_page* page,
                                   std::vector<size_t>* blockStarts = nullptr);

// The page as plain text: its lines, a blank line after each block; the
// hyphens at line ends stay as they are.
std::string PageText(fz_context* ctx, const fz_stext_page* page);

// Non-space characters of a page.
size_t CountVisibleChars(const fz_stext_page* page);

// True when a page holds an image block.
bool HasImage(const fz_stext_page* page);

}  // namespace bracken

#endif
