#include "picture_checks.h"

#include <cstdlib>
#include <sstream>

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/window.h>

#include "core/image_util.h"
#include "window/base/ky_menu_bar.h"
#include "window/base/ky_menu_button.h"

namespace guitest {
namespace {

// Off-screen drawing is exact; a step of rounding is allowed.
const int kTolerance = 2;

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

bool Opaque(const wxImage& image, int x, int y) {
  if (image.HasAlpha() && image.GetAlpha(x, y) != 255) return false;
  if (image.HasMask() && image.GetRed(x, y) == image.GetMaskRed() && image.GetGreen(x, y) == image.GetMaskGreen() &&
      image.GetBlue(x, y) == image.GetMaskBlue())
    return false;
  return true;
}

bool Inside(const wxImage& image, int x, int y) {
  return x >= 0 && y >= 0 && x < image.GetWidth() && y < image.GetHeight();
}

}  // namespace

::testing::AssertionResult ShowsImage(const wxImage& picture, const wxPoint& at, const wxImage& image) {
  if (!picture.IsOk() || !image.IsOk()) return ::testing::AssertionFailure() << "no picture or no image";
  int wrong = 0, opaque = 0;
  std::string first;
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x) {
      if (!Opaque(image, x, y)) continue;
      ++opaque;
      const int px = at.x + x, py = at.y + y;
      if (Inside(picture, px, py) && Near(picture, px, py, image, x, y)) continue;
      if (wrong++ == 0) {
        std::ostringstream text;
        text << "first at (" << px << "," << py << "): " << (Inside(picture, px, py) ? Colour(picture, px, py) : "outside")
             << " instead of " << Colour(image, x, y);
        first = text.str();
      }
    }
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
  wxBitmap image = ImageUtil::LoadThemeBitmap(wxString::FromUTF8(name), wxBITMAP_TYPE_PNG);
  if (!image.IsOk()) return ::testing::AssertionFailure() << "the theme has no " << name;
  return ShowsImage(picture, at, image) << " (" << name << ")";
}

