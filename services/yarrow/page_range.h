// Page ranges of the conversions: "-1" or items "N" and "A-B" joined by ",",
// read by the service's rule (common/page_range.h).
#ifndef YARROW_PAGE_RANGE_H
#define YARROW_PAGE_RANGE_H

#include <string>

#include "common/page_spans.h"

namespace yarrow {

// Takes the next item off the front of range and gives its first and last
// page ("-1" gives -1 and -1). A value past the int range is held at its end
// rather than wrapped ("4294967297" is no page 1). False when the range has no
// more items.
bool ParseRangeItem(std::string& range, int* first, int* last);

// The pages a range selects, each once, in the order of the range; an item
// whose first page is above its last selects nothing. False when the range
// selects no page or a page outside 1..pageCount.
bool SelectPages(const std::string& range, int pageCount, PageSpans* pages);

// The pages as a range of the same items ("1-3,5").
std::string FormatRange(const PageSpans& pages);

}  // namespace yarrow

#endif
