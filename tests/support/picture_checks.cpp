/*
 * Compares a grabbed picture of a window, pixel by pixel, with images, backgrounds and text drawn
 * off-screen, and returns a gtest result that gives the count of differing pixels and describes
 * the first one. The helpers in the anonymous namespace supply a per-channel tolerance, an opacity
 * test that honours alpha or mask, and a bounds test run before any pixel is read. ShowsThemeImage
 * and ShowsMenuBar build on ShowsImage, and InkInside builds on InkBox. ShowsText draws its
 * expectation with ExpectedText and measures with TextExtent, and ShowsMenuBar ends with
 * ShowsOnlyBackground over the bar minus its titles.
 */
#include "picture_checks.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/window.h>

#include "core/image_util.h"
#include "window/base/ky_menu_bar.h"

namespace guitest {
namespace {

// Off-screen drawing is exact; a step of rounding is allowed.
const int kTolerance = 2;

// True when every channel differs by at most kTolerance: (100,50,0) against (102,48,1) passes,
// while against (103,50,0) it fails. Alpha is never compared.
bool Near(const wxImage& a, int ax, int ay, const wxImage& b, int bx, int by) {
  return std::abs(a.GetRed(ax, ay) - b.GetRed(bx, by)) <= kTolerance &&
         std::abs(a.GetGreen(ax, ay) - b.GetGreen(bx, by)) <= kTolerance &&
         std::abs(a.GetBlue(ax, ay) - b.GetBlue(bx, by)) <= kTolerance;
}

std::string Colour(const wxImage& image, int x, int y) {
  std::ostringstream text;
  text << "(" << int(image.GetRed(x, y)) << "," << int(image.GetGreen(x, y)) << "," << int(image.GetBlue(x, y))
       << ")";
  return text.str();
}

// A pixel with any transparency (alpha below 255), or one matching the mask colour, is skipped by
// the checks; an image with neither alpha nor mask is opaque everywhere.
bool Opaque(const wxImage& image, int x, int y) {
  if (image.HasAlpha() && image.GetAlpha(x, y) != 255) return false;
  if (image.HasMask() && image.GetRed(x, y) == image.GetMaskRed() && image.GetGreen(x, y) == image.GetMaskGreen() &&
      image.GetBlue(x, y) == image.GetMaskBlue())
    return false;
  return true;
}

// Every pixel read below is guarded by this, because placed coordinates can fall off either image.
bool Inside(const wxImage& image, int x, int y) {
  return x >= 0 && y >= 0 && x < image.GetWidth() && y < image.GetHeight();
}

}  // namespace

::testing::AssertionResult ShowsImage(const wxImage& picture, const wxPoint& at, const wxImage& image) {
  if (!picture.IsOk() || !image.IsOk()) return ::testing::AssertionFailure() << "no picture or no image";
  // wrong counts opaque pixels that differ and opaque counts every pixel checked; the description
  // of the first difference is built only once.
  int wrong = 0, opaque = 0;
  std::string first;
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x) {
      if (!Opaque(image, x, y)) continue;
      ++opaque;
      const int px = at.x + x, py = at.y + y;
      // An opaque pixel that lands outside the picture counts as wrong rather than skipped, so an
      // image placed partly off the picture fails.
      if (Inside(picture, px, py) && Near(picture, px, py, image, x, y)) continue;
      if (wrong++ == 0) {
        std::ostringstream text;
        text << "first at (" << px << "," << py << "): " << (Inside(picture, px, py) ? Colour(picture, px, py) : "outside")
             << " instead of " << Colour(image, x, y);
        first = text.str();
      }
    }
  // Without this, an image with no opaque pixel would pass without anything being compared.
  if (opaque == 0) return ::testing::AssertionFailure() << "the image has no opaque pixel";
  if (wrong == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << wrong << " of " << opaque << " pixels of the " << image.GetWidth() << "x"
                                       << image.GetHeight() << " image at (" << at.x << "," << at.y
                                       << ") differ, " << first;
}

::testing::AssertionResult ShowsImage(const wxImage& picture, const wxPoint& at, const wxBitmap& image) {
  if (!image.IsOk()) return ::testing::AssertionFailure() << "no image";
  return ShowsImage(picture, at, image.ConvertToImage());
}

::testing::AssertionResult ShowsThemeImage(const wxImage& picture, const wxPoint& at, const std::string& name) {
  // The name is a path inside the theme, loaded as PNG; appending it to the result lets a failure
  // say which image it was.
  wxBitmap image = ImageUtil::LoadThemeBitmap(wxString::FromUTF8(name), wxBITMAP_TYPE_PNG);
  if (!image.IsOk()) return ::testing::AssertionFailure() << "the theme has no " << name;
  return ShowsImage(picture, at, image) << " (" << name << ")";
}

::testing::AssertionResult ShowsOnlyBackground(const wxImage& picture, const wxImage& background, const wxPoint& at,
                                               const wxRect& area, const std::vector<wxRect>& others) {
  if (!picture.IsOk() || !background.IsOk()) return ::testing::AssertionFailure() << "no picture or no background";
  int wrong = 0, checked = 0;
  std::string first;
  // wxRect's GetBottom and GetRight are inclusive, hence the + 1: an area at x=10 of width 5
  // covers columns 10 to 14.
  for (int y = area.y; y < area.GetBottom() + 1; ++y)
    for (int x = area.x; x < area.GetRight() + 1; ++x) {
      bool covered = false;
      // Pixels inside any rectangle of others are left out, since something else is expected to be
      // drawn there.
      for (const wxRect& other : others) covered = covered || other.Contains(x, y);
      // (bx, by) is the background pixel under picture pixel (x, y); with at = (5,3), picture
      // pixel (10,10) reads background pixel (5,7).
      const int bx = x - at.x, by = y - at.y;
      // The background's transparent pixels show whatever is under it.
      if (covered || !Inside(picture, x, y) || !Inside(background, bx, by) || !Opaque(background, bx, by)) continue;
      ++checked;
      if (Near(picture, x, y, background, bx, by)) continue;
      if (wrong++ == 0) {
        std::ostringstream text;
        text << "first at (" << x << "," << y << "): " << Colour(picture, x, y) << " instead of "
             << Colour(background, bx, by);
        first = text.str();
      }
    }
  // An area that misses the picture, the background or all of the background's opaque pixels fails
  // instead of passing with nothing checked.
  if (checked == 0) return ::testing::AssertionFailure() << "no pixel of the background to compare";
  if (wrong == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << wrong << " of " << checked
                                       << " pixels where only the background belongs differ, " << first;
}

// Scans the area for pixels that differ beyond tolerance from an opaque background pixel; pixels
// off either image or over transparent background are not counted as ink.
wxRect InkBox(const wxImage& picture, const wxImage& background, const wxPoint& at, const wxRect& area) {
  wxRect box;
  for (int y = area.y; y < area.GetBottom() + 1; ++y)
    for (int x = area.x; x < area.GetRight() + 1; ++x) {
      const int bx = x - at.x, by = y - at.y;
      if (!Inside(picture, x, y) || !Inside(background, bx, by) || !Opaque(background, bx, by) ||
          Near(picture, x, y, background, bx, by))
        continue;
      // The first ink pixel starts the box and later ones widen it: ink at (4,7) and at (9,2)
      // gives the box (4,2) with size 6x6.
      box = box.IsEmpty() ? wxRect(x, y, 1, 1) : box.Union(wxRect(x, y, 1, 1));
    }
  return box;
}

::testing::AssertionResult InkInside(const wxImage& picture, const wxImage& background, const wxPoint& at,
                                     const wxRect& area, const wxRect& box) {
  const wxRect ink = InkBox(picture, background, at, area);
  // An empty ink box fails, so a test cannot pass when nothing at all is drawn.
  if (ink.IsEmpty()) return ::testing::AssertionFailure() << "nothing is drawn in the area";
  // The whole ink box must lie within box, edges included.
  if (box.Contains(ink)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "drawn at (" << ink.x << "," << ink.y << ") " << ink.width << "x"
                                       << ink.height << ", outside its box (" << box.x << "," << box.y << ") "
                                       << box.width << "x" << box.height;
}

// Builds a box-sized copy of the background, then draws the text on it at (0,0) with a memory DC
// in the given font and colour.
wxImage ExpectedText(const wxImage& background, const wxPoint& at, const wxRect& box, const wxString& text,
                     const wxFont& font, const wxColour& colour) {
  // The background under the box (where it has none, the picture's own
  // colour cannot be known: those pixels are left black and not compared).
  wxImage ground(box.width, box.height);
  // Starts all black so that pixels with no background under them have a defined colour; ShowsText
  // skips those pixels.
  ground.SetRGB(wxRect(box.GetSize()), 0, 0, 0);
  for (int y = 0; y < box.height; ++y)
    for (int x = 0; x < box.width; ++x) {
      const int bx = box.x + x - at.x, by = box.y + y - at.y;
      if (Inside(background, bx, by))
        ground.SetRGB(x, y, background.GetRed(bx, by), background.GetGreen(bx, by), background.GetBlue(bx, by));
    }
  // A 24-bit bitmap carries no alpha, so the text lands on an opaque copy of the background.
  wxBitmap drawn(ground, 24);
  {
    // The DC lives in its own scope so that it lets go of the bitmap before ConvertToImage reads
    // it.
    wxMemoryDC dc(drawn);
    dc.SetFont(font);
    dc.SetTextForeground(colour);
    // Transparent background mode draws only the glyphs and leaves the background pixels between
    // them untouched.
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.DrawText(text, 0, 0);
  }
  return drawn.ConvertToImage();
}

::testing::AssertionResult ShowsText(const wxImage& picture, const wxImage& background, const wxPoint& at,
                                     const wxRect& box, const wxString& text, const wxFont& font,
                                     const wxColour& colour) {
  if (!picture.IsOk() || !background.IsOk()) return ::testing::AssertionFailure() << "no picture or no background";
  // A text larger than its box fails before any pixel is compared, since the part that is cut off
  // could not be seen.
  const wxSize extent = TextExtent(text, font);
  if (extent.x > box.width || extent.y > box.height)
    return ::testing::AssertionFailure() << "a text of " << extent.x << "x" << extent.y << " is cut by its box of "
                                         << box.width << "x" << box.height;
  const wxImage expected = ExpectedText(background, at, box, text, font, colour);
  // Each pixel of the box against the same pixel of the text drawn there on
  // its own: a difference of more than half the contrast between the text's
  // colour and the background is wrong ink (or missing ink), unless the
  // picture has that pixel's value a pixel away (the toolkit's own labels
  // place a glyph to the pixel, not to its fraction). Smoothing may still
  // differ at the letters' edges, for a few pixels.
  int wrong = 0, ink = 0;
  std::string first;
  for (int y = 0; y < box.height; ++y)
    for (int x = 0; x < box.width; ++x) {
      const int px = box.x + x, py = box.y + y, bx = px - at.x, by = py - at.y;
      if (!Inside(picture, px, py) || !Inside(background, bx, by) || !Opaque(background, bx, by)) continue;
      // Contrast is the largest channel difference between the text colour and the background at
      // this pixel, but never below 32; black text on (200,180,255) gives 255.
      const int contrast = std::max({std::abs(colour.Red() - background.GetRed(bx, by)),
                                     std::abs(colour.Green() - background.GetGreen(bx, by)),
                                     std::abs(colour.Blue() - background.GetBlue(bx, by)), 32});
      // ink counts the pixels where the text drawn alone differs from the background, which
      // measures how much the text draws.
      if (!Near(expected, x, y, background, bx, by)) ++ink;
      // The largest channel difference between a picture pixel and the expected pixel at (x, y).
      auto offAt = [&](int qx, int qy) {
        return std::max({std::abs(picture.GetRed(qx, qy) - expected.GetRed(x, y)),
                         std::abs(picture.GetGreen(qx, qy) - expected.GetGreen(x, y)),
                         std::abs(picture.GetBlue(qx, qy) - expected.GetBlue(x, y))});
      };
      bool near = false;
      // The pixel passes if it or any of its eight neighbours lies within half the contrast of the
      // expected value; with a contrast of 255, a difference of up to 127 passes.
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx)
          near = Inside(picture, px + dx, py + dy) && 2 * offAt(px + dx, py + dy) <= contrast;
      if (near) continue;
      if (wrong++ == 0) {
        std::ostringstream where;
        where << "first at (" << px << "," << py << "): " << Colour(picture, px, py) << " instead of "
              << Colour(expected, x, y);
        first = where.str();
      }
    }
  // A text that draws nothing, such as an empty string or a text in the background's own colour,
  // fails.
  if (ink == 0) return ::testing::AssertionFailure() << "the text draws no ink";
  // A few edge pixels of smoothing, never a letter's worth.
  if (wrong <= std::max(2, ink / 50)) return ::testing::AssertionSuccess();
  // Reached when more than max(2, ink/50) pixels differ; for example, 600 pixels of ink allow 12
  // wrong pixels.
  return ::testing::AssertionFailure() << wrong << " pixels of the " << box.width << "x" << box.height
                                       << " box differ from the text drawn alone (" << ink << " pixels of ink), "
                                       << first;
}

// Counts the pixels of the area within kTolerance of the colour in each channel; parts of the area
// off the picture are ignored, and alpha is not looked at.
int CountColour(const wxImage& picture, const wxRect& area, const wxColour& colour) {
  int count = 0;
  for (int y = area.y; y < area.GetBottom() + 1; ++y)
    for (int x = area.x; x < area.GetRight() + 1; ++x)
      if (Inside(picture, x, y) && std::abs(picture.GetRed(x, y) - colour.Red()) <= kTolerance &&
          std::abs(picture.GetGreen(x, y) - colour.Green()) <= kTolerance &&
          std::abs(picture.GetBlue(x, y) - colour.Blue()) <= kTolerance)
        ++count;
  return count;
}

// The text is measured on a screen DC with the font set, the same font ExpectedText draws with.
wxSize TextExtent(const wxString& text, const wxFont& font) {
  wxScreenDC dc;
  dc.SetFont(font);
  return dc.GetTextExtent(text);
}

// Sums GetPosition for the window and for each parent up to the ancestor, not including it; if the
// ancestor is not among them, the sum runs to the top of the chain.
wxRect RectIn(const wxWindow* window, const wxWindow* ancestor) {
  wxPoint at;
  for (const wxWindow* w = window; w && w != ancestor; w = w->GetParent()) at += w->GetPosition();
  return wxRect(at, window->GetSize());
}

::testing::AssertionResult ShowsMenuBar(const wxImage& picture, const KyMenuBar& bar, const wxPoint& at,
                                        const std::vector<std::string>& stems, int activated) {
  // The bar must have exactly one title per stem before any image is looked at.
  if (bar.GetTitles().size() != stems.size()) return ::testing::AssertionFailure() << bar.GetTitles().size() << " titles";
  // The titles from the bar's left edge, each the width of its image and a
  // gap apart, centred on the bar's height.
  std::vector<wxRect> places;
  // Titles start at FIRST_TITLE_X and step by the width of each normal image plus TITLE_GAP; were
  // FIRST_TITLE_X 4 and TITLE_GAP 6, images 40 and 50 wide would sit at 4 and 50.
  int x = KyMenuBar::FIRST_TITLE_X;
  for (size_t i = 0; i < stems.size(); ++i) {
    const std::string stem = "image/menubar/" + stems[i];
    const wxBitmap normal = ImageUtil::LoadThemeBitmap(wxString::FromUTF8(stem + "-normal.png"), wxBITMAP_TYPE_PNG);
    if (!normal.IsOk()) return ::testing::AssertionFailure() << "the theme has no " << stem << "-normal.png";
    // The normal image sets the place and size even for the pressed title, centred vertically: in
    // a bar 30 high, an image 20 high sits 5 down.
    const wxRect place(at + wxPoint(x, (bar.GetSize().y - normal.GetHeight()) / 2), normal.GetSize());
    const std::string name = stem + (static_cast<int>(i) == activated ? "-pressed.png" : "-normal.png");
    ::testing::AssertionResult shown = ShowsThemeImage(picture, place.GetPosition(), name);
    // Stops at the first title shown wrongly and names its index.
    if (!shown) return shown << " (title " << i << ")";
    places.push_back(place);
    x += normal.GetWidth() + KyMenuBar::TITLE_GAP;
  }
  // The rest of the bar is compared with its background, so a stray mark between or after the
  // titles fails.
  if (!bar.GetBackground()) return ::testing::AssertionFailure() << "the bar has no background";
  return ShowsOnlyBackground(picture, bar.GetBackground()->ConvertToImage(), at, wxRect(at, bar.GetSize()), places);
}

}  // namespace guitest
