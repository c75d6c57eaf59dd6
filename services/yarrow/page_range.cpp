#include "page_range.h"

#include <climits>
#include <cstdlib>

namespace yarrow {

namespace {

// The value as atoi reads it (leading blanks, a sign, the digits that follow;
// text that is no number is 0), but held to the int range.
int ReadValue(const std::string& text) {
  long long value = std::strtoll(text.c_str(), nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace

bool ParseRangeItem(std::string& range, int* first, int* last) {
  if (range.empty()) return false;
  size_t comma = range.find(',');
  std::string item = range.substr(0, comma);
  range.erase(0, comma == std::string::npos ? range.size() : comma + 1);
  size_t dash = item.find('-', item.empty() || item[0] != '-' ? 0 : 1);
  if (dash == std::string::npos || dash == 0) {
    *first = *last = ReadValue(item);
  } else {
    *first = ReadValue(item.substr(0, dash));
    *last = ReadValue(item.substr(dash + 1));
  }
  return true;
}

bool SelectPages(const std::string& range, int pageCount, PageSpans* pages) {
  pages->clear();
  std::string rest = range;
  int first = 0, last = 0;
  while (ParseRangeItem(rest, &first, &last)) {
    if (first == -1 && last == -1) {
      first = 1;
      last = pageCount;
    }
    if (first > last) continue;
    if (first < 1 || last > pageCount) return false;
    pages->Add(first, last);
  }
  return !pages->empty();
}

std::string FormatRange(const PageSpans& pages) {
  std::string range;
  for (const PageSpans::Span& span : pages.spans()) {
    if (!range.empty()) range += ',';
    range += std::to_string(span.first);
    if (span.last > span.first) range += "-" + std::to_string(span.last);
  }
  return range;
}

}  // namespace yarrow
