// Small bitmaps for window tests: solid colours, and bitmaps that count
// their deletions (to check who owns what).
#ifndef TESTS_SUPPORT_TEST_BITMAPS_H
#define TESTS_SUPPORT_TEST_BITMAPS_H

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/image.h>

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
