// The caption bar: where its title and buttons go, the icon scaled to
// 16 x 16, the close button queuing a close to the top window, the minimize
// button iconizing it, dragging the top window (also off the bar), and a
// picture.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/settings.h>

#include "core/image_util.h"
#include "core/product_identity.h"
#include "core/tests/theme_fixture.h"
#include "core/window_ids.h"
#include "gui_test_support.h"
#include "mouse_script.h"
#include "picture_checks.h"
#include "staged_theme.h"
#include "test_bitmaps.h"
#include "window/base/iconize_seam.h"
#include "window/base/ky_title_label.h"
#include "window/base/vo_bitmap_button.h"
#include "window/toplevel/title_window.h"

namespace {

// Each call gives a new heap bitmap cut from the top-left width by height corner of the theme's
// screen1 picture, so every bar is created with its own piece.
wxBitmap* CaptionPiece(int width, int height) {
  wxBitmap screen = ImageUtil::LoadThemeBitmap("image/screen1.png", wxBITMAP_TYPE_PNG);
  return new wxBitmap(ImageUtil::CopySubBitmap(screen, 0, 0, width, height));
}

// Each test gets a borderless 756 by 32 frame as the application's top window, a panel standing in
// for the background the bar sits on, and two recorders: closes reaching the frame and windows the
// bar asks to iconize.
class TitleWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The stand-in for the main frame, which is the application's top window.
    frame_ = new wxFrame(nullptr, ID_MAIN_FRAME, "caption", wxPoint(120, 140), wxSize(756, 32), wxBORDER_NONE);
    // As in the frame, the bar lies on a background panel.
    back_ = new wxPanel(frame_, ID_BACKGROUND);
    // The label and both buttons act on the application's top window; the layout test expects the
    // label's top window to be this frame.
    wxTheApp->SetTopWindow(frame_);
    // Every close is recorded with whether it could be vetoed and then vetoed, so the close
    // button's test leaves the frame alive for TearDown to destroy.
    frame_->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
      closes_.push_back(e.CanVeto());
      e.Veto();
    });
    // The iconize seam records the window instead of minimizing it, so the minimize test needs no
    // window manager and the frame stays shown.
    SetIconizeRunner([this](wxTopLevelWindow& window) { iconized_.push_back(&window); });
  }
  // The seam and the top window are reset before the frame goes, as the runner's lambda captures
  // this fixture; the pump lets the delayed destroy run.
  void TearDown() override {
    SetIconizeRunner(nullptr);
    wxTheApp->SetTopWindow(nullptr);
    frame_->Destroy();
    guitest::Pump(20);
  }
  // wxDefaultPosition means the bar keeps its own default; positions are set before Create, and
  // the layout cases expect the children there straight after it.
  TitleWindow* MakeBar(wxPoint title = wxDefaultPosition, wxPoint buttons = wxDefaultPosition) {
    auto* bar = new TitleWindow;
    if (title != wxDefaultPosition) bar->SetTitlePos(title.x, title.y);
    if (buttons != wxDefaultPosition) bar->SetButtonsPos(buttons.x, buttons.y);
    EXPECT_TRUE(bar->Create(CaptionPiece(756, 32), back_, ID_TITLE_WINDOW, wxPoint(0, 0), wxSize(756, 32)));
    return bar;
  }
  // Waits until the frame is really on screen, then gives it 50 ms to paint before any pointer
  // input or picture.
  void Show() {
    frame_->Show();
    ASSERT_TRUE(guitest::RunUntil([&] { return frame_->IsShownOnScreen(); }));
    guitest::Pump(50);
  }
  // Null when no child has the id or it is of another type, so callers assert on the result.
  template <class T>
  T* Child(wxWindow* bar, int id) {
    return dynamic_cast<T*>(bar->FindWindow(id));
  }

  guitest::StagedTheme theme_;
  wxFrame* frame_ = nullptr;
  wxPanel* back_ = nullptr;
  // One entry per close the frame received, true when it could be vetoed.
  std::vector<bool> closes_;
  std::vector<wxTopLevelWindow*> iconized_;
};