::testing::AssertionResult ShowsOnlyBackground(const wxImage& picture, const wxImage& background, const wxPoint& at,
                                               const wxRect& area, const std::vector<wxRect>& others) {
  if (!picture.IsOk() || !background.IsOk()) return ::testing::AssertionFailure() << "no picture or no background";
  int wrong = 0, checked = 0;
  std::string first;
  for (int y = area.y; y < area.GetBottom() + 1; ++y)
    for (int x = area.x; x < area.GetRight() + 1; ++x) {
      bool covered = false;
      for (const wxRect& other : others) covered = covered || other.Contains(x, y);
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
  if (checked == 0) return ::testing::AssertionFailure() << "no pixel of the background to compare";
  if (wrong == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << wrong << " of " << checked
                                       << " pixels where only the background belongs differ, " << first;
}

wxRect InkBox(const wxImage& picture, const wxImage& background, const wxPoint& at, const wxRect& area) {
  wxRect box;
  for (int y = area.y; y < area.GetBottom() + 1; ++y)
    for (int x = area.x; x < area.GetRight() + 1; ++x) {
      const int bx = x - at.x, by = y - at.y;
      if (!Inside(picture, x, y) || !Inside(background, bx, by) || !Opaque(background, bx, by) ||
          Near(picture, x, y, background, bx, by))
        continue;
      box = box.IsEmpty() ? wxRect(x, y, 1, 1) : box.Union(wxRect(x, y, 1, 1));
    }
  return box;
}

::testing::AssertionResult InkInside(const wxImage& picture, const wxImage& background, const wxPoint& at,
                                     const wxRect& area, const wxRect& box) {
  const wxRect ink = InkBox(picture, background, at, area);
  if (ink.IsEmpty()) return ::testing::AssertionFailure() << "nothing is drawn in the area";
  if (box.Contains(ink)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "drawn at (" << ink.x << "," << ink.y << ") " << ink.width << "x"
                                       << ink.height << ", outside its box (" << box.x << "," << box.y << ") "
                                       << box.width << "x" << box.height;
}

::testing::AssertionResult ShowsText(const wxImage& picture, const wxImage& background, const wxPoint& at,
                                     const wxRect& box, const wxString& text, const wxFont& font,
                                     const wxColour& colour) {
  const wxSize extent = TextExtent(text, font);
  if (extent.x > box.width || extent.y > box.height)
    return ::testing::AssertionFailure() << "a text of " << extent.x << "x" << extent.y << " is cut by its box of "
                                         << box.width << "x" << box.height;
  // Where the text alone puts ink, black on white.
  wxBitmap alone(extent.x, extent.y, 24);
  {
    wxMemoryDC dc(alone);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetFont(font);
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText(text, 0, 0);
  }
  wxImage white(extent.x, extent.y);
  white.SetRGB(wxRect(extent), 255, 255, 255);
  wxRect expected = InkBox(alone.ConvertToImage(), white, wxPoint(0, 0), wxRect(extent));
  expected.Offset(box.GetPosition());
  const wxRect ink = InkBox(picture, background, at, box);
  if (ink.IsEmpty()) return ::testing::AssertionFailure() << "no text is drawn in its box";
  // Smoothing may differ by a pixel at an edge.
  if (std::abs(ink.x - expected.x) > 1 || std::abs(ink.y - expected.y) > 1 ||
      std::abs(ink.GetRight() - expected.GetRight()) > 1 || std::abs(ink.GetBottom() - expected.GetBottom()) > 1)
    return ::testing::AssertionFailure() << "the text's ink lies at (" << ink.x << "," << ink.y << ") " << ink.width
                                         << "x" << ink.height << ", drawn alone at (" << expected.x << ","
                                         << expected.y << ") " << expected.width << "x" << expected.height;
  int strongest = -1, sx = 0, sy = 0;
  for (int y = ink.y; y < ink.GetBottom() + 1; ++y)
    for (int x = ink.x; x < ink.GetRight() + 1; ++x) {
      const int bx = x - at.x, by = y - at.y;
      if (!Inside(picture, x, y) || !Inside(background, bx, by)) continue;
      const int d = std::abs(picture.GetRed(x, y) - background.GetRed(bx, by)) +
                    std::abs(picture.GetGreen(x, y) - background.GetGreen(bx, by)) +
                    std::abs(picture.GetBlue(x, y) - background.GetBlue(bx, by));
      if (d > strongest) strongest = d, sx = x, sy = y;
    }
  auto distance = [&](int r, int g, int b) {
    return std::abs(picture.GetRed(sx, sy) - r) + std::abs(picture.GetGreen(sx, sy) - g) +
           std::abs(picture.GetBlue(sx, sy) - b);
  };
  const int bx = sx - at.x, by = sy - at.y;
  if (distance(colour.Red(), colour.Green(), colour.Blue()) <
      distance(background.GetRed(bx, by), background.GetGreen(bx, by), background.GetBlue(bx, by)))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the text's strongest pixel " << Colour(picture, sx, sy)
                                       << " is not of its colour";
}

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

wxSize TextExtent(const wxString& text, const wxFont& font) {
  wxScreenDC dc;
  dc.SetFont(font);
  return dc.GetTextExtent(text);
}

wxRect RectIn(const wxWindow* window, const wxWindow* ancestor) {
  wxPoint at;
  for (const wxWindow* w = window; w && w != ancestor; w = w->GetParent()) at += w->GetPosition();
  return wxRect(at, window->GetSize());
}

::testing::AssertionResult ShowsMenuBar(const wxImage& picture, const KyMenuBar& bar, const wxPoint& at,
                                        const std::vector<std::string>& stems) {
  const std::vector<KyMenuButton*>& titles = bar.GetTitles();
  if (titles.size() != stems.size()) return ::testing::AssertionFailure() << titles.size() << " titles";
  std::vector<wxRect> places;
  for (size_t i = 0; i < titles.size(); ++i) {
    const std::string name =
        "image/menubar/" + stems[i] + (titles[i]->GetActivated() ? "-pressed.png" : "-normal.png");
    const wxRect place(at + titles[i]->GetPosition(), titles[i]->GetSize());
    ::testing::AssertionResult shown = ShowsThemeImage(picture, place.GetPosition(), name);
    if (!shown) return shown;
    places.push_back(place);
  }
  if (!bar.GetBackground()) return ::testing::AssertionFailure() << "the bar has no background";
  return ShowsOnlyBackground(picture, bar.GetBackground()->ConvertToImage(), at, wxRect(at, bar.GetSize()), places);
}

}  // namespace guitest
