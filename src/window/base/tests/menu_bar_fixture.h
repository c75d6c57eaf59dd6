// The menu bar of the window tests: three titles with small menus, cut from
// the window image's menu band, on a frame placed where injected input
// touches no other test's window.
#ifndef WINDOW_BASE_TESTS_MENU_BAR_FIXTURE_H
#define WINDOW_BASE_TESTS_MENU_BAR_FIXTURE_H

#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "core/image_util.h"
#include "gui_test_support.h"
#include "mouse_script.h"
#include "staged_theme.h"
#include "window/base/ky_menu_bar.h"

namespace menubartest {

enum { kFile = 200, kEdit = 201, kHelp = 202 };
inline const char* const kStems[] = {"file", "edit", "help"};

inline wxMenu* MakeMenu(int first) {
  auto* menu = new wxMenu;
  menu->Append(first, "First entry");
  menu->AppendSeparator();
  menu->Append(first + 1, "Second entry");
  menu->Append(first + 2, "Greyed entry");
  menu->Enable(first + 2, false);
  return menu;
}

inline wxBitmap* Theme(const std::string& name) {
  return ImageUtil::CreateThemeBitmap(wxString::FromUTF8("image/menubar/" + name), wxBITMAP_TYPE_PNG);
}

inline wxMouseEvent Mouse(wxEventType type, wxWindow* on, wxPoint at) {
  return guitest::MouseEvent(on, type, at, type == wxEVT_LEFT_DOWN);
}

inline void Press(wxWindow* title) { guitest::SendMouse(title, wxEVT_LEFT_DOWN, wxPoint(5, 5)); }

inline wxPoint CentreOnScreen(wxWindow* window) {
  return window->ClientToScreen(wxPoint(window->GetSize().x / 2, window->GetSize().y / 2));
}

class MenuBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen_.reset(ImageUtil::CreateThemeBitmap("image/screen1.png", wxBITMAP_TYPE_PNG));
    ASSERT_NE(nullptr, screen_);
    frame_ = new wxFrame(nullptr, wxID_ANY, "menu bar", at_, wxSize(250, 40), wxBORDER_NONE);
  }
  void TearDown() override {
    frame_->Destroy();
    guitest::Pump(20);
  }
  // A bar of the given height cut from the window image's menu band, with
  // the three titles.
  KyMenuBar* MakeBar(int height = 28) {
    auto* bar = new KyMenuBar(ImageUtil::CreateSubBitmap(*screen_, 7, 32, 250, height), frame_, 2002);
    for (int i = 0; i < 3; ++i)
      bar->AddMenu(kFile + i, MakeMenu(500 + 10 * i), Theme(std::string(kStems[i]) + "-normal.png"),
                   Theme(std::string(kStems[i]) + "-pressed.png"));
    return bar;
  }
  void ShowFrame() {
    frame_->Show();
    ASSERT_TRUE(guitest::RunUntil([&] { return frame_->IsShownOnScreen(); }));
    guitest::Pump(50);
  }
  // Tests that inject input move the frame right of and below a centred main
  // window, where no other test's window is.
  static wxPoint InputCorner() { return wxPoint(1025, 850); }
  guitest::StagedTheme theme_;
  wxPoint at_{300, 200};
  std::unique_ptr<wxBitmap> screen_;
  wxFrame* frame_ = nullptr;
};

}  // namespace menubartest

#endif
