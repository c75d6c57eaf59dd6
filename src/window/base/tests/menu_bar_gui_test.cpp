// The image menu bar: title layout and hit tests, the menus opened under
// their titles through the menu seam, the slide from one open menu to the
// next and the click guard.
#include "menu_bar_fixture.h"
#include "picture_checks.h"
#include "window/base/menu_seam.h"

namespace {

using namespace menubartest;

// barHeight is the height of the bar cut from the window image, and titleY is where each title's
// top is expected.
struct LayoutCase {
  int barHeight;
  int titleY;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << "bar" << c.barHeight << "_title" << c.titleY; }

class TitleLayout : public MenuBarTest, public ::testing::WithParamInterface<LayoutCase> {};

// Titles are 44x22 and sit at x 8, 57 and 106, each 44 wide with a 5-pixel gap, and each has a
// background crop of its own size.
TEST_P(TitleLayout, TitlesStartAtEightWithFivePixelGapsCentredVertically) {
  KyMenuBar* bar = MakeBar(GetParam().barHeight);
  EXPECT_EQ("panel", bar->GetName());
  EXPECT_EQ(wxSize(250, GetParam().barHeight), bar->GetSize());
  ASSERT_EQ(3u, bar->GetTitles().size());
  int x = 8;
  for (KyMenuButton* title : bar->GetTitles()) {
    EXPECT_EQ("control", title->GetName());
    EXPECT_EQ(wxSize(44, 22), title->GetSize());
    EXPECT_EQ(wxPoint(x, GetParam().titleY), title->GetPosition());
    ASSERT_NE(nullptr, title->GetBackgroundCrop());
    EXPECT_EQ(wxSize(44, 22), title->GetBackgroundCrop()->GetSize());
    x += 44 + 5;
  }
  EXPECT_TRUE(guitest::AssertMessages().empty());
}

// titleY is (barHeight - 22) / 2 with C++ division truncating toward zero: 28 gives 3, 27 gives 2,
// and 18 and 17 both give -2, because -5 / 2 is -2 and not -3.
INSTANTIATE_TEST_SUITE_P(Heights, TitleLayout,
                         ::testing::Values(LayoutCase{28, 3}, LayoutCase{22, 0}, LayoutCase{27, 2},
                                           LayoutCase{18, -2}, LayoutCase{17, -2}));

// File covers client x 8 to 51 and y 3 to 24; the cases probe each edge, the gap up to 56 and
// points past the last title, with -1 for a miss, as for any point on a bar that has no titles.
TEST_F(MenuBarTest, HitTestFindsTheTitleUnderAScreenPoint) {
  KyMenuBar* bar = MakeBar();
  ShowFrame();
  auto at = [&](int x, int y) { return bar->HitTestTitles(bar->ClientToScreen(wxPoint(x, y))); };
  struct {
    int x, y, id;
  } cases[] = {{8, 3, kFile},   {51, 24, kFile}, {7, 10, -1},     {52, 10, -1},  {56, 10, -1},
               {57, 10, kEdit}, {106, 3, kHelp}, {149, 24, kHelp}, {150, 10, -1}, {30, 2, -1},
               {30, 25, -1},    {240, 10, -1}};
  for (const auto& c : cases) EXPECT_EQ(c.id, at(c.x, c.y)) << c.x << "," << c.y;

  auto* empty = new KyMenuBar(ImageUtil::CreateSubBitmap(*screen_, 7, 32, 100, 28), frame_, wxID_ANY,
                              wxPoint(0, 0));
  EXPECT_EQ(-1, empty->HitTestTitles(empty->ClientToScreen(wxPoint(10, 10))));
}

// The AnswerMenu callback runs while the menu is shown, so it sees the title activated, hover
// tracking off and the open id set; its return value 511, the Edit menu's second entry, reaches
// the bar as a wxEVT_MENU.
TEST_F(MenuBarTest, AClickOpensTheTitlesMenuOnePixelBelowIt) {
  KyMenuBar* bar = MakeBar();
  ShowFrame();
  KyMenuButton* edit = bar->GetTitles()[1];
  std::vector<int> chosen;
  bar->Bind(wxEVT_MENU, [&](wxCommandEvent& e) { chosen.push_back(e.GetId()); });
  bool activeWhileOpen = false, trackingWhileOpen = true;
  int openId = -1;
  guitest::AnswerMenu([&](wxWindow&, wxMenu&) {
    activeWhileOpen = edit->GetActivated() == 1;
    trackingWhileOpen = edit->IsHoverTracking();
    openId = KyMenuBar::GetOpenMenuId();
    return 511;
  });
  Press(edit);
  ASSERT_EQ(1u, guitest::Menus().size());
  const guitest::MenuRecord& shown = guitest::Menus()[0];
  // The position is relative to the bar, whose id 2002 the record names: x 57 is the title's, and
  // y is one pixel below its top 3 plus height 22.
  EXPECT_EQ(wxPoint(57, 3 + 22 + 1), shown.position);
  EXPECT_EQ(2002, shown.window);
  ASSERT_EQ(4u, shown.entries.size());
  EXPECT_EQ(510, shown.entries[0].id);
  EXPECT_EQ("First entry", shown.entries[0].text);
  EXPECT_TRUE(shown.entries[1].separator);
  EXPECT_TRUE(shown.entries[2].enabled);
  EXPECT_FALSE(shown.entries[3].enabled);
  EXPECT_TRUE(activeWhileOpen);
  EXPECT_FALSE(trackingWhileOpen);
  EXPECT_EQ(kEdit, openId);
  EXPECT_EQ(std::vector<int>{511}, chosen);
  // Closed: the title is back to normal and follows the pointer again.
  EXPECT_EQ(0, edit->GetActivated());
  EXPECT_TRUE(edit->IsHoverTracking());
  EXPECT_EQ(-1, KyMenuBar::GetOpenMenuId());
  EXPECT_EQ(0, bar->GetClickGuard());
}

// The two answers are used in order: the callback for File's menu moves the pointer over Edit and
// then over Help, and wxID_NONE closes the second menu that opens.
TEST_F(MenuBarTest, ThePointerOnAnotherTitleSlidesToItsMenuAndTheSlideIsReadOnce) {
  KyMenuBar* bar = MakeBar();
  ShowFrame();
  KyMenuButton* help = bar->GetTitles()[2];
  guitest::AnswerMenu([&](wxWindow&, wxMenu&) {
    bar->TrackMenuMouse(CentreOnScreen(bar->GetTitles()[1]));  // over Edit,
    bar->TrackMenuMouse(CentreOnScreen(help));                 // then Help
    return wxID_NONE;
  });
  // Help closes as with Escape: the pointer never moved while it was open.
  guitest::AnswerMenu(wxID_NONE);
  Press(bar->GetTitles()[0]);
  ASSERT_EQ(2u, guitest::Menus().size());
  // The first title reached wins: later moves change nothing once a slide began.
  EXPECT_EQ(wxPoint(57, 26), guitest::Menus()[1].position);
  // The slide's id is back to -1 once it has been used, and Help never lit up even though the
  // pointer ended over it.
  EXPECT_EQ(-1, KyMenuBar::GetNextMenuId());
  EXPECT_EQ(0, bar->GetClickGuard());
  EXPECT_EQ(0, help->GetActivated());
}

// How a menu's loop ended, and what the next click on a title does.
struct GuardCase {
  const char* what;
  int pointerOver;  // title index the pointer was last over, -1 for none
};

void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.what; }

