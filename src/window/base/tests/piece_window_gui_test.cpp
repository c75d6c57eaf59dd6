// The skinned panels and the shared rules of the toolkit: ownership of the
// background, precondition reports, the parent-background erase, control
// regions, and a picture of a panel with two children cut from the screen.
#include <cctype>
#include <memory>

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include "core/image_util.h"
#include "gui_test_support.h"
#include "staged_theme.h"
#include "window/base/control_shape.h"
#include "window/base/ky_piece_window.h"
#include "window/base/parent_background.h"
#include "window/base/tu_piece_window.h"

namespace {

// Counts CountedBitmap destructions; SetUp sets it back to zero so each test counts only its own
// deletions.
int theDeletedBitmaps = 0;
// The override on the destructor shows wxBitmap's destructor is virtual, so deleting one of these
// through a wxBitmap pointer still counts.
struct CountedBitmap : wxBitmap {
  CountedBitmap(int w, int h) : wxBitmap(w, h) {}
  CountedBitmap() {}
  ~CountedBitmap() override { ++theDeletedBitmaps; }
};

// Fills a w x h image with one colour and makes it a bitmap, so a test can predict every pixel.
wxBitmap Solid(int w, int h, const wxColour& colour) {
  wxImage image(w, h);
  image.SetRGB(wxRect(0, 0, w, h), colour.Red(), colour.Green(), colour.Blue());
  return wxBitmap(image);
}

class PieceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets its own frame, 800 x 620 at the origin, as the parent of the windows under
    // test.
    frame_ = new wxFrame(nullptr, wxID_ANY, "pieces", wxPoint(0, 0), wxSize(800, 620));
    theDeletedBitmaps = 0;
  }
  void TearDown() override {
    // Destroy leaves the deletion of a top-level window to idle time, so the pump gives the loop
    // time to delete the frame and its children before the next test.
    frame_->Destroy();
    guitest::Pump(20);
  }
  guitest::StagedTheme theme_;
  wxFrame* frame_ = nullptr;
};

TEST_F(PieceTest, BackgroundSetBeforeCreateIsOwnedOnce) {
  auto* bitmap = new CountedBitmap(10, 10);
  auto* panel = new TuPieceWindow;
  // The same bitmap is given twice, first by SetBackground and then to Create; a count of exactly
  // one after delete shows the panel deletes it once and not once per handover.
  panel->SetBackground(bitmap);
  ASSERT_TRUE(panel->Create(frame_, bitmap));
  EXPECT_EQ(bitmap, panel->GetBackground());
  EXPECT_EQ("panel", panel->GetName());
  delete panel;
  EXPECT_EQ(1, theDeletedBitmaps);
}

TEST_F(PieceTest, NewBackgroundReplacesTheOldOne) {
  // Setting a new background deletes the old 4 x 4 one at once (count 1), and deleting the panel
  // then deletes the 5 x 5 one (count 2).
  auto* panel = new TuPieceWindow(frame_, new CountedBitmap(4, 4));
  panel->SetBackground(new CountedBitmap(5, 5));
  EXPECT_EQ(1, theDeletedBitmaps);
  EXPECT_EQ(5, panel->GetBackground()->GetWidth());
  delete panel;
  EXPECT_EQ(2, theDeletedBitmaps);
}

TEST_F(PieceTest, KyPanelReportsAMissingBackgroundAndGoesOn) {
  // With a null background Create still returns true, reports the failed check under the class's
  // own name, and leaves the window at 0 x 0.
  auto* none = new KYPieceWindow(nullptr);
  EXPECT_TRUE(none->Create(frame_));
  EXPECT_EQ(std::vector<std::string>{"kyPieceWindow::Create():background != NULL failed"},
            guitest::AssertMessages());
  EXPECT_EQ(wxSize(0, 0), none->GetSize());
  // Reports are cleared between the parts so each expectation sees only the report its own Create
  // made.
  guitest::ClearAsserts();

  // An empty wxBitmap is not null but is not OK either, so it passes the null check and trips the
  // second one.
  auto* empty = new KYPieceWindow(new wxBitmap);
  EXPECT_TRUE(empty->Create(frame_));
  EXPECT_EQ(std::vector<std::string>{"kyPieceWindow::Create():background->IsOk() failed"},
            guitest::AssertMessages());
  EXPECT_EQ(wxSize(0, 0), empty->GetSize());
  guitest::ClearAsserts();

  // A valid 30 x 20 bitmap gives the panel that size and no report.
  auto* sized = new KYPieceWindow(new wxBitmap(Solid(30, 20, *wxRED)));
  EXPECT_TRUE(sized->Create(frame_, wxID_ANY, wxPoint(5, 5)));
  EXPECT_TRUE(guitest::AssertMessages().empty());
  EXPECT_EQ(wxSize(30, 20), sized->GetSize());
  EXPECT_EQ("panel", sized->GetName());
}

