// The picture checks themselves, on pictures broken on purpose: a text
// replaced by a box of its size or with its words in another order, an image
// drawn 3 px from its place, a switched-off control drawn as the plain
// background, a menu title in the wrong state or moved. Each must fail where
// the unbroken picture passes.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>

#include "core/image_util.h"
#include "menu_bar_fixture.h"
#include "picture_checks.h"
#include "window/base/ky_menu_button.h"
#include "staged_theme.h"

namespace {

// Loads a theme picture by its path and returns it as a wxImage, the form every check compares
// against; FromUTF8 keeps a non-ASCII path intact.
wxImage ThemeImage(const std::string& name) {
  return ImageUtil::LoadThemeBitmap(wxString::FromUTF8(name), wxBITMAP_TYPE_PNG).ConvertToImage();
}

// The about box's face, with something drawn on it.
wxImage Face(const std::function<void(wxDC&)>& draw) {
  // Each call loads a fresh copy of the background, so what one case draws never shows up in
  // another case's picture.
  wxBitmap face = ImageUtil::LoadThemeBitmap("image/base/background.png", wxBITMAP_TYPE_PNG);
  {
    // The DC lives in its own scope so the bitmap is released from it before ConvertToImage reads
    // the bitmap; wx expects a bitmap to be deselected from a memory DC before other use.
    wxMemoryDC dc(face);
    draw(dc);
  }
  return face.ConvertToImage();
}

class PictureChecks : public ::testing::Test {
 protected:
  guitest::StagedTheme theme_;
  // The correct picture is drawn with this font and colour, and ShowsText is told to expect the
  // same pair, so a wrong font or a wrong colour must each make it fail.
  const wxFont font_ = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold().Scaled(1.3f);
  const wxColour colour_{31, 42, 55};
  const wxString text_ = "About Osprey";
};

TEST_F(PictureChecks, ATextPassesOnlyAsItsFontDrawsItInItsBox) {
  const wxImage ground = ThemeImage("image/base/background.png");
  ASSERT_TRUE(ground.IsOk());
  // The box is the text's own measured extent placed at (60, 110), so the filled rectangle below
  // covers exactly the pixels the text would cover.
  const wxRect box(wxPoint(60, 110), guitest::TextExtent(text_, font_));
  // Returns a drawer instead of drawing, so each case can build its own Face later; the inner
  // lambda copies words and at by value because it runs after this call has returned.
  auto text = [&](const wxString& words, wxPoint at) {
    return [=](wxDC& dc) {
      dc.SetFont(font_);
      dc.SetTextForeground(colour_);
      dc.DrawText(words, at);
    };
  };
  // Each case carries a label of what is broken, streamed into the failure message so a broken
  // picture that passes names itself.
  const struct {
    const char* broken;
    std::function<void(wxDC&)> draw;
  } cases[] = {
      {"a box of its size", [&](wxDC& dc) {
         dc.SetPen(wxPen(colour_));
         dc.SetBrush(wxBrush(colour_));
         dc.DrawRectangle(box);
       }},
      {"its words in another order", text("Osprey About", box.GetPosition())},
      {"another text of its letters", text("Osprey Abuot", box.GetPosition())},
      {"moved 3 px right", text(text_, box.GetPosition() + wxPoint(3, 0))},
      {"moved 3 px down", text(text_, box.GetPosition() + wxPoint(0, 3))},
      {"in white", [&](wxDC& dc) {
         dc.SetFont(font_);
         dc.SetTextForeground(*wxWHITE);
         dc.DrawText(text_, box.GetPosition());
       }},
      {"nothing", [](wxDC&) {}},
  };
  // The unbroken picture must pass first; without that, the failures expected below would prove
  // nothing about the check.
  EXPECT_TRUE(guitest::ShowsText(Face(text(text_, box.GetPosition())), ground, wxPoint(0, 0), box, text_, font_,
                                 colour_));
  for (const auto& c : cases)
    EXPECT_FALSE(guitest::ShowsText(Face(c.draw), ground, wxPoint(0, 0), box, text_, font_, colour_)) << c.broken;
}

TEST_F(PictureChecks, AnImagePassesOnlyAtItsPlace) {
  const wxImage ground = ThemeImage("image/base/background.png");
  const wxBitmap ok = ImageUtil::LoadThemeBitmap("image/about/ok-normal.png", wxBITMAP_TYPE_PNG);
  ASSERT_TRUE(ok.IsOk());
  const wxPoint at(85, 220);
  // Draws the OK image with its mask at the given point on a fresh face, so the shifted pictures
  // differ from the right one only in where the image sits.
  auto drawnAt = [&](wxPoint where) { return Face([&](wxDC& dc) { dc.DrawBitmap(ok, where, true); }); };
  EXPECT_TRUE(guitest::ShowsThemeImage(drawnAt(at), at, "image/about/ok-normal.png"));
  EXPECT_FALSE(guitest::ShowsThemeImage(drawnAt(at + wxPoint(3, 0)), at, "image/about/ok-normal.png"));
  EXPECT_FALSE(guitest::ShowsThemeImage(drawnAt(at + wxPoint(0, 3)), at, "image/about/ok-normal.png"));
  // Where only the background belongs, a button 3 px off shows.
  const wxRect place(at, ok.GetSize());
  // ShowsOnlyBackground compares the whole background except the listed place; at its place the
  // button stays inside place, but 3 px right its edge spills 3 px past place and must be caught.
  EXPECT_TRUE(guitest::ShowsOnlyBackground(drawnAt(at), ground, wxPoint(0, 0), wxRect(ground.GetSize()), {place}));
  EXPECT_FALSE(guitest::ShowsOnlyBackground(drawnAt(at + wxPoint(3, 0)), ground, wxPoint(0, 0),
                                            wxRect(ground.GetSize()), {place}));
}

TEST_F(PictureChecks, ASwitchedOffControlDrawnAsThePlainBackgroundFails) {
  const wxBitmap off = ImageUtil::LoadThemeBitmap("image/output/browse-disable.png", wxBITMAP_TYPE_PNG);
  const wxBitmap on = ImageUtil::LoadThemeBitmap("image/output/browse-normal.png", wxBITMAP_TYPE_PNG);
  ASSERT_TRUE(off.IsOk() && on.IsOk());
  const wxPoint at(40, 100);
  EXPECT_TRUE(guitest::ShowsThemeImage(Face([&](wxDC& dc) { dc.DrawBitmap(off, at, true); }), at,
                                       "image/output/browse-disable.png"));
  // An empty face is the plain background at the control's place, which must not pass for the
  // disabled image.
  EXPECT_FALSE(guitest::ShowsThemeImage(Face([](wxDC&) {}), at, "image/output/browse-disable.png"));
  // The enabled image at the same place must fail too, so the check tells the two states apart and
  // does not just look for a button.
  EXPECT_FALSE(guitest::ShowsThemeImage(Face([&](wxDC& dc) { dc.DrawBitmap(on, at, true); }), at,
                                        "image/output/browse-disable.png"));
}

class MenuBarChecks : public menubartest::MenuBarTest {};

TEST_F(MenuBarChecks, AMenuTitleInTheWrongStateOrPlaceFails) {
  // The frame is cut to a 250 x 28 strip before the bar is made, so the grab holds little besides
  // the bar.
  frame_->SetSize(250, 28);
  KyMenuBar* bar = MakeBar();
  ShowFrame();
  // Only the second title is put in its active state, so index 1 must pass while -1 (no active
  // title) and 0 must fail.
  bar->GetTitles()[1]->Activate();
  const wxImage shot = guitest::GrabWindow(frame_);
  ASSERT_TRUE(shot.IsOk());
  EXPECT_TRUE(guitest::ShowsMenuBar(shot, *bar, wxPoint(0, 0), {"file", "edit", "help"}, 1));
  EXPECT_FALSE(guitest::ShowsMenuBar(shot, *bar, wxPoint(0, 0), {"file", "edit", "help"}, -1));
  EXPECT_FALSE(guitest::ShowsMenuBar(shot, *bar, wxPoint(0, 0), {"file", "edit", "help"}, 0));
  // The first title drawn 3 px right of its place.
  KyMenuButton* file = bar->GetTitles()[0];
  // Moving the first title 3 px and grabbing again must fail even with the right active index, so
  // the check also tests where each title sits.
  file->Move(file->GetPosition() + wxPoint(3, 0));
  const wxImage moved = guitest::GrabWindow(frame_);
  EXPECT_FALSE(guitest::ShowsMenuBar(moved, *bar, wxPoint(0, 0), {"file", "edit", "help"}, 1));
}

}  // namespace
