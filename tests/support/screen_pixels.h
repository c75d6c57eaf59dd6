// What the X server shows of a window now, read back from the screen
// without drawing anything again. GrabWindow draws a window afresh, so it
// cannot show a control that was never repainted; this can.
#ifndef TESTS_SUPPORT_SCREEN_PIXELS_H
#define TESTS_SUPPORT_SCREEN_PIXELS_H

#include <wx/image.h>

class wxWindow;

namespace guitest {

struct ScreenPixels {
  // The top-level window's pixels, (0,0) at its top-left corner; not Ok
  // when they could not be read.
  wxImage image;
  // Another top-level window (another test's) lies over part of it: those
  // pixels are not this window's.
  bool covered = false;
};

// The toolkit's drawing is flushed to the server first.
ScreenPixels ReadScreenPixels(wxWindow* topLevel);

}  // namespace guitest

#endif