// The erase of a child on a parent with a background of 40 x 30: left half
// red, right half blue.
struct EraseCase {
  const char* what;
  wxRect child;
  bool withImage;
  std::vector<std::string> reports;
  // For a 16 x 10 child at (30, 25) on the 40 x 30 background this is 40 - 30 = 10 wide and 30 -
  // 25 = 5 high.
  int drawnWidth, drawnHeight;  // of the piece drawn from the top-left corner
};

// Lets gtest print a case by its label in failure messages.
void PrintTo(const EraseCase& c, std::ostream* os) { *os << c.what; }

class ParentPiece : public PieceTest, public ::testing::WithParamInterface<EraseCase> {};

TEST_P(ParentPiece, DrawsThePartThatExists) {
  const EraseCase& c = GetParam();
  wxImage image(40, 30);
  image.SetRGB(wxRect(0, 0, 20, 30), 255, 0, 0);
  image.SetRGB(wxRect(20, 0, 20, 30), 0, 0, 255);
  // A default wxBitmap is not OK, which is what the parent-without-image case needs.
  wxBitmap background = c.withImage ? wxBitmap(image) : wxBitmap();
  auto* parent = new wxWindow(frame_, wxID_ANY, wxPoint(0, 0), wxSize(200, 200));
  auto* child = new wxWindow(parent, wxID_ANY, c.child.GetPosition(), c.child.GetSize());

  // The target starts green, so any pixel the erase leaves alone stays green and marks where
  // nothing was drawn.
  wxBitmap target(Solid(c.child.width, c.child.height, *wxGREEN));
  {
    wxMemoryDC dc(target);
    wxEraseEvent event(child->GetId(), &dc);
    // Draws the piece of the parent's background under the child into the erase event's DC; the
    // last argument is the name failed checks are reported under, which kBadX and kBadY repeat.
    DrawParentBackgroundPiece(child, event, &background, "kyStaticLabel::OnEraseBackground");
  }
  EXPECT_EQ(c.reports, guitest::AssertMessages()) << c.what;
  wxImage drawn = target.ConvertToImage();
  for (int y = 0; y < c.child.height; ++y)
    for (int x = 0; x < c.child.width; ++x) {
      bool inside = x < c.drawnWidth && y < c.drawnHeight;
      // Inside the drawn part the colour follows the pixel's x in the parent: for the inside case
      // child x 15 plus pixel 4 is 19, red, and pixel 5 gives 20, blue.
      wxColour expected = !inside ? *wxGREEN : (c.child.x + x < 20 ? *wxRED : *wxBLUE);
      ASSERT_EQ(expected, wxColour(drawn.GetRed(x, y), drawn.GetGreen(x, y), drawn.GetBlue(x, y)))
          << c.what << " at " << x << "," << y;
    }
}

// A child starting at or past the background's width or height trips these; with no image both are
// reported, as the last case expects.
const char kBadX[] = "kyStaticLabel::OnEraseBackground():(rect.x < width) && (rect.x >= 0) failed";
const char kBadY[] = "kyStaticLabel::OnEraseBackground():(rect.y < height) && (rect.y >= 0) failed";

INSTANTIATE_TEST_SUITE_P(
    Cases, ParentPiece,
    ::testing::Values(EraseCase{"inside", wxRect(15, 5, 10, 8), true, {}, 10, 8},
                      EraseCase{"overhangs right and bottom", wxRect(30, 25, 16, 10), true, {}, 10, 5},
                      EraseCase{"right of the background", wxRect(45, 5, 10, 8), true, {kBadX}, 0, 0},
                      EraseCase{"below the background", wxRect(5, 31, 10, 8), true, {kBadY}, 0, 0},
                      EraseCase{"parent without image", wxRect(5, 5, 10, 8), false, {kBadX, kBadY}, 0, 0}),
    [](const ::testing::TestParamInfo<EraseCase>& info) {
      // gtest test names may hold only letters, digits and underscores, so the label's spaces and
      // other signs are dropped.
      std::string name;
      for (const char* p = info.param.what; *p; ++p)
        if (isalnum(static_cast<unsigned char>(*p))) name += *p;
      return name;
    });

