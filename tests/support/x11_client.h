// A second X client for tests that look at windows from outside: find the
// program's top-level window by title and ask it to close, as a window
// manager's close button does, or read a window's shape.
#ifndef TESTS_SUPPORT_X11_CLIENT_H
#define TESTS_SUPPORT_X11_CLIENT_H

#include <string>
#include <vector>

namespace guitest {

class X11Client {
 public:
  X11Client();
  ~X11Client();
  X11Client(const X11Client&) = delete;
  X11Client& operator=(const X11Client&) = delete;

  bool Connected() const { return display_ != nullptr; }
  // The first mapped window whose title is `title` and, when pid > 0, whose
  // owner is that process; 0 when there is none.
  unsigned long FindWindow(const std::string& title, int pid = 0);
  // Waits up to timeoutMs for such a window to appear.
  unsigned long WaitForWindow(const std::string& title, int pid, int timeoutMs);
  // Sends WM_DELETE_WINDOW.
  bool RequestClose(unsigned long window);

  // The rectangles of a window's bounding shape (X Shape extension), in the
  // window's coordinates; an unshaped window gives its whole rectangle.
  struct Rect {
    int x, y, width, height;
  };
  std::vector<Rect> ShapeRectangles(unsigned long window, bool* shaped = nullptr);

 private:
  void* display_;
};

}  // namespace guitest

#endif
