#include "page_range.h"

#include <cstdlib>
#include <set>

namespace yarrow {

bool ParseRangeItem(std::string& range, int* first, int* last) {
  if (range.empty()) return false;
  size_t comma = range.find(',');
  std::string item = range.substr(0, comma);
  range = comma == std::string::npos ? "" : range.substr(comma + 1);
  // Text that is no number counts as 0.
  size_t dash = item.find('-', item.empty() || item[0] != '-' ? 0 : 1);
  if (dash == std::string::npos || dash == 0) {
    *first = *last = std::atoi(item.c_str());
  } else {
    *first = std::atoi(item.substr(0, dash).c_str());
    *last = std::atoi(item.substr(dash + 1).c_str());
  }
  return true;
}

bool SelectPages(const std::string& range, int pageCount, std::vector<int>* pages) {
  pages->clear();
  std::set<int> seen;
  std::string rest = range;
  int first = 0, last = 0;
  while (ParseRangeItem(rest, &first, &last)) {
    if (first == -1 && last == -1) {
      first = 1;
      last = pageCount;
    }
    if (first > last) continue;
    if (first < 1 || last > pageCount) return false;
    for (int page = first; page <= last; ++page)
      if (seen.insert(page).second) pages->push_back(page);
  }
  return !pages->empty();
}

std::string FormatRange(const std::vector<int>& pages) {
  std::string range;
  for (size_t i = 0; i < pages.size();) {
    size_t j = i;
    while (j + 1 < pages.size() && pages[j + 1] == pages[j] + 1) ++j;
    if (!range.empty()) range += ',';
    range += std::to_string(pages[i]);
    if (j > i) range += "-" + std::to_string(pages[j]);
    i = j + 1;
  }
  return range;
}

}  // namespace yarrow
