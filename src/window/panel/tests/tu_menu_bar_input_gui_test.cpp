// The menu bar under the real pointer (these tests run one at a time): its
// empty area drags the window, a press that began elsewhere does not, a
// press on a title opens the title's menu without starting a drag, and a
// menu taking the capture ends a drag.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include "core/image_util.h"
#include "core/window_ids.h"
#include "gui_test_support.h"
#include "mouse_script.h"
#include "staged_theme.h"
#include "window/base/ky_menu_button.h"
#include "window/base/menu_seam.h"
#include "window/panel/tu_menu_bar.h"

namespace {

class MenuBarInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const wxBitmap screen = ImageUtil::LoadThemeBitmap("image/screen1.png", wxBITMAP_TYPE_PNG);
    // Right of and below a centred main window, where no other test's window is.
    frame_ = new wxFrame(nullptr, wxID_ANY, "menu bar input", wxPoint(1025, 850), wxSize(250, 90), wxBORDER_NONE);
    auto* background = new wxPanel(frame_, ID_BACKGROUND, wxPoint(0, 0), wxSize(250, 90));
    below_ = new wxPanel(background, wxID_ANY, wxPoint(0, 40), wxSize(250, 50));
    bar_ = new TuMenuBar;
    bar_->Create(ImageUtil::CreateSubBitmap(screen, 7, 32, 250, 28), background, ID_MENU_BAR, wxPoint(0, 0));
    frame_->Show();
    ASSERT_TRUE(guitest::RunUntil([&] { return frame_->IsShownOnScreen(); }));
    guitest::Pump(100);
  }
  void TearDown() override {
    input_.MouseUp();
    // Leave the pointer where no other test's window is.
    guitest::InputScript::MoveTo(wxPoint(1270, 1015));
    frame_->Destroy();
    guitest::Pump(20);
  }
  // A point of the bar's empty area, right of the titles, on the screen.
  wxPoint EmptyArea() const { return bar_->ClientToScreen(wxPoint(220, 14)); }
  void MoveTo(const wxPoint& at) {
    input_.MouseMove(at);
    guitest::RunUntil([&] { return wxGetMousePosition() == at; }, 30000);
    guitest::Pump(30);
  }

  guitest::StagedTheme theme_;
  wxUIActionSimulator input_;
  wxFrame* frame_ = nullptr;
  wxPanel* below_ = nullptr;
  TuMenuBar* bar_ = nullptr;
};

TEST_F(MenuBarInputTest, DraggingTheEmptyAreaMovesTheWindow) {
  const wxPoint start = frame_->GetScreenPosition();
  MoveTo(EmptyArea());
  input_.MouseDown();
  ASSERT_TRUE(guitest::RunUntil([&] { return bar_->IsDragging(); }));
  const wxPoint press = EmptyArea();
  // The later steps leave the bar behind.
  for (wxPoint step : {wxPoint(-20, -10), wxPoint(-60, -45), wxPoint(-150, -90)}) {
    MoveTo(press + step);
    EXPECT_TRUE(guitest::RunUntil([&] { return frame_->GetScreenPosition() == start + step; }, 30000))
        << step.x << "," << step.y << ": frame at " << frame_->GetScreenPosition().x << ","
        << frame_->GetScreenPosition().y;
  }
  input_.MouseUp();
  ASSERT_TRUE(guitest::RunUntil([&] { return !bar_->IsDragging(); }));
  EXPECT_FALSE(bar_->HasCapture());
  // Moving on without the button leaves the window where it is.
  const wxPoint dropped = frame_->GetPosition();
  MoveTo(press + wxPoint(-200, -60));
  guitest::Pump(100);
  EXPECT_EQ(dropped, frame_->GetPosition());
}

TEST_F(MenuBarInputTest, AHeldPressFromOutsideTheBarMovesNothing) {
  const wxPoint start = frame_->GetPosition();
  MoveTo(below_->ClientToScreen(wxPoint(220, 30)));
  input_.MouseDown();
  guitest::Pump(50);
  MoveTo(EmptyArea());
  MoveTo(EmptyArea() + wxPoint(-30, -5));
  guitest::Pump(100);
  EXPECT_FALSE(bar_->IsDragging());
  EXPECT_EQ(start, frame_->GetPosition());
  input_.MouseUp();
}

TEST_F(MenuBarInputTest, APressOnATitleOpensItsMenuAndStartsNoDrag) {
  guitest::RealMenus real;
  const wxPoint start = frame_->GetPosition();
  KyMenuButton* file = bar_->GetTitles()[0];
  guitest::InputScript script;
  script.Then([&] { return IsPopupMenuShown(*bar_->GetFileMenu()); },
              [] { guitest::InputScript::Key(WXK_ESCAPE); });
  guitest::InputScript::Click(file->ClientToScreen(wxPoint(file->GetSize().x / 2, file->GetSize().y / 2)));
  ASSERT_TRUE(guitest::RunUntil([&] { return script.Done() && KyMenuBar::GetOpenMenuId() == -1; }, 60000));
  guitest::Pump(100);
  ASSERT_EQ(1u, guitest::Menus().size());
  EXPECT_EQ(bar_->GetFileMenu(), guitest::Menus()[0].menu);
  EXPECT_FALSE(bar_->IsDragging());
  EXPECT_EQ(start, frame_->GetPosition());
}

TEST_F(MenuBarInputTest, AMenuTakingTheCaptureEndsTheDrag) {
  const wxPoint start = frame_->GetScreenPosition();
  guitest::SendMouse(bar_, wxEVT_LEFT_DOWN, wxPoint(220, 14), true);
  ASSERT_TRUE(bar_->IsDragging());
  ASSERT_TRUE(bar_->HasCapture());
  {
    // GTK gives the grab to the menu; Escape closes it.
    guitest::RealMenus real;
    guitest::InputScript script;
    wxMenu menu;
    menu.Append(1, "Entry");
    script.Then([&] { return IsPopupMenuShown(menu); }, [] { guitest::InputScript::Key(WXK_ESCAPE); });
    ShowPopupMenu(*bar_, menu, wxPoint(10, 30));
    EXPECT_TRUE(script.Done());
  }
  EXPECT_FALSE(bar_->HasCapture());
  EXPECT_FALSE(bar_->IsDragging());
  guitest::SendMouse(bar_, wxEVT_MOTION, wxPoint(180, 4), true);
  guitest::Pump(50);
  EXPECT_EQ(start, frame_->GetScreenPosition());
  // wx reports a capture loss that no handler took.
  EXPECT_TRUE(guitest::AssertMessages().empty());
}

}  // namespace
