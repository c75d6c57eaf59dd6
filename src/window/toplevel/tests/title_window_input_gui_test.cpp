// The caption bar under the real pointer: drags by the bar and by its title
// keep moving the top window while the pointer is off the bar, and real
// clicks on its buttons reach the top window.
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include "core/image_util.h"
#include "core/window_ids.h"
#include "gui_test_support.h"
#include "staged_theme.h"
#include "window/base/iconize_seam.h"
#include "window/base/vo_bitmap_button.h"
#include "window/toplevel/title_window.h"

namespace {

const int kWidth = 600;

class TitleWindowInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // In the screen's bottom-right quarter, clear of other tests' windows.
    frame_ = new wxFrame(nullptr, ID_MAIN_FRAME, "caption", wxPoint(660, 700), wxSize(kWidth, 32), wxBORDER_NONE);
    wxTheApp->SetTopWindow(frame_);
    frame_->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
      ++closes_;
      e.Veto();
    });
    SetIconizeRunner([this](wxTopLevelWindow& window) { iconized_.push_back(&window); });
    wxBitmap screen = ImageUtil::LoadThemeBitmap("image/screen1.png", wxBITMAP_TYPE_PNG);
    bar_ = new TitleWindow;
    bar_->SetButtonsPos(kWidth - 55, 5);
    ASSERT_TRUE(bar_->Create(new wxBitmap(ImageUtil::CopySubBitmap(screen, 0, 0, kWidth, 32)), frame_,
                             ID_TITLE_WINDOW, wxPoint(0, 0), wxSize(kWidth, 32)));
    frame_->Show();
    ASSERT_TRUE(guitest::RunUntil([&] { return frame_->IsShownOnScreen(); }));
    guitest::Pump(100);
  }
  void TearDown() override {
    input_.MouseUp();
    SetIconizeRunner(nullptr);
    wxTheApp->SetTopWindow(nullptr);
    frame_->Destroy();
    guitest::Pump(20);
  }
  bool FrameAt(const wxPoint& at) {
    return guitest::RunUntil([&] { return frame_->GetScreenPosition() == at; }, 30000);
  }
  void MoveTo(const wxPoint& screen) {
    input_.MouseMove(screen);
    guitest::Pump(30);
  }
  // Presses on handle at `at`, moves the pointer by each step and releases.
  void Drag(wxWindow* handle, const wxPoint& at) {
    const wxPoint start = frame_->GetScreenPosition();
    const wxPoint press = handle->ClientToScreen(at);
    MoveTo(press);
    input_.MouseDown();
    ASSERT_TRUE(guitest::RunUntil([&] { return handle->HasCapture(); }));
    // The later steps leave the bar far behind.
    for (wxPoint step : {wxPoint(20, -15), wxPoint(-50, 70), wxPoint(90, 160)}) {
      MoveTo(press + step);
      EXPECT_TRUE(FrameAt(start + step)) << step.x << "," << step.y << ": frame at "
                                         << frame_->GetScreenPosition().x << "," << frame_->GetScreenPosition().y;
    }
    input_.MouseUp();
    EXPECT_TRUE(guitest::RunUntil([&] { return !handle->HasCapture(); }));
    // Released: the pointer moves alone.
    const wxPoint after = frame_->GetScreenPosition();
    MoveTo(press + wxPoint(-30, -30));
    guitest::Pump(100);
    EXPECT_EQ(after, frame_->GetScreenPosition());
  }
  void Click(wxWindow* button) {
    const wxRect rect = button->GetScreenRect();
    // Away and back, so the button sees the pointer enter.
    MoveTo(wxPoint(rect.x + rect.width / 2, rect.GetBottom() + 30));
    MoveTo(wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2));
    auto* image = dynamic_cast<VoBitmapButton*>(button);
    ASSERT_TRUE(guitest::RunUntil([&] { return image->GetState() == VoBitmapButton::STATE_CURRENT; }));
    input_.MouseClick();
  }

  guitest::StagedTheme theme_;
  wxUIActionSimulator input_;
  wxFrame* frame_ = nullptr;
  TitleWindow* bar_ = nullptr;
  int closes_ = 0;
  std::vector<wxTopLevelWindow*> iconized_;
};

TEST_F(TitleWindowInputTest, DragByTheBarFollowsThePointerOffTheBar) { Drag(bar_, wxPoint(250, 16)); }

TEST_F(TitleWindowInputTest, DragByTheTitleFollowsThePointerOffTheBar) {
  wxWindow* label = bar_->FindWindow(ID_TITLE_LABEL);
  ASSERT_TRUE(label);
  Drag(label, wxPoint(5, 5));
}

TEST_F(TitleWindowInputTest, RealClicksReachTheTopWindow) {
  Click(bar_->FindWindow(ID_TITLE_MINIMIZE));
  EXPECT_TRUE(guitest::RunUntil([&] { return iconized_.size() == 1; }));
  EXPECT_EQ(frame_, iconized_.at(0));
  Click(bar_->FindWindow(ID_TITLE_CLOSE));
  EXPECT_TRUE(guitest::RunUntil([&] { return closes_ == 1; }));
  guitest::Pump(50);
  EXPECT_EQ(1, closes_);
  EXPECT_EQ(1u, iconized_.size());
}

}  // namespace