TEST_F(PieceTest, ClicksOutsideTheShapeGoToTheParent) {
  auto* parent = new wxWindow(frame_, wxID_ANY, wxPoint(0, 0), wxSize(100, 100));
  wxBitmap shape = ImageUtil::LoadThemeBitmap("image/base/radio-checked.png", wxBITMAP_TYPE_PNG);
  ASSERT_TRUE(shape.IsOk());
  auto* control = new KYPieceWindow(new wxBitmap(shape));
  ASSERT_TRUE(control->Create(parent, wxID_ANY, wxPoint(20, 30)));
  // The control is cut to the opaque part of the radio image: its corner (0, 0) falls outside the
  // region and (6, 6) inside.
  control->DoSetShape(shape);
  EXPECT_EQ(wxOutRegion, GetControlRegion(control).Contains(0, 0));
  EXPECT_EQ(wxInRegion, GetControlRegion(control).Contains(6, 6));

  std::vector<wxPoint> parentClicks, controlClicks;
  parent->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent& e) { parentClicks.push_back(e.GetPosition()); });
  control->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent& e) { controlClicks.push_back(e.GetPosition()); });
  frame_->Show();
  guitest::Pump(50);
  // Both presses go straight to the control; the one outside the shape must reach the parent moved
  // by the control's position, (0, 0) + (20, 30) = (20, 30), while (6, 6) stays with the control.
  for (wxPoint at : {wxPoint(0, 0), wxPoint(6, 6)}) {
    wxMouseEvent click(wxEVT_LEFT_DOWN);
    click.SetEventObject(control);
    click.m_x = at.x;
    click.m_y = at.y;
    control->GetEventHandler()->ProcessEvent(click);
  }
  EXPECT_EQ(std::vector<wxPoint>{wxPoint(20, 30)}, parentClicks);
  EXPECT_EQ(std::vector<wxPoint>{wxPoint(6, 6)}, controlClicks);
}

// A child that borrows its parent's background, with the start button over it.
class StartButtonLook : public wxWindow {
 public:
  StartButtonLook(wxWindow* parent, const wxRect& rect, const wxBitmap* parentBackground)
      : wxWindow(parent, wxID_ANY, rect.GetPosition(), rect.GetSize(), wxBORDER_NONE, "control"),
        parentBackground_(parentBackground),
        face_(ImageUtil::LoadThemeBitmap("image/start/start-normal.png", wxBITMAP_TYPE_PNG)) {
    // The erase style keeps erase events coming, so the bound handler paints the parent's piece
    // before the paint handler draws the face over it.
    SetBackgroundStyle(wxBG_STYLE_ERASE);
    Bind(wxEVT_ERASE_BACKGROUND, [this](wxEraseEvent& e) {
      DrawParentBackgroundPiece(this, e, parentBackground_, "StartButtonLook::OnErase");
    });
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
      wxPaintDC dc(this);
      // If the theme image failed to load, only the borrowed background shows.
      if (face_.IsOk()) dc.DrawBitmap(face_, 0, 0, true);
    });
  }

 private:
  const wxBitmap* parentBackground_;
  wxBitmap face_;
};

TEST_F(PieceTest, PictureOfAPanelWithTwoChildrenCutFromTheScreen) {
  // The returned bitmap is handed to the panel below, which keeps it as its background; null means
  // the theme picture could not be loaded.
  wxBitmap* screen = ImageUtil::CreateThemeBitmap("image/screen1.png", wxBITMAP_TYPE_PNG);
  ASSERT_NE(nullptr, screen);
  // The frame's default erase shows through the window's transparent corners.
  frame_->SetBackgroundColour(wxColour(255, 0, 255));
  auto* panel = new TuPieceWindow(frame_, screen, wxID_ANY, wxPoint(0, 0), screen->GetSize());
  const wxRect list(10, 94, 480, 284);
  // The list panel gets its own sub-bitmap cut from the same rectangle of the screen picture, so
  // it should show exactly the pixels the whole picture has there.
  auto* fileList = new TuPieceWindow(panel, ImageUtil::CreateSubBitmap(*screen, list.x, list.y, list.width, list.height),
                                     wxID_ANY, list.GetPosition(), list.GetSize());
  const wxRect start(646, 460, 93, 90);
  // The start button is given the panel's background pointer, so it erases with the same bitmap
  // the panel draws.
  auto* startButton = new StartButtonLook(panel, start, panel->GetBackground());
  frame_->Show();
  guitest::Pump(100);

  wxImage shot = guitest::GrabWindow(frame_);
  ASSERT_TRUE(shot.IsOk());
  // The shot is written into the picture directory so it can be looked at; the assert fails the
  // test if the file cannot be written.
  ASSERT_TRUE(shot.SaveFile(wxString::FromUTF8(guitest::PictureDir()) + "/piece_window.png", wxBITMAP_TYPE_PNG));
  EXPECT_TRUE(guitest::AssertMessages().empty());
  // The children show the screen's own pixels where they sit.
  wxImage expected = screen->ConvertToImage();
  // One point inside the list, one inside the start button's rectangle and one on the bare panel
  // must each show the screen picture's own red and blue.
  for (wxPoint at : {wxPoint(list.x + 5, list.y + 50), wxPoint(start.x + 1, start.y + 45), wxPoint(600, 300)}) {
    EXPECT_EQ(expected.GetRed(at.x, at.y), shot.GetRed(at.x, at.y)) << at.x << "," << at.y;
    EXPECT_EQ(expected.GetBlue(at.x, at.y), shot.GetBlue(at.x, at.y)) << at.x << "," << at.y;
  }
  (void)fileList;
  (void)startButton;
}

}  // namespace
