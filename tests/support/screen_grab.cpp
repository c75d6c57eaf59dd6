// Pictures of shown windows, read back from the X server's screen.
// (Kept apart: the X11 headers' macros clash with GoogleTest's.)
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <wx/toplevel.h>

#include "gui_test_support.h"

namespace guitest {

wxImage GrabWindow(wxWindow* window) {
  wxWindow* top = wxGetTopLevelParent(window);
  if (top) top->Raise();
  window->Refresh();
  window->Update();
  Pump(150);
  wxRect rect = window->GetScreenRect();
  wxImage image;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return image;
  XImage* shot = XGetImage(display, DefaultRootWindow(display), rect.x, rect.y, unsigned(rect.width),
                           unsigned(rect.height), AllPlanes, ZPixmap);
  if (shot) {
    image.Create(rect.width, rect.height);
    for (int y = 0; y < rect.height; ++y)
      for (int x = 0; x < rect.width; ++x) {
        unsigned long p = XGetPixel(shot, x, y);
        image.SetRGB(x, y, (p & shot->red_mask) >> 16, (p & shot->green_mask) >> 8, p & shot->blue_mask);
      }
    XDestroyImage(shot);
  }
  XCloseDisplay(display);
  return image;
}

}  // namespace guitest