// A bar made by class name is default-constructed: no background, title at (34, 7) and buttons at
// (701, 5), the same values the "defaults" layout case expects after Create.
TEST_F(TitleWindowTest, IsKnownByNameAndCreatable) {
  wxObject* made = wxCreateDynamicObject("TitleWindow");
  ASSERT_NE(nullptr, wxDynamicCast(made, TitleWindow));
  TitleWindow* bar = wxDynamicCast(made, TitleWindow);
  EXPECT_EQ(nullptr, bar->GetBackground());
  EXPECT_EQ(wxPoint(34, 7), bar->GetTitlePos());
  EXPECT_EQ(wxPoint(701, 5), bar->GetButtonsPos());
  delete made;
  EXPECT_TRUE(wxClassInfo::FindClass("TitleWindow")->IsKindOf(wxCLASSINFO(TuPieceWindow)));
}

// Only the minimize button's place is listed; the close button's is derived from it in the test.
struct LayoutCase {
  const char* what;
  wxPoint title;    // wxDefaultPosition: the bar's default
  wxPoint buttons;
  wxPoint expectTitle, expectMinimize;
};

// Lets gtest name a failing case by its description rather than dumping its bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.what; }

class CaptionLayout : public TitleWindowTest, public ::testing::WithParamInterface<LayoutCase> {};

// The close button sits 4 pixels right of minimize's 18-pixel image on the same row: with the
// defaults, 701 + 18 + 4 = 723, at y 5.
TEST_P(CaptionLayout, PlacesTitleAndButtons) {
  const LayoutCase& c = GetParam();
  TitleWindow* bar = MakeBar(c.title, c.buttons);
  EXPECT_EQ("panel", bar->GetName());
  EXPECT_EQ(wxSize(756, 32), bar->GetBestSize());
  EXPECT_EQ(wxRect(0, 0, 756, 32), bar->GetRect());

  auto* label = Child<KyTitleLabel>(bar, ID_TITLE_LABEL);
  ASSERT_TRUE(label);
  EXPECT_EQ(c.expectTitle, label->GetPosition());
  EXPECT_EQ(GetWindowTitle(), label->GetText());
  EXPECT_EQ(wxColour(255, 255, 255), label->GetTextColour());
  EXPECT_EQ(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold(), label->GetTextFont());
  EXPECT_EQ(frame_, label->GetTopWindow());

  auto* minimize = Child<VoBitmapButton>(bar, ID_TITLE_MINIMIZE);
  auto* close = Child<VoBitmapButton>(bar, ID_TITLE_CLOSE);
  ASSERT_TRUE(minimize && close);
  EXPECT_EQ(c.expectMinimize, minimize->GetPosition());
  EXPECT_EQ(wxSize(18, 18), minimize->GetSize());  // the theme's image size
  EXPECT_EQ(wxSize(18, 18), close->GetSize());
  EXPECT_EQ(wxPoint(c.expectMinimize.x + minimize->GetSize().x + 4, c.expectMinimize.y), close->GetPosition());
  // Creating and laying out the bar must raise no wx assertion.
  EXPECT_TRUE(guitest::AssertMessages().empty());
}

// The case's description becomes the test's name; "title_only" shows that setting only the title
// leaves the buttons at their default (701, 5).
INSTANTIATE_TEST_SUITE_P(
    Positions, CaptionLayout,
    ::testing::Values(LayoutCase{"defaults", wxDefaultPosition, wxDefaultPosition, {34, 7}, {701, 5}},
                      LayoutCase{"document_list_editions", {34, 8}, {698, 8}, {34, 8}, {698, 8}},
                      LayoutCase{"title_only", {40, 3}, wxDefaultPosition, {40, 3}, {701, 5}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.what); });

// The creating constructor takes no positions, so its children land at the defaults.
TEST_F(TitleWindowTest, CreatingConstructorKeepsTheDefaults) {
  auto* bar = new TitleWindow(CaptionPiece(756, 32), back_, ID_TITLE_WINDOW, wxPoint(0, 0), wxSize(756, 32));
  EXPECT_EQ(ID_TITLE_WINDOW, bar->GetId());
  EXPECT_EQ(wxPoint(34, 7), Child<wxWindow>(bar, ID_TITLE_LABEL)->GetPosition());
  EXPECT_EQ(wxPoint(701, 5), Child<wxWindow>(bar, ID_TITLE_MINIMIZE)->GetPosition());
}

// A bar never created has no background bitmap to size itself from.
TEST_F(TitleWindowTest, WithoutBackgroundItsBestSizeIsEmpty) {
  TitleWindow bar;
  EXPECT_EQ(wxSize(0, 0), bar.GetBestSize());
}

