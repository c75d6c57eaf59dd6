/*
 * Parses page ranges under two rules and checks ranges typed into the program. SelectPages takes
 * items with TakeRangeItem, reads each with ReadRangeItem (ReadPage per number), and adds them to
 * PageSpans; FormatPageRange writes spans back. Typed ranges are shaped by a POSIX regex in
 * NormalizeTypedRange, then checked item by item with SplitAt.
 */
#include "page_range.h"

#include <regex.h>

#include <climits>
#include <vector>

namespace common {
namespace {

// Space and the codes 9 to 13: tab, newline, vertical tab, form feed, carriage return.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// An optional sign and the digits that follow, as far as they go (no digits
// read 0); a value past the long long range saturates.
long long ReadLeadingNumber(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    // The bound keeps value * 10 + 9 within long long; past it the value sticks at LLONG_MAX,
    // whose negation still fits.
    if (value <= (LLONG_MAX - 9) / 10) value = value * 10 + (text[i] - '0');
    else value = LLONG_MAX;
  }
  return negative ? -value : value;
}

// Optionally signed digits, nothing else.
bool IsSignedNumber(std::string_view text) {
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
  if (text.empty()) return false;
  for (char c : text)
    if (!IsDigit(c)) return false;
  return true;
}

int ClampToInt(long long value) {
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// One number of an item under the rule.
bool ReadPage(std::string_view text, RangeRule rule, int* value) {
  // Like atoi: "  12abc" gives 12, "abc" gives 0; this rule never fails.
  if (rule == RangeRule::kService) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    *value = ClampToInt(ReadLeadingNumber(text));
    return true;
  }
  text = Trim(text);
  // At most 10 digits, so the value fits a long long; "9999999999" then fails the INT_MAX test. A
  // sign is not a digit, so it is refused here.
  if (text.empty() || text.size() > 10) return false;
  for (char c : text)
    if (!IsDigit(c)) return false;
  long long number = ReadLeadingNumber(text);
  if (number > INT_MAX) return false;
  *value = static_cast<int>(number);
  return true;
}

// "" gives no items; "a," gives "a" and "".
std::vector<std::string_view> SplitAt(std::string_view text, char separator) {
  std::vector<std::string_view> items;
  if (text.empty()) return items;
  for (;;) {
    size_t at = text.find(separator);
    items.push_back(text.substr(0, at));
    if (at == std::string_view::npos) break;
    text.remove_prefix(at + 1);
  }
  return items;
}

// The typed range's pattern needs POSIX leftmost-longest matching: a
// leftmost-first engine stops "1,2,4-5" at "1,2,4".
class TypedRangePattern {
 public:
  TypedRangePattern() {
    // Anchored at the start only; NormalizeTypedRange judges what is left after the match.
    ok_ = regcomp(&regex_,
                  "^[1-9][0-9]*(-[1-9][0-9]*)*(,?[1-9][0-9]*)*(,?[1-9][0-9]*-[1-9][0-9]*)*(,?[1-9][0-9]*)*",
                  REG_EXTENDED) == 0;
  }
  ~TypedRangePattern() {
    if (ok_) regfree(&regex_);
  }
  TypedRangePattern(const TypedRangePattern&) = delete;
  TypedRangePattern& operator=(const TypedRangePattern&) = delete;
  // Length in bytes of the match at the start, -1 when there is none.
  long MatchLength(const std::string& text) const {
    regmatch_t match;
    if (!ok_ || regexec(&regex_, text.c_str(), 1, &match, 0) != 0 || match.rm_so != 0) return -1;
    return static_cast<long>(match.rm_eo);
  }

 private:
  regex_t regex_;
  bool ok_;
};

}  // namespace

bool TakeRangeItem(std::string_view& range, std::string_view* item) {
  if (range.empty()) return false;
  size_t comma = range.find(',');
  *item = range.substr(0, comma);
  // Without a comma the whole rest is taken, so "1," yields "1" then an empty range: a last comma
  // just ends it.
  range.remove_prefix(comma == std::string_view::npos ? range.size() : comma + 1);
  return true;
}

