// The workspace's image button: its state table driven by mouse events, what
// each state draws over its background, the background colour in place of
// the bitmap, overrides of its handlers, and who deletes its images.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "gui_test_support.h"
#include "mouse_script.h"
#include "test_bitmaps.h"
#include "window/base/vo_bitmap_button.h"

namespace {

using guitest::PixelAt;
using guitest::SolidBitmap;

// Distinct colours per state image and for the background piece, so one pixel tells which was
// drawn.
const wxColour kNormal(200, 40, 40), kCurrent(40, 160, 40), kPressed(40, 40, 200), kDisabled(128, 128, 128),
    kPiece(240, 230, 200);

class BitmapButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_ = new wxFrame(nullptr, wxID_ANY, "bitmap buttons", wxPoint(0, 0), wxSize(200, 120));
    // Records each wxEVT_BUTTON id and checks that the event object is the button itself.
    frame_->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
      clicks_.push_back(e.GetId());
      EXPECT_EQ(e.GetId(), static_cast<wxWindow*>(e.GetEventObject())->GetId());
    });
  }
  void TearDown() override {
    frame_->Destroy();
    guitest::Pump(20);
  }
  // 30 x 30 with a 20 x 20 image at its top-left over a copied piece.
  VoBitmapButton* MakeButton(bool withCurrent = true, bool withDisabled = true) {
    // The normal, pressed and current images are heap copies that the button takes, while the
    // disabled one is lent as the address of disabled_, matching TheLentDisabledImageIsNotDeleted.
    auto* button = new VoBitmapButton(frame_, 2028, wxPoint(40, 30), wxSize(30, 30));
    button->SetBackgroundBitmap(SolidBitmap(30, 30, kPiece));
    button->SetNormalBitmap(new wxBitmap(SolidBitmap(20, 20, kNormal)));
    button->SetPressedBitmap(new wxBitmap(SolidBitmap(20, 20, kPressed)));
    if (withCurrent) button->SetCurrentBitmap(new wxBitmap(SolidBitmap(20, 20, kCurrent)));
    if (withDisabled) {
      disabled_ = SolidBitmap(20, 20, kDisabled);
      button->SetDisabledBitmap(&disabled_);
    }
    return button;
  }
  // The button's part of the frame's picture, once `ready` holds for it.
  wxImage Shot(wxWindow* button, const std::function<bool(const wxImage&)>& ready) {
    // The button's position is relative to the frame, so this rect cuts the button's part out of
    // the frame's picture.
    const wxRect rect(button->GetPosition(), button->GetSize());
    // Grabs again until `ready` holds for the cut-out part, and returns the part itself so later
    // coordinates are relative to the button.
    wxImage shot = guitest::GrabWhen(frame_, [&](const wxImage& image) { return ready(image.GetSubImage(rect)); });
    return shot.GetSubImage(rect);
  }
  // Waits for a single pixel at `at` to have the expected colour.
  wxImage Shot(wxWindow* button, const wxPoint& at, const wxColour& expected) {
    return Shot(button, [&](const wxImage& image) { return PixelAt(image, at.x, at.y) == expected; });
  }

  wxFrame* frame_ = nullptr;
  wxBitmap disabled_;
  std::vector<int> clicks_;
};

// One row: the mouse script, the GetState() value it must leave, the number of wxEVT_BUTTON
// events, and the colour at (10,10).
struct StateRow {
  const char* script;
  int state;
  int clicks;
  wxColour image;  // at the image's middle; the piece shows beside it
};

