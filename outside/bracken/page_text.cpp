/*
 * Read-only walks over a structured-text page's blocks; HasImage looks only at image blocks, and
 * the others skip non-text blocks. PageLines and PageText both build their lines through
 * AppendLineText. PageLines keeps each line as its own string, and PageText joins them into one
 * text with newlines.
 */
#include "page_text.h"

#include "line_text.h"

namespace bracken {

std::vector<std::string> PageLines(fz_context* ctx, const fz_stext_page* page,
                                   std::vector<size_t>* blockStarts) {
  std::vector<std::string> lines;
  std::string text;
  for (const fz_stext_block* block = page->first_block; block; block = block->next) {
    if (block->type != FZ_STEXT_BLOCK_TEXT) continue;
    // A block that adds no lines pushes no second start, so neighbouring entries differ. A
    // trailing block with no lines may leave an entry equal to lines.size().
    if (blockStarts && (blockStarts->empty() || blockStarts->back() != lines.size()))
      blockStarts->push_back(lines.size());
    for (const fz_stext_line* line = block->u.t.first_line; line;) {
      line = AppendLineText(ctx, line, text);
      // text is reused for each line and cleared after the move, since a moved-from string's
      // content is unspecified.
      if (!text.empty()) lines.push_back(std::move(text));
      text.clear();
    }
  }
  return lines;
}

std::string PageText(fz_context* ctx, const fz_stext_page* page) {
  std::string text;
  for (const fz_stext_block* block = page->first_block; block; block = block->next) {
    if (block->type != FZ_STEXT_BLOCK_TEXT) continue;
    const size_t blockStart = text.size();
    for (const fz_stext_line* line = block->u.t.first_line; line;) {
      const size_t lineStart = text.size();
      line = AppendLineText(ctx, line, text, nullptr, false);
      // A newline follows only a line that added text: a block with lines "a" and "b" gives
      // "a\nb\n\n", the last newline coming from the block step below.
      if (text.size() > lineStart) text += '\n';
    }
    if (text.size() > blockStart) text += '\n';
  }
  return text;
}

size_t CountVisibleChars(const fz_stext_page* page) {
  size_t count = 0;
  for (const fz_stext_block* block = page->first_block; block; block = block->next) {
    if (block->type != FZ_STEXT_BLOCK_TEXT) continue;
    // Counts characters above space directly, without AppendLineText, so every character MuPDF
    // recorded on a line is seen.
    for (const fz_stext_line* line = block->u.t.first_line; line; line = line->next)
      for (const fz_stext_char* ch = line->first_char; ch; ch = ch->next)
        if (ch->c > ' ') ++count;
  }
  return count;
}

bool HasImage(const fz_stext_page* page) {
  for (const fz_stext_block* block = page->first_block; block; block = block->next)
    if (block->type == FZ_STEXT_BLOCK_IMAGE) return true;
  return false;
}

}  // namespace bracken
