// Real menus driven by injected pointer and keyboard input (these tests run
// one at a time): the slide between open menus, the click that closes a menu
// on its title, an entry chosen with the keyboard, and a menu taking the
// mouse capture from a label that is being dragged.
#include <wx/settings.h>

#include "menu_bar_fixture.h"
#include "window/base/ky_title_label.h"
#include "window/base/menu_seam.h"
#include "window/base/my_static_text.h"

namespace {

using namespace menubartest;

// Real menus, driven by the pointer and keyboard.
class RealMenuTest : public MenuBarTest {
 protected:
  RealMenuTest() { at_ = InputCorner(); }
  void TearDown() override {
    // Leave the pointer where no other test's window is.
    guitest::InputScript::MoveTo(wxPoint(1270, 1015));
    MenuBarTest::TearDown();
  }
  guitest::RealMenus real_;
};

TEST_F(RealMenuTest, MovingOntoAnotherTitleSlidesToItsMenuAndEscapeClosesIt) {
  KyMenuBar* bar = MakeBar();
  ShowFrame();
  KyMenuButton* file = bar->GetTitles()[0];
  KyMenuButton* edit = bar->GetTitles()[1];
  guitest::InputScript script;
  script.Then([&] { return KyMenuBar::GetOpenMenuId() == kFile && IsPopupMenuShown(*file->GetMenu()); },
              [&] { guitest::InputScript::MoveTo(CentreOnScreen(edit)); });
  script.Then([&] { return KyMenuBar::GetOpenMenuId() == kEdit && IsPopupMenuShown(*edit->GetMenu()); },
              [&] { guitest::InputScript::Key(WXK_ESCAPE); });
  guitest::InputScript::Click(CentreOnScreen(file));
  ASSERT_TRUE(guitest::RunUntil([&] { return script.Done() && KyMenuBar::GetOpenMenuId() == -1; }, 60000));
  guitest::Pump(200);
  ASSERT_EQ(2u, guitest::Menus().size());
  EXPECT_EQ(wxPoint(8, 26), guitest::Menus()[0].position);
  EXPECT_EQ(wxPoint(57, 26), guitest::Menus()[1].position);
  EXPECT_EQ(-1, KyMenuBar::GetOpenMenuId());
  EXPECT_FALSE(IsPopupMenuShown(*edit->GetMenu()));
  EXPECT_EQ(0, bar->GetClickGuard());
}

TEST_F(RealMenuTest, AClickThatClosesAMenuOnItsTitleDoesNotEatTheNextClick) {
  KyMenuBar* bar = MakeBar();
  ShowFrame();
  KyMenuButton* file = bar->GetTitles()[0];
  {
    guitest::InputScript script;
    script.Then([&] { return IsPopupMenuShown(*file->GetMenu()); },
                [&] { guitest::InputScript::Click(CentreOnScreen(file)); });
    guitest::InputScript::Click(CentreOnScreen(file));
    ASSERT_TRUE(guitest::RunUntil([&] { return script.Done() && KyMenuBar::GetOpenMenuId() == -1; }, 60000));
    guitest::Pump(300);
  }
  EXPECT_EQ(1u, guitest::Menus().size());
  EXPECT_EQ(0, bar->GetClickGuard());

  guitest::InputScript script;
  script.Then([&] { return IsPopupMenuShown(*file->GetMenu()); }, [&] { guitest::InputScript::Key(WXK_ESCAPE); });
  guitest::InputScript::Click(CentreOnScreen(file));
  ASSERT_TRUE(guitest::RunUntil([&] { return script.Done() && KyMenuBar::GetOpenMenuId() == -1; }, 60000));
  EXPECT_EQ(2u, guitest::Menus().size());
}

TEST_F(RealMenuTest, AnEntryChosenWithTheKeyboardReachesTheBar) {
  KyMenuBar* bar = MakeBar();
  ShowFrame();
  KyMenuButton* help = bar->GetTitles()[2];
  std::vector<int> chosen;
  bar->Bind(wxEVT_MENU, [&](wxCommandEvent& e) { chosen.push_back(e.GetId()); });
  guitest::InputScript script;
  script.Then([&] { return IsPopupMenuShown(*help->GetMenu()); }, [&] { guitest::InputScript::Key(WXK_DOWN); });
  script.Then([] { return true; }, [&] { guitest::InputScript::Key(WXK_RETURN); });
  guitest::InputScript::Click(CentreOnScreen(help));
  ASSERT_TRUE(guitest::RunUntil([&] { return script.Done() && KyMenuBar::GetOpenMenuId() == -1; }, 60000));
  guitest::Pump(100);
  EXPECT_EQ(std::vector<int>{520}, chosen);
}

wxMouseEvent Held(wxEventType type, wxWindow* on, wxPoint at) {
  wxMouseEvent event = Mouse(type, on, at);
  event.m_leftDown = true;
  return event;
}

TEST_F(RealMenuTest, AMenuTakingTheCaptureEndsALabelDrag) {
  wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold();
  auto* title = new KyTitleLabel(screen_.get(), "Osprey", frame_, wxID_ANY, wxPoint(10, 5), font, *wxWHITE, frame_);
  auto* caption = new MyStaticText;
  caption->Create(frame_, wxID_ANY, "Output Folder", font, frame_, wxPoint(100, 5), wxSize(100, 20));
  ShowFrame();
  for (wxWindow* handle : {static_cast<wxWindow*>(title), static_cast<wxWindow*>(caption)}) {
    const wxPoint start = frame_->GetScreenPosition();
    wxMouseEvent press = Held(wxEVT_LEFT_DOWN, handle, wxPoint(2, 2));
    handle->GetEventHandler()->ProcessEvent(press);
    ASSERT_TRUE(handle->HasCapture());
    {
      // GTK gives the grab to the menu; Escape closes it.
      guitest::InputScript script;
      wxMenu menu;
      menu.Append(1, "Entry");
      script.Then([&] { return IsPopupMenuShown(menu); }, [] { guitest::InputScript::Key(WXK_ESCAPE); });
      ShowPopupMenu(*frame_, menu, wxPoint(10, 30));
      EXPECT_TRUE(script.Done());
    }
    EXPECT_FALSE(handle->HasCapture());
    wxMouseEvent motion = Held(wxEVT_MOTION, handle, wxPoint(40, 30));
    handle->GetEventHandler()->ProcessEvent(motion);
    guitest::Pump(50);
    EXPECT_EQ(start, frame_->GetScreenPosition());
    // The release that follows finds nothing to release; a new press drags again.
    wxMouseEvent release = Mouse(wxEVT_LEFT_UP, handle, wxPoint(40, 30));
    handle->GetEventHandler()->ProcessEvent(release);
    handle->GetEventHandler()->ProcessEvent(press);
    EXPECT_TRUE(handle->HasCapture());
    handle->GetEventHandler()->ProcessEvent(release);
    EXPECT_FALSE(handle->HasCapture());
  }
  // wx reports a capture loss that no handler took.
  EXPECT_TRUE(guitest::AssertMessages().empty());
}

}  // namespace