class ClickGuard : public MenuBarTest, public ::testing::WithParamInterface<GuardCase> {};

// Whether the loop ended with the pointer over the menu's own title or away from all titles, the
// guard is 0 afterwards and the next press on the same title opens a second menu.
TEST_P(ClickGuard, TheNextTitleClickAlwaysOpensItsMenu) {
  KyMenuBar* bar = MakeBar();
  ShowFrame();
  guitest::AnswerMenu([&](wxWindow&, wxMenu&) {
    wxPoint away = bar->ClientToScreen(wxPoint(240, 10));
    int over = GetParam().pointerOver;
    bar->TrackMenuMouse(over < 0 ? away : CentreOnScreen(bar->GetTitles()[over]));
    return wxID_NONE;
  });
  Press(bar->GetTitles()[0]);
  ASSERT_EQ(1u, guitest::Menus().size());
  EXPECT_EQ(0, bar->GetClickGuard());
  // GTK's menu grab took the click that closed the menu; this one is new.
  guitest::AnswerMenu(wxID_NONE);
  Press(bar->GetTitles()[0]);
  EXPECT_EQ(2u, guitest::Menus().size());
  EXPECT_EQ(0, bar->GetClickGuard());
}

// The what strings are letters only, so they serve as test names as they stand.
INSTANTIATE_TEST_SUITE_P(Endings, ClickGuard,
                         ::testing::Values(GuardCase{"OverItsOwnTitle", 0}, GuardCase{"AwayFromTheTitles", -1}),
                         [](const ::testing::TestParamInfo<GuardCase>& info) { return info.param.what; });