TEST_F(BitmapButtonTest, StateTable) {
  const StateRow rows[] = {
      {"", 0, 0, kNormal},
      {"enter", 1, 0, kCurrent},
      {"enter leave", 4, 0, kNormal},
      {"enter down", 2, 0, kPressed},
      {"enter down up", 3, 1, kNormal},
      // No capture: out and back in, the release finds state 1.
      {"enter down leave enter up", 1, 0, kCurrent},
      {"enter down leave", 4, 0, kNormal},
      // The second press of a double click presses again: two clicks.
      {"enter down up dclick up", 3, 2, kNormal},
      {"enter dclick", 2, 0, kPressed},
      {"enter up", 1, 0, kCurrent},
      {"disable", 6, 0, kDisabled},
      {"enter disable leave", 6, 0, kDisabled},
      {"disable enable", 0, 0, kNormal},
      {"enter down up disable enable enter", 1, 1, kCurrent},
  };
  frame_->Show();
  // Each row gets a fresh button, destroyed at the row's end, so no state carries over between
  // rows.
  for (const StateRow& row : rows) {
    clicks_.clear();
    VoBitmapButton* button = MakeButton();
    guitest::PlayMouse(button, row.script);
    EXPECT_EQ(row.state, button->GetState()) << row.script;
    // Expects row.clicks copies of the id 2028, e.g. two for the double-click row.
    EXPECT_EQ(std::vector<int>(row.clicks, 2028), clicks_) << row.script;
    // (10,10) lies inside the 20 x 20 image and (25,25) outside it on the piece.
    wxImage shot = Shot(button, [&](const wxImage& image) {
      return PixelAt(image, 10, 10) == row.image && PixelAt(image, 25, 25) == kPiece;
    });
    EXPECT_EQ(row.image, PixelAt(shot, 10, 10)) << row.script;
    EXPECT_EQ(kPiece, PixelAt(shot, 25, 25)) << row.script;
    button->Destroy();
  }
  // No assertion may fire across all the rows.
  EXPECT_EQ(std::vector<std::string>{}, guitest::AssertMessages());
}

TEST_F(BitmapButtonTest, HoverWithoutACurrentImageOutlinesTheButtonInRed) {
  frame_->Show();
  // With no current image, hovering draws a red outline instead of an image.
  VoBitmapButton* button = MakeButton(false, false);
  guitest::PlayMouse(button, "enter");
  // The outline may be smoothed a little at its corners.
  auto reddish = [](const wxImage& image, int x, int y) { return image.GetRed(x, y) > 220 && image.GetGreen(x, y) < 40; };
  wxImage shot = Shot(button, [&](const wxImage& image) { return reddish(image, 15, 29); });
  auto red = [&](int x, int y) { return reddish(shot, x, y); };
  for (wxPoint at : {wxPoint(0, 0), wxPoint(15, 0), wxPoint(0, 15), wxPoint(29, 15), wxPoint(15, 29)})
    EXPECT_TRUE(red(at.x, at.y)) << at.x << "," << at.y;
  // (1,15) sits just inside the left edge and is not red, so the outline there is one pixel wide.
  EXPECT_FALSE(red(1, 15));
  // No image: the piece shows inside the outline.
  EXPECT_EQ(kPiece, PixelAt(shot, 10, 10));
  // Without a disabled image the normal one shows.
  guitest::PlayMouse(button, "disable");
  // With no disabled image the button falls back to the normal image, which shows at (10,10).
  EXPECT_EQ(kNormal, PixelAt(Shot(button, wxPoint(10, 10), kNormal), 10, 10));
}

TEST_F(BitmapButtonTest, ABackgroundColourReplacesTheBitmapUntilTheBitmapIsSetAgain) {
  frame_->Show();
  VoBitmapButton* button = MakeButton();
  const wxColour blue(10, 20, 200);
  EXPECT_TRUE(button->SetBackgroundColour(blue));
  // SetBackgroundColour() returns true and the colour fills the area the piece filled before.
  EXPECT_EQ(blue, PixelAt(Shot(button, wxPoint(25, 25), blue), 25, 25));
  button->SetBackgroundBitmap(SolidBitmap(30, 30, kPiece));
  // Setting the bitmap again brings the piece back, and Refresh() makes the button repaint it.
  button->Refresh();
  EXPECT_EQ(kPiece, PixelAt(Shot(button, wxPoint(25, 25), kPiece), 25, 25));
}

