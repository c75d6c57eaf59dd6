// Small bitmaps for window tests: solid colours, and bitmaps that count
// their deletions (to check who owns what).
#ifndef TESTS_SUPPORT_TEST_BITMAPS_H
#define TESTS_SUPPORT_TEST_BITMAPS_H

#include <functional>
#include <ostream>

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/image.h>

#include "gui_test_support.h"

// A colour in a failed check as its components, not as its bytes.
inline void PrintTo(const wxColour& colour, std::ostream* os) {
  *os << "RGB(" << int(colour.Red()) << "," << int(colour.Green()) << "," << int(colour.Blue()) << ")";
}

namespace guitest {

inline wxImage SolidImage(int w, int h, const wxColour& colour) {
  wxImage image(w, h);
  image.SetRGB(wxRect(0, 0, w, h), colour.Red(), colour.Green(), colour.Blue());
  return image;
}

inline wxBitmap SolidBitmap(int w, int h, const wxColour& colour) { return wxBitmap(SolidImage(w, h, colour)); }

inline wxColour PixelAt(const wxImage& image, int x, int y) {
  return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// The window's picture, taken again (for up to timeoutMs) until `ready`
// holds for it: a window just shown or changed may not be laid out and drawn
// yet, most of all on a busy display. The last picture when it never does.
inline wxImage GrabWhen(wxWindow* window, const std::function<bool(const wxImage&)>& ready, int timeoutMs = 5000) {
  wxImage shot = GrabWindow(window);
  RunUntil(
      [&] {
        if (shot.IsOk() && ready(shot)) return true;
        shot = GrabWindow(window);
        return false;
      },
      timeoutMs);
  return shot;
}

// The colour at a point of the window's picture, once it is `expected` (or
// whatever it is when the time is up).
inline wxColour ColourAt(wxWindow* window, const wxPoint& at, const wxColour& expected) {
  wxImage shot = GrabWhen(window, [&](const wxImage& image) { return PixelAt(image, at.x, at.y) == expected; });
  return shot.IsOk() ? PixelAt(shot, at.x, at.y) : wxColour();
}

// Counts into *deleted when it goes.
class CountedBitmap : public wxBitmap {
 public:
  CountedBitmap(const wxBitmap& bitmap, int* deleted) : wxBitmap(bitmap), deleted_(deleted) {}
  ~CountedBitmap() override { ++*deleted_; }

 private:
  int* deleted_;
};

}  // namespace guitest

#endif