// Events built by Mouse go straight to the title's handler, so no real pointer is needed; entering
// sets activated to 1 and leaving sets it to 0, but only while hover tracking is on.
TEST_F(MenuBarTest, HoverSwitchesTheActivateImageOnlyWhileTracking) {
  KyMenuBar* bar = MakeBar();
  ShowFrame();
  KyMenuButton* file = bar->GetTitles()[0];
  auto send = [&](wxEventType type) {
    wxMouseEvent event = Mouse(type, file, wxPoint(3, 3));
    file->GetEventHandler()->ProcessEvent(event);
  };
  send(wxEVT_ENTER_WINDOW);
  EXPECT_EQ(1, file->GetActivated());
  send(wxEVT_LEAVE_WINDOW);
  EXPECT_EQ(0, file->GetActivated());
  file->SetHoverTracking(false);
  send(wxEVT_ENTER_WINDOW);
  EXPECT_EQ(0, file->GetActivated());
}

// A null or empty bitmap leaves a 0x0 control and one failed assertion each, in creation order;
// the blank title fails only its IsOk check, since its bitmap is not null.
TEST_F(MenuBarTest, MissingImagesAreReportedInTheToolkitsWords) {
  auto* none = new KyMenuBar(nullptr, frame_, wxID_ANY);
  EXPECT_EQ(wxSize(0, 0), none->GetSize());
  auto* empty = new KyMenuBar(new wxBitmap, frame_, wxID_ANY);
  EXPECT_EQ(wxSize(0, 0), empty->GetSize());
  auto* title = new KyMenuButton(new wxMenu, nullptr, nullptr, frame_, wxID_ANY);
  EXPECT_EQ(wxSize(0, 0), title->GetSize());
  auto* blank = new KyMenuButton(new wxMenu, new wxBitmap, nullptr, frame_, wxID_ANY);
  (void)blank;
  EXPECT_EQ((std::vector<std::string>{"KyMenuBar::Create():background != NULL failed",
                                      "KyMenuBar::Create():background->IsOk() failed",
                                      "KyMenuButton::Create():normal != NULL failed",
                                      "KyMenuButton::Create():normal->IsOk() failed"}),
            guitest::AssertMessages());
  wxClassInfo* info = wxClassInfo::FindClass("KyMenuButton");
  ASSERT_NE(nullptr, info);
  EXPECT_TRUE(info->IsKindOf(wxCLASSINFO(wxControl)));
  // A default-created KyMenuButton, with no Create call, is deleted straight away.
  delete info->CreateObject();
}

// The frame is cut to the bar's 28-pixel height so that the shot holds only the bar; ShowsMenuBar
// compares it with the three stems' images, with index 1 activated.
TEST_F(MenuBarTest, PictureOfTheBarWithItsTitles) {
  frame_->SetSize(250, 28);
  KyMenuBar* bar = MakeBar();
  ShowFrame();
  bar->GetTitles()[1]->Activate();
  wxImage shot = guitest::GrabWindow(frame_);
  ASSERT_TRUE(shot.IsOk());
  ASSERT_TRUE(shot.SaveFile(wxString::FromUTF8(guitest::PictureDir()) + "/menu_bar.png", wxBITMAP_TYPE_PNG));
  // The second title activated, the others normal, the band between them.
  EXPECT_TRUE(guitest::ShowsMenuBar(shot, *bar, wxPoint(0, 0), {kStems[0], kStems[1], kStems[2]}, 1));
  EXPECT_TRUE(guitest::AssertMessages().empty());
}

}  // namespace
