// The round dialogs: their title and close button, their shapes as the X
// server holds them, the drag by the top strip only, the close button ending
// a modal loop with 101 or destroying a modeless dialog, the reports of a
// missing background, and a picture of a round dialog.
#include <functional>
#include <memory>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/settings.h>
#include <wx/weakref.h>

#include "core/image_util.h"
#include "gui_test_support.h"
#include "mouse_script.h"
#include "staged_theme.h"
#include "test_bitmaps.h"
#include "window/base/control_shape.h"
#include "window/base/ky_round_dialog.h"
#include "window/base/ky_static_label.h"
#include "window/base/round_rect_region.h"
#include "window/base/tu_round_dialog.h"

namespace {

// Each call makes a new heap bitmap from a theme picture; the dialog constructors below are handed
// these pointers.
wxBitmap* Theme(const char* name) { return ImageUtil::CreateThemeBitmap(name, wxBITMAP_TYPE_PNG); }

using Maker = std::function<RoundDialog*(wxBitmap* background, const wxPoint& closePos)>;

// Both makers use the same layout, title at (10, 5) and close button placed by closePos, so each
// test runs unchanged on either class; only the class and the id differ.
RoundDialog* MakeTu(wxBitmap* background, const wxPoint& closePos) {
  return new TuRoundDialog(background, Theme("image/base/close-normal.png"), Theme("image/base/close-current.png"),
                           Theme("image/base/close-pressed.png"), nullptr, 301, "About", wxPoint(200, 150), 0, 0, 25,
                           10, 1, wxPoint(10, 5), closePos);
}

RoundDialog* MakeKy(wxBitmap* background, const wxPoint& closePos) {
  return new KyRoundDialog(background, Theme("image/base/close-normal.png"), Theme("image/base/close-current.png"),
                           Theme("image/base/close-pressed.png"), nullptr, 302, "About", wxPoint(200, 150), 0, 0, 25,
                           10, 1, wxPoint(10, 5), closePos);
}

// The name is the parameter's label, the wx class name looked up by FindClass and the prefix of
// the class's failed-check reports.
struct Kind {
  const char* name;
  Maker make;
};

void PrintTo(const Kind& k, std::ostream* os) { *os << k.name; }

class RoundDialogTest : public ::testing::TestWithParam<Kind> {
 protected:
  guitest::StagedTheme theme_;
  void TearDown() override {
    // dialog_ is a weak reference, so a dialog that a test already destroyed through its close
    // button is null here and not destroyed a second time.
    if (dialog_) dialog_->Destroy();
    guitest::Pump(30);
  }
  // Keeps the dialog in dialog_ so TearDown can destroy it whatever the test did.
  RoundDialog* Make(const wxPoint& closePos = wxPoint(10, 2)) {
    dialog_ = GetParam().make(Theme("image/base/background.png"), closePos);
    return dialog_;
  }
  void Show() {
    dialog_->Show();
    // Show returns before the window is on screen; waiting for IsShownOnScreen keeps the input
    // that follows from going to a window not yet mapped.
    ASSERT_TRUE(guitest::RunUntil([&] { return dialog_->IsShownOnScreen(); }));
    guitest::Pump(50);
  }
  wxWeakRef<RoundDialog> dialog_;
};

TEST_P(RoundDialogTest, HasItsTitleAndCloseButton) {
  RoundDialog* dialog = Make();
  ASSERT_NE(nullptr, dialog->GetHandle());
  EXPECT_EQ("dialog", dialog->GetName());
  // The dialog takes the background picture's size, 420 x 280, as the shape test below confirms.
  EXPECT_EQ(wxSize(420, 280), dialog->GetSize());
  EXPECT_TRUE(dialog->HasFlag(wxFRAME_SHAPED));
  // The two children are the title label and the close button.
  EXPECT_EQ(2u, dialog->GetChildren().size());
  KyTitleLabel* title = dialog->GetTitleLabel();
  ASSERT_NE(nullptr, title);
  EXPECT_EQ("About", title->GetText());
  EXPECT_EQ(wxPoint(10, 5), title->GetPosition());
  EXPECT_EQ(wxColour(255, 255, 255), title->GetTextColour());
  EXPECT_EQ(wxFONTWEIGHT_BOLD, title->GetTextFont().GetWeight());
  EXPECT_EQ(dialog, title->GetTopWindow());
  KyButton* close = dialog->GetCloseButton();
  ASSERT_NE(nullptr, close);
  EXPECT_EQ(101, close->GetId());
  // The close button sits closePos.x from the right edge: 420 - 10 - 18 = 392, 18 being the close
  // image's width.
  EXPECT_EQ(wxPoint(420 - 10 - 18, 2), close->GetPosition());
  EXPECT_TRUE(guitest::AssertMessages().empty());

  // Each class must be registered with wx's class info as a kind of wxDialog that can be created
  // with no arguments.
  wxClassInfo* info = wxClassInfo::FindClass(GetParam().name);
  ASSERT_NE(nullptr, info);
  EXPECT_TRUE(info->IsKindOf(wxCLASSINFO(wxDialog)));
  EXPECT_TRUE(dialog->IsKindOf(info));
  std::unique_ptr<wxObject> made(info->CreateObject());
  EXPECT_NE(nullptr, made);
}

TEST_P(RoundDialogTest, CloseButtonKeepsItsGapToTheRightEdgeWhateverItsWidth) {
  RoundDialog* dialog = Make(wxPoint(12, 5));
  EXPECT_EQ(wxPoint(420 - 12 - 18, 5), dialog->GetCloseButton()->GetPosition());
  // A wider button: the about box's OK image as the close image.
  TuRoundDialog wide(Theme("image/base/background.png"), Theme("image/about/ok-normal.png"), nullptr, nullptr,
                     nullptr, wxID_ANY, "About", wxDefaultPosition, 0, 0, 25, 10, 1, wxPoint(10, 5), wxPoint(12, 5));
  // With the 70 px wide OK image as the close image the 12 px gap still holds: 420 - 12 - 70 =
  // 338.
  EXPECT_EQ(wxPoint(420 - 12 - 70, 5), wide.GetCloseButton()->GetPosition());
}

struct DragCase {
  int pressY;
  bool drags;
};

TEST_P(RoundDialogTest, DragsByTheTopStripOnly) {
  RoundDialog* dialog = Make();
  Show();
  // 25 is the last row of the drag strip and 26 the first row below it; 0 is the top edge and 200
  // lies in the body.
  for (DragCase c : {DragCase{25, true}, DragCase{26, false}, DragCase{0, true}, DragCase{200, false}}) {
    const wxPoint start = dialog->GetScreenPosition();
    const wxPoint press(150, c.pressY);
    // The press is kept in screen coordinates because once the dialog moves, the same client point
    // lies elsewhere on screen; the motion target is worked out from it so the pointer moves by
    // (31, -17) on screen.
    const wxPoint pressScreen = dialog->ClientToScreen(press);
    guitest::SendMouse(dialog, wxEVT_LEFT_DOWN, press, true);
    EXPECT_EQ(c.drags, dialog->HasCapture()) << "press at y " << c.pressY;
    const wxPoint step(31, -17);
    guitest::SendMouse(dialog, wxEVT_MOTION, dialog->ScreenToClient(pressScreen + step), true);
    const wxPoint expected = c.drags ? start + step : start;
    // The move is carried out by the window manager later, so the new place is awaited and then
    // checked again after a pump to see it stays.
    EXPECT_TRUE(guitest::RunUntil([&] { return dialog->GetScreenPosition() == expected; }, 30000))
        << "press at y " << c.pressY;
    guitest::Pump(30);
    EXPECT_EQ(expected, dialog->GetScreenPosition()) << "press at y " << c.pressY;
    // The release must leave no capture whether or not the press started a drag.
    guitest::SendMouse(dialog, wxEVT_LEFT_UP, press, false);
    EXPECT_FALSE(dialog->HasCapture());
  }
  EXPECT_TRUE(guitest::AssertMessages().empty());
}

TEST_P(RoundDialogTest, ModalCloseEndsTheLoopWith101AndKeepsTheDialog) {
  RoundDialog* dialog = Make();
  guitest::InputScript script;
  // ShowModal does not return until the loop ends, so the script acts from inside that loop once
  // the dialog is modal and on screen, playing enter, press and release on the close button.
  script.Then([&] { return dialog->IsModal() && dialog->IsShownOnScreen(); },
              [&] { guitest::PlayMouse(dialog->GetCloseButton(), "enter down up"); });
  EXPECT_EQ(101, dialog->ShowModal());
  EXPECT_TRUE(script.Done());
  // Idle processing runs any deferred deletion; dialog_ still set afterwards shows the close ended
  // the loop with 101 without destroying the dialog.
  wxTheApp->ProcessIdle();
  ASSERT_TRUE(dialog_);
  EXPECT_FALSE(dialog->IsBeingDeleted());
}

TEST_P(RoundDialogTest, ModelessCloseDestroysTheDialog) {
  RoundDialog* dialog = Make();
  Show();
  guitest::PlayMouse(dialog->GetCloseButton(), "enter down up");
  // Top-level windows go at idle time.
  EXPECT_TRUE(guitest::RunUntil([&] {
    wxTheApp->ProcessIdle();
    return !dialog_;
  }));
}

TEST_P(RoundDialogTest, MissingBackgroundIsReportedAndNothingIsCreated) {
  const std::string word = GetParam().name;
  for (bool empty : {false, true}) {
    guitest::ClearAsserts();
    // Null comes first, then an empty bitmap; since no window is created the object is deleted
    // directly by the unique_ptr.
    std::unique_ptr<RoundDialog> dialog(GetParam().make(empty ? new wxBitmap : nullptr, wxPoint(10, 2)));
    EXPECT_EQ(std::vector<std::string>{word + (empty ? "::Create():background->IsOk() failed"
                                                     : "::Create():background != NULL failed")},
              guitest::AssertMessages());
    EXPECT_EQ(nullptr, dialog->GetHandle());
    EXPECT_EQ(nullptr, dialog->GetCloseButton());
    EXPECT_TRUE(dialog->GetChildren().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, RoundDialogTest,
                         ::testing::Values(Kind{"TuRoundDialog", MakeTu}, Kind{"KyRoundDialog", MakeKy}),
                         [](const ::testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });

// Joins the rectangles reported for a window's shape into one region.
wxRegion Union(const std::vector<wxRect>& rects) {
  wxRegion region;
  for (const wxRect& r : rects) region.Union(r);
  return region;
}

class RoundDialogShape : public ::testing::Test {
 protected:
  guitest::StagedTheme theme_;
  void TearDown() override {
    guitest::Pump(30);
  }
  static wxRegion ShapeOnServer(wxWindow* dialog) {
    dialog->Show();
    // A shaped window is reported as several rectangles, so the wait ends once more than one is
    // seen and the shape is in place.
    EXPECT_TRUE(guitest::RunUntil([&] { return guitest::WindowShape(dialog).size() > 1; }));
    return Union(guitest::WindowShape(dialog));
  }
};

TEST_F(RoundDialogShape, TuRoundDialogIsCutToItsBackground) {
  std::unique_ptr<RoundDialog> dialog(MakeTu(Theme("image/base/background.png"), wxPoint(10, 2)));
  wxRegion shape = ShapeOnServer(dialog.get());
  EXPECT_EQ(wxRect(0, 0, 420, 280), shape.GetBox());
  for (wxPoint corner : {wxPoint(0, 0), wxPoint(419, 0), wxPoint(0, 279), wxPoint(419, 279)})
    EXPECT_EQ(wxOutRegion, shape.Contains(corner)) << corner.x << "," << corner.y;
  // Xor of two equal regions is empty, so an empty difference means the server's shape matches the
  // background's mask pixel for pixel.
  wxRegion difference = shape;
  difference.Xor(MakeMaskRegion(*dialog->GetBackground()));
  EXPECT_TRUE(difference.IsEmpty());
}

TEST_F(RoundDialogShape, KyRoundDialogIsARoundedRectangleInsideItsBorder) {
  // A solid bitmap has no transparent pixels, so the shape can come only from the rounded
  // rectangle.
  std::unique_ptr<RoundDialog> dialog(MakeKy(new wxBitmap(guitest::SolidBitmap(300, 200, wxColour(30, 50, 80))),
                                             wxPoint(10, 2)));
  wxRegion shape = ShapeOnServer(dialog.get());
  // The shape is inset 1 px on every side: 300 - 2 = 298 wide and 200 - 2 = 198 high, starting at
  // (1, 1).
  EXPECT_EQ(wxRect(1, 1, 298, 198), shape.GetBox());
  for (wxPoint corner : {wxPoint(1, 1), wxPoint(298, 1), wxPoint(1, 198), wxPoint(298, 198)})
    EXPECT_EQ(wxOutRegion, shape.Contains(corner)) << corner.x << "," << corner.y;
  wxRegion difference = shape;
  difference.Xor(MakeRoundRectRegion(1, 1, 299, 199, 10, 10));
  EXPECT_TRUE(difference.IsEmpty());
}

TEST_F(RoundDialogShape, PictureOfARoundDialog) {
  std::unique_ptr<RoundDialog> dialog(MakeTu(Theme("image/base/background.png"), wxPoint(12, 4)));
  auto* caption = new KyStaticLabel(dialog->GetBackground(), "Osprey PDF Converter 3.2", dialog.get(), wxID_ANY,
                                    wxPoint(0, 110), dialog->GetTitleLabel()->GetTextFont().Scaled(1.3f),
                                    wxColour(31, 42, 55));
  // Centres each label across the 420 px dialog once its size is known, (420 - width) / 2.
  caption->Move((420 - caption->GetSize().x) / 2, 110);
  auto* notice = new KyStaticLabel(dialog->GetBackground(), "Copyright (C) Tandrel Software. All rights reserved.",
                                   dialog.get(), wxID_ANY, wxPoint(0, 150),
                                   wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT), wxColour(94, 110, 128));
  notice->Move((420 - notice->GetSize().x) / 2, 150);
  auto* ok = new KyButton(dialog->GetBackground(), Theme("image/about/ok-normal.png"), Theme("image/about/ok-current.png"),
                          Theme("image/about/ok-pressed.png"), dialog.get(), 311, wxPoint((420 - 70) / 2, 220));
  (void)ok;
  wxRegion shape = ShapeOnServer(dialog.get());
  guitest::Pump(100);
  wxImage shot = guitest::GrabWindow(dialog.get());
  ASSERT_TRUE(shot.IsOk());
  // As on a desktop: what lies outside the shape is the desktop's.
  for (int y = 0; y < shot.GetHeight(); ++y)
    for (int x = 0; x < shot.GetWidth(); ++x)
      if (shape.Contains(x, y) == wxOutRegion) shot.SetRGB(x, y, 0xE8, 0xED, 0xF3);
  ASSERT_TRUE(shot.SaveFile(wxString::FromUTF8(guitest::PictureDir()) + "/round_dialog.png", wxBITMAP_TYPE_PNG));
  EXPECT_TRUE(guitest::AssertMessages().empty());
}

}  // namespace
