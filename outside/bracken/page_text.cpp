#include "page_text.h"

namespace bracken {

void AppendRune(std::string& out, int rune) {
  if (rune == '\t') rune = ' ';
  if (rune < 0x20 || (rune >= 0x7f && rune < 0xa0) || rune > 0x10ffff ||
      (rune >= 0xd800 && rune <= 0xdfff))
    return;
  char buf[FZ_UTFMAX];
  int n = fz_runetochar(buf, rune);
  out.append(buf, static_cast<size_t>(n));
}

std::string LineText(const fz_stext_line* line) {
  std::string text;
  for (const fz_stext_char* ch = line->first_char; ch; ch = ch->next) AppendRune(text, ch->c);
  size_t end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

std::vector<std::string> PageLines(const fz_stext_page* page) {
  std::vector<std::string> lines;
  for (const fz_stext_block* block = page->first_block; block; block = block->next) {
    if (block->type != FZ_STEXT_BLOCK_TEXT) continue;
    for (const fz_stext_line* line = block->u.t.first_line; line; line = line->next) {
      std::string text = LineText(line);
      if (text.find_first_not_of(' ') != std::string::npos) lines.push_back(std::move(text));
    }
  }
  return lines;
}

std::string PageText(const fz_stext_page* page) {
  std::string text;
  for (const fz_stext_block* block = page->first_block; block; block = block->next) {
    if (block->type != FZ_STEXT_BLOCK_TEXT) continue;
    bool any = false;
    for (const fz_stext_line* line = block->u.t.first_line; line; line = line->next) {
      std::string lineText = LineText(line);
      if (lineText.empty()) continue;
      text += lineText;
      text += '\n';
      any = true;
    }
    if (any) text += '\n';
  }
  return text;
}

size_t CountVisibleChars(const fz_stext_page* page) {
  size_t count = 0;
  for (const fz_stext_block* block = page->first_block; block; block = block->next) {
    if (block->type != FZ_STEXT_BLOCK_TEXT) continue;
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
