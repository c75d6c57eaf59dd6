// A second X client for tests that drive the real program from outside:
// find its top-level window by title and ask it to close, as a window
// manager's close button does.
#ifndef TESTS_SUPPORT_X11_CLIENT_H
#define TESTS_SUPPORT_X11_CLIENT_H

#include <string>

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

 private:
  void* display_;
};

}  // namespace guitest

#endif