// The click only queues the close: right after the mouse script the recorder is still empty, and
// one vetoable close arrives once events are run.
TEST_F(TitleWindowTest, CloseButtonQueuesAVetoableCloseToTheTopWindow) {
  TitleWindow* bar = MakeBar();
  Show();
  guitest::PlayMouse(Child<wxWindow>(bar, ID_TITLE_CLOSE), "enter down up");
  EXPECT_TRUE(closes_.empty());  // queued, not processed
  ASSERT_TRUE(guitest::RunUntil([&] { return !closes_.empty(); }));
  guitest::Pump(50);
  EXPECT_EQ(std::vector<bool>{true}, closes_);
  EXPECT_TRUE(iconized_.empty());
}

// Iconizing is immediate: the frame is recorded by the time the mouse script returns, and no close
// is sent.
TEST_F(TitleWindowTest, MinimizeButtonIconizesTheTopWindow) {
  TitleWindow* bar = MakeBar();
  Show();
  guitest::PlayMouse(Child<wxWindow>(bar, ID_TITLE_MINIMIZE), "enter down up");
  EXPECT_EQ(std::vector<wxTopLevelWindow*>{frame_}, iconized_);
  guitest::Pump(50);
  EXPECT_TRUE(closes_.empty());
}

// The press at (300, 12) captures the pointer; each step is an offset from the press point, not
// from the last step, so the frame must sit at start plus that step.
TEST_F(TitleWindowTest, DragMovesTheTopWindowAlsoOffTheBar) {
  TitleWindow* bar = MakeBar();
  Show();
  const wxPoint start = frame_->GetScreenPosition();
  const wxPoint press(300, 12);
  const wxPoint pressScreen = bar->ClientToScreen(press);
  guitest::SendMouse(bar, wxEVT_LEFT_DOWN, press);
  EXPECT_TRUE(bar->HasCapture());
  // The second and third steps put the pointer far outside the bar.
  for (wxPoint step : {wxPoint(25, 10), wxPoint(-60, 90), wxPoint(200, 140)}) {
    wxMouseEvent motion(wxEVT_MOTION);
    motion.SetEventObject(bar);
    motion.m_leftDown = true;
    // Motions are given in bar coordinates; for the step (-60, 90) the pointer is at y 102, far
    // below the 32-pixel bar, and only the capture keeps the drag going.
    const wxPoint at = bar->ScreenToClient(pressScreen + step);
    motion.m_x = at.x;
    motion.m_y = at.y;
    bar->GetEventHandler()->ProcessEvent(motion);
    EXPECT_TRUE(guitest::RunUntil([&] { return frame_->GetScreenPosition() == start + step; }))
        << step.x << "," << step.y;
  }
  // Releasing the button ends the capture, which the stray motion below relies on.
  guitest::SendMouse(bar, wxEVT_LEFT_UP, press);
  EXPECT_FALSE(bar->HasCapture());

  // A motion with the button held but no capture moves nothing.
  const wxPoint after = frame_->GetScreenPosition();
  wxMouseEvent stray(wxEVT_MOTION);
  stray.SetEventObject(bar);
  stray.m_leftDown = true;
  stray.m_x = 10;
  stray.m_y = 10;
  bar->GetEventHandler()->ProcessEvent(stray);
  guitest::Pump(50);
  EXPECT_EQ(after, frame_->GetScreenPosition());
}

// A 40 by 24 icon with the title at y 9 must be drawn as the 16 by 16 square from (13, 9) to (28,
// 24), checked at its four corners and one pixel past each edge.
TEST_F(TitleWindowTest, IconOfAnotherSizeIsDrawnAt16By16) {
  const wxColour ground(20, 40, 70), mark(250, 0, 200);
  TempThemeArchive theme;
  theme.Add("image/application/application.png", guitest::SolidImage(40, 24, mark));
  for (const char* name : {"image/titlebar/minimize-normal.png", "image/titlebar/minimize-current.png",
                           "image/titlebar/minimize-pressed.png", "image/base/close-normal.png",
                           "image/base/close-current.png", "image/base/close-pressed.png"})
    theme.Add(name, guitest::SolidImage(18, 18, wxColour(200, 200, 200)));
  ImageUtil::SetThemeArchive(theme.Write());
  auto* bar = new TitleWindow;
  bar->SetTitlePos(60, 9);
  ASSERT_TRUE(bar->Create(new wxBitmap(guitest::SolidBitmap(756, 32, ground)), back_, ID_TITLE_WINDOW,
                          wxPoint(0, 0), wxSize(756, 32)));
  Show();
  // Waits for the icon's first pixel to appear, so the picture is taken after the bar has painted.
  wxImage shot = guitest::GrabWhen(bar, [&](const wxImage& image) { return guitest::PixelAt(image, 13, 9) == mark; });
  ASSERT_TRUE(shot.IsOk());
  // Inside: the corners of the 16 x 16 square at (13, title y).
  for (wxPoint p : {wxPoint(13, 9), wxPoint(28, 9), wxPoint(13, 24), wxPoint(28, 24)})
    EXPECT_EQ(mark, guitest::PixelAt(shot, p.x, p.y)) << p.x << "," << p.y;
  // Just outside it.
  for (wxPoint p : {wxPoint(12, 9), wxPoint(29, 9), wxPoint(13, 8), wxPoint(13, 25)})
    EXPECT_EQ(ground, guitest::PixelAt(shot, p.x, p.y)) << p.x << "," << p.y;
}