TEST_F(BitmapButtonTest, MeasuresItsOwnSizeAndIsAControl) {
  VoBitmapButton* button = MakeButton();
  // The best size matches the size given, 30 x 30.
  EXPECT_EQ(wxSize(30, 30), button->GetBestSize());
  EXPECT_EQ("control", button->GetName());
  // Disable() returns true because the enabled state actually changed.
  EXPECT_TRUE(button->Disable());
  EXPECT_FALSE(button->IsThisEnabled());
}

// A derived button receives the events through its overrides.
class CountingButton : public VoBitmapButton {
 public:
  using VoBitmapButton::VoBitmapButton;
  // Calls the base handler so the state still changes to pressed.
  void OnLeftDown(wxMouseEvent& event) override {
    ++downs;
    VoBitmapButton::OnLeftDown(event);
  }
  // This OnEnter does not call the base, yet "enter down" still ends in STATE_PRESSED because the
  // base OnLeftDown presses the button.
  void OnEnter(wxMouseEvent&) override { ++enters; }
  int downs = 0, enters = 0;
};

TEST_F(BitmapButtonTest, OverriddenHandlersReceiveTheEvents) {
  auto* button = new CountingButton(frame_, wxID_ANY, wxPoint(0, 0), wxSize(30, 30));
  button->SetNormalBitmap(new wxBitmap(SolidBitmap(20, 20, kNormal)));
  guitest::PlayMouse(button, "enter down");
  EXPECT_EQ(1, button->downs);
  EXPECT_EQ(1, button->enters);
  EXPECT_EQ(VoBitmapButton::STATE_PRESSED, button->GetState());
}

TEST_F(BitmapButtonTest, TheLentDisabledImageIsNotDeleted) {
  int deleted = 0;
  auto* normal = new guitest::CountedBitmap(SolidBitmap(20, 20, kNormal), &deleted);
  auto* pressed = new guitest::CountedBitmap(SolidBitmap(20, 20, kPressed), &deleted);
  auto* button = new VoBitmapButton(frame_, wxID_ANY, wxPoint(0, 0), wxSize(30, 30));
  button->SetNormalBitmap(normal);
  button->SetPressedBitmap(pressed);
  // Most users lend the normal image as the disabled one.
  button->SetDisabledBitmap(normal);
  delete button;
  // The normal and pressed bitmaps are deleted once each; normal is also lent as the disabled
  // image, so a count of 2 shows it was not deleted a second time.
  EXPECT_EQ(2, deleted);

  deleted = 0;
  guitest::CountedBitmap lent(SolidBitmap(20, 20, kDisabled), &deleted);
  button = new VoBitmapButton(frame_, wxID_ANY, wxPoint(0, 0), wxSize(30, 30));
  button->SetDisabledBitmap(&lent);
  delete button;
  // A lent stack bitmap is never deleted by the button.
  EXPECT_EQ(0, deleted);
}

TEST_F(BitmapButtonTest, MissingNormalImageIsReportedAndNothingIsDrawn) {
  frame_->Show();
  auto* button = new VoBitmapButton(frame_, wxID_ANY, wxPoint(40, 30), wxSize(30, 30));
  button->SetBackgroundBitmap(SolidBitmap(30, 30, kPiece));
  // With no normal image only the piece is painted, so the grab waits for the piece colour at
  // (10,10).
  wxImage shot = Shot(button, wxPoint(10, 10), kPiece);
  EXPECT_EQ(kPiece, PixelAt(shot, 10, 10));
  ASSERT_FALSE(guitest::AssertMessages().empty());
  // The first message collected is the one raised by OnPaint().
  EXPECT_EQ("VoBitmapButton::OnPaint():normal != NULL failed", guitest::AssertMessages().front());
}

}  // namespace
