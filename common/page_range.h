// Page ranges: items joined by ",", each a page "N", a span "A-B" or "-1"
// (all pages), pages counted from 1. Every reader of a range in the system is
// here; they share the item grammar and differ only where their callers ask
// for different rules, which are these:
//
// - RangeRule::kService, the PDF-to-EPUB service: numbers are read the way
//   atoi reads them (leading blanks, a sign, the digits that follow; text
//   that is no number reads 0), held to the int range; a "," at the end just
//   ends the range; a reversed item ("5-3") selects nothing; a range that
//   selects no page is refused.
// - RangeRule::kEngine, the PDF engine: blanks around a number, then digits
//   only; anything else (an empty item too, so also a "," at the end) makes
//   the range unreadable; a reversed item selects nothing but its pages must
//   still lie in the document; a range that selects no page is readable
//   (the engine's caller decides what that means).
// - The range typed into the program's PDF list (the *TypedRange functions):
//   its shape is a pattern, and its check splits a span at every "-" and takes
//   the numbers two at a time, so "1-2-3-4" is two spans and "1-2-3" fails.
#ifndef COMMON_PAGE_RANGE_H
#define COMMON_PAGE_RANGE_H

#include <string>
#include <string_view>

#include "page_spans.h"

namespace common {

enum class RangeRule { kService, kEngine };

// Takes the next item off the front of `range` (the text up to the first ",",
// or all of it); false when the range is empty.
bool TakeRangeItem(std::string_view& range, std::string_view* item);

// The first and last page of an item. "N" gives N twice; "A-B" gives A and B;
// an item starting with "-" is a span only when it holds a second "-" ("-3-2"
// gives -3 and 2), so "-1" gives -1 twice: all pages. False when the rule
// cannot read the item (never for kService).
bool ReadRangeItem(std::string_view item, RangeRule rule, int* first, int* last);

// The pages a range selects, 1-based, each once, in the order of the range.
// False when the range names a page outside 1..pageCount, or is refused as
// the rule says.
bool SelectPages(std::string_view range, int pageCount, RangeRule rule, PageSpans* pages);

// The pages as a range of the same items ("1-3,5").
std::string FormatPageRange(const PageSpans& pages);

// The usable form of a typed range (leading blanks already removed): the
// text when the pattern takes all of it, the text without its last character
// when only a last "," or "-" is left over, else "".
std::string NormalizeTypedRange(const std::string& text);

// Every item of a typed range lies in 1..pageCount: a number (optionally
// signed digits) must not exceed pageCount; any other item is a span.
bool IsValidTypedRange(std::string_view text, int pageCount);

// A typed span split at "-" into numbers taken two at a time (a, b); a missing
// or non-numeric one reads 0. Invalid as soon as b > pageCount or b < a.
bool IsValidTypedSpan(std::string_view text, int pageCount);

}  // namespace common

#endif
