/*
 * Collects the non-empty lines of each page with their page number and whether they begin a block,
 * rewrites them once through bracken::JoinLineEnds, then hands them out in buffer-sized pieces.
 * line_ and offset_ mark the read position, and page_ follows the line being read. JoinLineEnds
 * resets that position, so it belongs after the last AddPage and before any ReadLine.
 */
#include "text_reader.h"

#include <cstring>

#include "common/utf8.h"
#include "line_hyphens.h"

namespace bracken {

void TextReader::AddPage(int page, std::vector<std::string> lines, const std::vector<size_t>& blockStarts) {
  // Before any line exists, the first page added still gives page() a value, even when all its
  // lines are empty.
  if (lines_.empty() && page_ == 0) page_ = page;
  auto block = blockStarts.begin();
  bool starts = true;  // a page starts a block; an empty line passes its start on
  for (size_t i = 0; i < lines.size(); ++i) {
    for (; block != blockStarts.end() && *block <= i; ++block) starts = true;
    if (lines[i].empty()) continue;
    lines_.push_back({page, std::move(lines[i]), starts});
    starts = false;
  }
  if (!lines_.empty()) page_ = lines_[line_].page;
}

void TextReader::JoinLineEnds() {
  std::vector<TextPiece> pieces;
  pieces.reserve(lines_.size());
  // The pieces point into lines_, so lines_ must not grow or move until bracken::JoinLineEnds
  // returns.
  for (Line& line : lines_) pieces.push_back({&line.text, line.page, line.startsBlock});
  bracken::JoinLineEnds(pieces);
  std::vector<Line> kept;
  kept.reserve(lines_.size());
  for (Line& line : lines_)
    if (!line.text.empty()) kept.push_back(std::move(line));
  lines_.swap(kept);
  line_ = 0;
  offset_ = 0;
  if (!lines_.empty()) page_ = lines_.front().page;
}

bool TextReader::ReadLine(char* buffer, int size) {
  if (!buffer || size < 4 || atEnd()) return false;
  const Line& line = lines_[line_];
  const char* rest = line.text.data() + offset_;
  const size_t left = line.text.size() - offset_;
  size_t cut = common::Utf8SafeCut(rest, left, static_cast<size_t>(size));
  if (cut == 0) return false;
  if (cut < left) {
    // Break after the last space of the piece when it is not too early.
    for (size_t i = cut; i > cut / 2; --i) {
      if (rest[i - 1] == ' ') {
        cut = i;
        break;
      }
    }
  }
  std::memcpy(buffer, rest, cut);
  buffer[cut] = '\0';
  page_ = line.page;
  offset_ += cut;
  if (offset_ >= line.text.size()) {
    ++line_;
    offset_ = 0;
  }
  return true;
}

}  // namespace bracken
