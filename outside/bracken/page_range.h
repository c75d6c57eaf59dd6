// Page ranges as the callers write them: "-1" for all pages, else items
// joined by ",", each a page "n" or a span "a-b", pages counted from 1.
#ifndef BRACKEN_PAGE_RANGE_H
#define BRACKEN_PAGE_RANGE_H

#include "common/page_spans.h"

namespace bracken {

// The 0-based pages of range in the order given, each once, as spans, read by
// the engine's rule (common/page_range.h). A reversed span ("5-3") selects
// nothing, as the callers count it. False when the range is not readable or
// names a page outside 1..pageCount; an empty result is left to the caller.
bool ParsePageRange(const char* range, int pageCount, PageSpans& pages);

}  // namespace bracken

#endif