// With no application icon in the theme, the point (20, 14) lies where the icon would be drawn at
// the default title y of 7, and must show the background colour.
TEST_F(TitleWindowTest, WithoutIconInTheThemeOnlyTheBackgroundShows) {
  const wxColour ground(20, 40, 70);
  TempThemeArchive theme;
  theme.Add("image/titlebar/minimize-normal.png", guitest::SolidImage(18, 18, wxColour(200, 200, 200)));
  ImageUtil::SetThemeArchive(theme.Write());
  auto* bar = new TitleWindow(new wxBitmap(guitest::SolidBitmap(756, 32, ground)), back_, ID_TITLE_WINDOW,
                              wxPoint(0, 0), wxSize(756, 32));
  Show();
  EXPECT_EQ(ground, guitest::ColourAt(bar, wxPoint(20, 14), ground));
  // The close button without images still follows the minimize button.
  EXPECT_EQ(wxPoint(701 + 18 + 4, 5), Child<wxWindow>(bar, ID_TITLE_CLOSE)->GetPosition());
}

// Hovers the close button so it shows its current image, saves the bar's picture, then checks
// every drawn part against the bar's own background.
TEST_F(TitleWindowTest, Picture) {
  TitleWindow* bar = MakeBar();
  Show();
  auto* close = Child<VoBitmapButton>(bar, ID_TITLE_CLOSE);
  guitest::PlayMouse(close, "enter");
  ASSERT_TRUE(guitest::RunUntil([&] { return close->GetState() == VoBitmapButton::STATE_CURRENT; }));
  guitest::Pump(50);
  const wxImage picture = guitest::GrabWindow(bar);
  EXPECT_TRUE(picture.SaveFile(wxString::FromUTF8(guitest::PictureDir() + "/caption_bar.png"), wxBITMAP_TYPE_PNG));
  const wxImage ground = bar->GetBackground()->ConvertToImage();
  // Minimize as it rests, close under the pointer.
  auto* minimize = Child<VoBitmapButton>(bar, ID_TITLE_MINIMIZE);
  EXPECT_TRUE(guitest::ShowsThemeImage(picture, minimize->GetPosition(), "image/titlebar/minimize-normal.png"));
  EXPECT_TRUE(guitest::ShowsThemeImage(picture, close->GetPosition(), "image/base/close-current.png"));
  // The title in white within its label; the icon in its 16 x 16 box left of it.
  auto* title = Child<KyTitleLabel>(bar, ID_TITLE_LABEL);
  ASSERT_TRUE(title);
  EXPECT_TRUE(guitest::ShowsText(picture, ground, wxPoint(0, 0), title->GetRect(),
                                 title->GetText(), title->GetTextFont(), *wxWHITE));
  const wxRect icon(13, title->GetPosition().y, 16, 16);
  // Ink is looked for only left of the title label, and all of it must fall inside the icon's box.
  EXPECT_TRUE(guitest::InkInside(picture, ground, wxPoint(0, 0), wxRect(0, 0, title->GetPosition().x, 32), icon));
  // Nothing else on the bar.
  EXPECT_TRUE(guitest::ShowsOnlyBackground(picture, ground, wxPoint(0, 0), wxRect(bar->GetSize()),
                                           {icon, title->GetRect(), minimize->GetRect(), close->GetRect()}));
  // Moving the pointer off returns the close button to its resting state.
  guitest::PlayMouse(close, "leave");
}

}  // namespace
