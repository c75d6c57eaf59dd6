/*
 * Turns the 1-based spans read by common::SelectPages into 0-based spans; pages is cleared first,
 * so it is left empty on failure.
 */
#include "page_range.h"

#include "common/page_range.h"

namespace bracken {

bool ParsePageRange(const char* range, int pageCount, PageSpans& pages) {
  pages.clear();
  PageSpans numbered;
  if (!range || !common::SelectPages(range, pageCount, common::RangeRule::kEngine, &numbered)) return false;
  for (const PageSpans::Span& span : numbered.spans()) pages.Add(span.first - 1, span.last - 1);
  return true;
}

}  // namespace bracken
