/*
 * Routes iconize requests through a runner kept in a function-local static; an empty runner falls
 * back to the window's own Iconize.
 */
#include "window/base/iconize_seam.h"

#include <utility>

namespace {
IconizeRunner& Runner() {
  static IconizeRunner runner;
  return runner;
}
}  // namespace

void IconizeWindow(wxTopLevelWindow& window) {
  if (Runner())
    Runner()(window);
  else
    window.Iconize(true);
}

IconizeRunner SetIconizeRunner(IconizeRunner runner) { return std::exchange(Runner(), std::move(runner)); }
