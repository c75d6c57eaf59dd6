/*
 * Yarrow's range calls, each handing the shared reader of common/page_range.h the kService rule.
 */
#include "page_range.h"

#include <string_view>

#include "common/page_range.h"

namespace yarrow {

bool ParseRangeItem(std::string& range, int* first, int* last) {
  std::string_view rest = range, item;
  if (!common::TakeRangeItem(rest, &item)) return false;
  common::ReadRangeItem(item, common::RangeRule::kService, first, last);
  // rest has lost the item, so cutting the difference leaves range starting at the next item.
  range.erase(0, range.size() - rest.size());
  return true;
}

bool SelectPages(const std::string& range, int pageCount, PageSpans* pages) {
  return common::SelectPages(range, pageCount, common::RangeRule::kService, pages);
}

std::string FormatRange(const PageSpans& pages) { return common::FormatPageRange(pages); }

}  // namespace yarrow
