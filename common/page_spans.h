// The pages a range selects, kept as spans: a range of "all pages" of a
// document that claims two thousand million pages costs a few bytes, and the
// memory of a conversion follows the pages it works on, never the count a
// file claims.
#ifndef COMMON_PAGE_SPANS_H
#define COMMON_PAGE_SPANS_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <vector>

class PageSpans {
 public:
  struct Span {
    int first;  // both ends included
    int last;
  };

  // Appends the pages first..last that are not selected yet, in order; a span
  // with first above last adds nothing.
  void Add(int first, int last) {
    if (first > last) return;
    const int64_t a = first, b = last;
    // covered_ holds disjoint spans (first -> last) of every page added so far.
    auto it = covered_.upper_bound(a);
    if (it != covered_.begin() && std::prev(it)->second >= a) --it;
    const auto from = it;
    int64_t cursor = a;
    for (; it != covered_.end() && it->first <= b; ++it) {
      if (cursor < it->first) Append(cursor, it->first - 1);
      cursor = std::max(cursor, it->second + 1);
    }
    if (cursor <= b) Append(cursor, b);
    int64_t lo = a, hi = b;
    if (from != it) {
      lo = std::min(lo, from->first);
      hi = std::max(hi, std::prev(it)->second);
    }
    covered_.erase(from, it);
    covered_[lo] = hi;
  }

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  const std::vector<Span>& spans() const { return spans_; }

  // The k-th page selected (k < size()).
  int operator[](size_t k) const {
    size_t i = static_cast<size_t>(std::upper_bound(starts_.begin(), starts_.end(), k) - starts_.begin()) - 1;
    return spans_[i].first + static_cast<int>(k - starts_[i]);
  }

  void clear() {
    spans_.clear();
    starts_.clear();
    covered_.clear();
    count_ = 0;
  }

 private:
  void Append(int64_t first, int64_t last) {
    if (!spans_.empty() && spans_.back().last + int64_t{1} == first) {
      spans_.back().last = static_cast<int>(last);
    } else {
      spans_.push_back({static_cast<int>(first), static_cast<int>(last)});
      starts_.push_back(count_);
    }
    count_ += static_cast<size_t>(last - first + 1);
  }

  std::vector<Span> spans_;
  std::vector<size_t> starts_;  // index of each span's first page among all pages
  std::map<int64_t, int64_t> covered_;
  size_t count_ = 0;
};

#endif
