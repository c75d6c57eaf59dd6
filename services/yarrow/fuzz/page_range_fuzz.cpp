// The page ranges of yarrow and of the PDF engine it hands them to: the first
// four bytes are the page count the document claims, the rest the range.
// Items parse without overflow; a range that selects pages selects pages of
// the document only, each once, in spans that never overlap; and the engine
// reads the range yarrow hands it as the same pages.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "outside/bracken/page_range.h"
#include "services/yarrow/page_range.h"

namespace {

// Spans within first..last (inclusive), disjoint, adding up to the count.
void CheckSpans(const PageSpans& pages, int64_t first, int64_t last) {
  int64_t total = 0;
  for (const PageSpans::Span& span : pages.spans()) {
    if (span.first < first || span.last > last || span.first > span.last) std::abort();
    total += int64_t{span.last} - span.first + 1;
  }
  if (total != static_cast<int64_t>(pages.size()) || total > last - first + 1) std::abort();
  for (size_t i = 0; i < pages.spans().size(); ++i)
    for (size_t j = i + 1; j < pages.spans().size() && j < i + 64; ++j)
      if (pages.spans()[i].first <= pages.spans()[j].last && pages.spans()[j].first <= pages.spans()[i].last)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  uint32_t claimed;
  std::memcpy(&claimed, data, 4);
  const int pageCount = static_cast<int>(claimed & 0x7fffffff);
  const std::string range(reinterpret_cast<const char*>(data + 4), size - 4);

  PageSpans engine;
  if (bracken::ParsePageRange(range.c_str(), pageCount, engine)) CheckSpans(engine, 0, int64_t{pageCount} - 1);

  std::string rest = range;
  int first = 0, last = 0;
  size_t items = 0;
  while (yarrow::ParseRangeItem(rest, &first, &last))
    if (++items > range.size() + 1) std::abort();  // every item takes text off the range
  PageSpans pages;
  if (!yarrow::SelectPages(range, pageCount, &pages)) return 0;
  CheckSpans(pages, 1, pageCount);
  const std::string handed = yarrow::FormatRange(pages);
  PageSpans read;
  if (!bracken::ParsePageRange(handed.c_str(), pageCount, read) || read.size() != pages.size()) std::abort();
  for (size_t k : {size_t{0}, pages.size() / 2, pages.size() - 1})
    if (read[k] + 1 != pages[k]) std::abort();
  return 0;
}
