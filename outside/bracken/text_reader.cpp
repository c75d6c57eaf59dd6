#include "text_reader.h"

#include <cstring>

#include "common/utf8.h"

namespace bracken {

void TextReader::AddPage(int page, std::vector<std::string> lines) {
  if (lines_.empty() && page_ == 0) page_ = page;
  for (std::string& text : lines)
    if (!text.empty()) lines_.push_back({page, std::move(text)});
  if (!lines_.empty()) page_ = lines_[line_].page;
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
