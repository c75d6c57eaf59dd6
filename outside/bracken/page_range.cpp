#include "page_range.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <string>

namespace bracken {

namespace {

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// A positive decimal number within the int range and nothing else.
bool ReadNumber(const std::string& text, long& value) {
  std::string s = Trim(text);
  if (s.empty() || s.size() > 10) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  long long number = std::strtoll(s.c_str(), nullptr, 10);
  if (number > INT_MAX) return false;
  value = static_cast<long>(number);
  return true;
}

}  // namespace

bool ParsePageRange(const char* range, int pageCount, PageSpans& pages) {
  pages.clear();
  if (!range || pageCount < 0) return false;
  auto add = [&](long first, long last) {
    if (first < 1 || last > pageCount) return false;
    pages.Add(static_cast<int>(first - 1), static_cast<int>(last - 1));
    return true;
  };
  std::string text(range);
  if (Trim(text).empty()) return false;
  size_t start = 0;
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    std::string item = Trim(text.substr(start, comma - start));
    start = comma + 1;
    if (item == "-1") {
      add(1, pageCount);
      continue;
    }
    size_t dash = item.find('-');
    long first = 0, last = 0;
    if (dash == std::string::npos) {
      if (!ReadNumber(item, first)) return false;
      last = first;
    } else if (!ReadNumber(item.substr(0, dash), first) || !ReadNumber(item.substr(dash + 1), last)) {
      return false;
    }
    if (first > last) {
      if (first < 1 || first > pageCount || last < 1) return false;
      continue;
    }
    if (!add(first, last)) return false;
  }
  return true;
}

}  // namespace bracken