bool ReadRangeItem(std::string_view item, RangeRule rule, int* first, int* last) {
  if (rule == RangeRule::kEngine) {
    item = Trim(item);
    if (item == "-1") {
      *first = *last = -1;
      return true;
    }
  }
  // The search skips a leading "-": "-1" has no dash and is one number, while "-3-2" splits at
  // index 2 into "-3" and "2".
  size_t dash = item.find('-', item.empty() || item[0] != '-' ? 0 : 1);
  if (dash == std::string_view::npos) {
    if (!ReadPage(item, rule, first)) return false;
    *last = *first;
    return true;
  }
  return ReadPage(item.substr(0, dash), rule, first) && ReadPage(item.substr(dash + 1), rule, last);
}

bool SelectPages(std::string_view range, int pageCount, RangeRule rule, PageSpans* pages) {
  pages->clear();
  const bool engine = rule == RangeRule::kEngine;
  // The engine refuses a negative count, a blank range and a range ending in ",".
  if (engine && (pageCount < 0 || Trim(range).empty() || range.back() == ',')) return false;
  std::string_view rest = range, item;
  while (TakeRangeItem(rest, &item)) {
    int first = 0, last = 0;
    if (!ReadRangeItem(item, rule, &first, &last)) return false;
    // With pageCount 0, all pages become 1..0 and are skipped as reversed.
    const bool all = first == -1 && last == -1;
    if (all) {
      first = 1;
      last = pageCount;
    }
    if (first > last) {
      // Under kEngine, "5-3" fails when pageCount is 4 (5 is past the end) and is skipped when it
      // is 10.
      if (engine && !all && (first < 1 || first > pageCount || last < 1)) return false;
      continue;
    }
    // "0" or "3-9" with 5 pages fails here.
    if (first < 1 || last > pageCount) return false;
    pages->Add(first, last);
  }
  return engine || !pages->empty();
}

std::string FormatPageRange(const PageSpans& pages) {
  std::string range;
  for (const PageSpans::Span& span : pages.spans()) {
    if (!range.empty()) range += ',';
    range += std::to_string(span.first);
    // Spans {1,3} and {5,5} give "1-3,5".
    if (span.last > span.first) range += "-" + std::to_string(span.last);
  }
  return range;
}

std::string NormalizeTypedRange(const std::string& text) {
  // Compiled once, on first use; C++ makes that first initialisation safe across threads.
  static const TypedRangePattern pattern;
  long length = pattern.MatchLength(text);
  if (length < 0) return std::string();
  const size_t size = text.size();
  if (static_cast<size_t>(length) == size) return text;
  // "1-3," matches "1-3", one character short, and ends in ",", giving "1-3".
  if (static_cast<size_t>(length) + 1 == size && (text.back() == ',' || text.back() == '-'))
    return text.substr(0, size - 1);
  return std::string();
}

bool IsValidTypedSpan(std::string_view text, int pageCount) {
  std::vector<std::string_view> items = SplitAt(text, '-');
  for (size_t i = 0; i < items.size(); i += 2) {
    long long a = ReadLeadingNumber(items[i]);
    long long b = i + 1 < items.size() ? ReadLeadingNumber(items[i + 1]) : 0;
    // "1-2-3-4" checks (1,2) and (3,4); "1-2-3" checks (3,0), where 0 < 3 fails.
    if (b > pageCount || b < a) return false;
  }
  return true;
}

bool IsValidTypedRange(std::string_view text, int pageCount) {
  for (std::string_view item : SplitAt(text, ',')) {
    // A plain number is compared with pageCount only.
    if (IsSignedNumber(item)) {
      if (ReadLeadingNumber(item) > pageCount) return false;
    } else if (!IsValidTypedSpan(item, pageCount)) {
      return false;
    }
  }
  return true;
}

}  // namespace common
