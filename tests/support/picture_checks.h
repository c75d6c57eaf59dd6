// Checks of what a window's picture (GrabWindow) shows: a theme image drawn
// at its place, the background everywhere nothing else belongs, text inside
// its box. Each check compares with the images themselves, so a legitimate
// change of an image or a place changes only what the test hands in.
#ifndef TESTS_SUPPORT_PICTURE_CHECKS_H
#define TESTS_SUPPORT_PICTURE_CHECKS_H

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/image.h>

class KyMenuBar;
class wxWindow;

namespace guitest {

// Every opaque pixel of image (neither its mask colour nor partly
// transparent) is at its place in picture, image's (0,0) at `at`.
::testing::AssertionResult ShowsImage(const wxImage& picture, const wxPoint& at, const wxImage& image);
::testing::AssertionResult ShowsImage(const wxImage& picture, const wxPoint& at, const wxBitmap& image);
// The theme's image of that name (Part of the staged theme) at its place.
::testing::AssertionResult ShowsThemeImage(const wxImage& picture, const wxPoint& at, const std::string& name);

// The picture equals background (its (0,0) at the picture's `at`) in every
// pixel of `area` (in picture coordinates) outside the rectangles of `others`:
// nothing is drawn where only the background belongs.
::testing::AssertionResult ShowsOnlyBackground(const wxImage& picture, const wxImage& background, const wxPoint& at,
                                               const wxRect& area, const std::vector<wxRect>& others = {});

// The smallest rectangle of `area` that holds every pixel differing from
// background (placed as above); empty when none does.
wxRect InkBox(const wxImage& picture, const wxImage& background, const wxPoint& at, const wxRect& area);
// Something differs from background inside `area`, and all of it lies inside `box`.
::testing::AssertionResult InkInside(const wxImage& picture, const wxImage& background, const wxPoint& at,
                                     const wxRect& area, const wxRect& box);

// A text drawn in its font and colour from the top-left corner of its box:
// its extent fits the box, and every pixel of the box is the pixel of the
// same text drawn there on its own over the background (ExpectedText), but
// for a few of the letters' smoothed edges. A box of ink, other words, the
// words in another order, another colour or a text moved by a pixel fail.
// Text drawn outside its box shows in ShowsOnlyBackground around it.
::testing::AssertionResult ShowsText(const wxImage& picture, const wxImage& background, const wxPoint& at,
                                     const wxRect& box, const wxString& text, const wxFont& font,
                                     const wxColour& colour);
// The box's piece of background (placed as above) with the text drawn on it
// from its top-left corner, as ShowsText expects it.
wxImage ExpectedText(const wxImage& background, const wxPoint& at, const wxRect& box, const wxString& text,
                     const wxFont& font, const wxColour& colour);

// How many pixels of `area` are of the colour.
int CountColour(const wxImage& picture, const wxRect& area, const wxColour& colour);

// A text's extent in a font, as a DC on the screen measures it.
wxSize TextExtent(const wxString& text, const wxFont& font);

// A window's rectangle in the coordinates of one of its ancestors' picture.
wxRect RectIn(const wxWindow* window, const wxWindow* ancestor);

// An image menu bar, its (0,0) at `at`, laid out as a bar lays out its
// titles: title i shows the theme's "image/menubar/" + stems[i] +
// "-normal.png", or "-pressed.png" for the title `activated` (-1: none), and
// the rest of the bar its background.
::testing::AssertionResult ShowsMenuBar(const wxImage& picture, const KyMenuBar& bar, const wxPoint& at,
                                        const std::vector<std::string>& stems, int activated);

}  // namespace guitest

#endif
