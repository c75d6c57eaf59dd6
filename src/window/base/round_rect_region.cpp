#include "window/base/round_rect_region.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

wxRegion MakeRoundRectRegion(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  if (right == left || bottom == top) return wxRegion();
  const int ew = std::min(right - left, std::abs(ellipseWidth));
  const int eh = std::min(bottom - top, std::abs(ellipseHeight));
  if (ew < 2 || eh < 2) return wxRegion(left, top, right - left, bottom - top);

  // Inset of each row of the ellipse from the rectangle's sides, traced with
  // an integer ellipse algorithm (after Alois Zingl) from the middle row down.
  std::vector<int> inset(eh, 0);
  const int64_t a = ew - 1, b = eh - 1;
  const int64_t asq = 8 * a * a, bsq = 8 * b * b;
  int64_t dx = 4 * b * b * (1 - a), dy = 4 * a * a * (1 + (b % 2));
  int64_t err = dx + dy + a * a * (b % 2);
  int x = 0, y = eh / 2;
  while (x <= ew / 2) {
    const int64_t e2 = 2 * err;
    if (e2 >= dx) {
      ++x;
      err += dx += bsq;
    }
    if (e2 <= dy) {
      ++y;
      err += dy += asq;
      if (y < eh) inset[y] = x;
    }
  }

  wxRegion region;
  const int width = right - left;
  auto row = [&](int at, int height, int in) {
    if (height > 0 && width - 2 * in > 0) region.Union(left + in, at, width - 2 * in, height);
  };
  for (int i = 0; i < eh / 2; ++i) row(top + i, 1, inset[b - i]);
  // The straight middle, between the top and the bottom corners.
  row(top + eh / 2, (bottom - eh + eh / 2 + 1) - (top + eh / 2), 0);
  for (int i = eh / 2 + 1; i < eh; ++i) row(bottom - eh + i, 1, inset[i]);
  return region;
}
