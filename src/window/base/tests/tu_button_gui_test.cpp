// The tabs and their group: one tab checked at a time, the question
// EVT_TUBUTTON_CHANGING asked at once before a tab is checked (and a refusal
// through it), and what a tab draws.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "gui_test_support.h"
#include "mouse_script.h"
#include "test_bitmaps.h"
#include "window/base/tu_button.h"

namespace {

using guitest::PixelAt;
using guitest::SolidBitmap;

// Three distinct colours, so a single pixel tells whether the unchecked image, the checked image
// or the background piece was drawn there.
const wxColour kNormal(200, 200, 210), kChecked(40, 90, 200), kPiece(230, 235, 240);

class TabTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_ = new wxFrame(nullptr, wxID_ANY, "tabs", wxPoint(0, 0), wxSize(300, 80));
    // Records every EVT_TUBUTTON_CHANGING: it arrives with int 1 while the tab is still unchecked,
    // and setting the int to 0 refuses the change.
    frame_->Bind(EVT_TUBUTTON_CHANGING, [this](wxCommandEvent& e) {
      asked_.push_back(e.GetId());
      EXPECT_EQ(1, e.GetInt());
      // Asked before the tab is checked.
      EXPECT_FALSE(static_cast<TuButton*>(wxWindow::FindWindowById(e.GetId(), frame_))->IsChecked());
      // refused_ starts at -1, which matches no tab id, so by default nothing is refused.
      if (e.GetId() == refused_) e.SetInt(0);
    });
    // Three 50 x 40 tabs at x 10, 60 and 110 with ids 320 to 322, each drawing its 40 x 30 image
    // over a 50 x 40 piece.
    for (int i = 0; i < 3; ++i) {
      // Tabs use the kind codes as ids.
      tabs_[i] = new TuButton(frame_, 320 + i, SolidBitmap(40, 30, kNormal), SolidBitmap(40, 30, kChecked),
                              wxPoint(10 + 50 * i, 10), wxSize(50, 40));
      tabs_[i]->SetBackgroundBitmap(SolidBitmap(50, 40, kPiece));
    }
  }
  void TearDown() override {
    frame_->Destroy();
    guitest::Pump(20);
  }
  // One character per tab, e.g. "010" when only the middle tab is checked.
  std::string Checked() const {
    std::string flags;
    for (TuButton* tab : tabs_) flags += tab->IsChecked() ? '1' : '0';
    return flags;
  }

  wxFrame* frame_ = nullptr;
  TuButton* tabs_[3] = {};
  std::vector<int> asked_;
  int refused_ = -1;
};

TEST_F(TabTest, OneTabOfTheGroupIsCheckedAtATime) {
  TuButtonGroup group;
  tabs_[1]->SetChecked(true);
  group.Add(tabs_[0]).Add(tabs_[1]).Add(tabs_[2]);
  // Tab 1 was checked before it joined the group; FindChecked() makes the group adopt it as its
  // selection.
  group.FindChecked();
  EXPECT_EQ(tabs_[1], group.GetSelectedButton());
  EXPECT_EQ(3, group.GetCount());
  EXPECT_EQ(tabs_[0], group.GetFirst());
  EXPECT_EQ(tabs_[2], group.GetLast());
  EXPECT_EQ(2, tabs_[2]->GetIndex());

  // Presses in order; after each the checked tabs and the tabs asked about.
  struct Press {
    int tab;
    const char* checked;
    std::vector<int> asked;
  } presses[] = {
      {0, "100", {320}},
      {0, "100", {}},  // the checked tab ignores the press and asks nothing
      {2, "001", {322}},
      {1, "010", {321}},
  };
  // asked_ is cleared first so each row checks only the questions its own press raised.
  for (const Press& press : presses) {
    asked_.clear();
    guitest::PlayMouse(tabs_[press.tab], "down");
    EXPECT_EQ(press.checked, Checked()) << "press on " << press.tab;
    EXPECT_EQ(press.asked, asked_) << "press on " << press.tab;
  }
}

TEST_F(TabTest, AHandlerThatSetsTheIntToZeroKeepsTheCurrentTab) {
  TuButtonGroup group;
  group.Add(tabs_[0]).Add(tabs_[1]).Add(tabs_[2]);
  group.Select(0);
  // The handler refuses tab 2 (id 322): the question is asked once and tab 0 stays checked, while
  // the later press on tab 1 is allowed.
  refused_ = 322;
  guitest::PlayMouse(tabs_[2], "down");
  EXPECT_EQ(std::vector<int>{322}, asked_);
  EXPECT_EQ("100", Checked());
  EXPECT_EQ(tabs_[0], group.GetSelectedButton());
  guitest::PlayMouse(tabs_[1], "down");
  EXPECT_EQ("010", Checked());
}

TEST_F(TabTest, GroupedSetCheckedAlwaysChecksAndSelectingTheSameIndexKeepsIt) {
  TuButtonGroup group;
  group.Add(tabs_[0]).Add(tabs_[1]).Add(tabs_[2]);
  // In a group SetChecked(false) still checks the tab, so the result is "001" and not "000".
  tabs_[2]->SetChecked(false);
  EXPECT_EQ("001", Checked());
  group.Select(2);
  EXPECT_EQ("001", Checked());
  // An index outside the group is ignored.
  group.Select(3);
  group.Select(-1);
  EXPECT_EQ("001", Checked());
  EXPECT_EQ(tabs_[2], group.GetSelectedButton());
  // Neither SetChecked() nor Select() asks EVT_TUBUTTON_CHANGING; in these tests only a mouse
  // press asks it.
  EXPECT_TRUE(asked_.empty());
}

TEST_F(TabTest, AnEmptyGroupAndAnUngroupedTabDoNothing) {
  TuButtonGroup group;
  EXPECT_EQ(nullptr, group.GetFirst());
  EXPECT_EQ(nullptr, group.GetLast());
  EXPECT_EQ(nullptr, group.GetSelectedButton());
  EXPECT_EQ(nullptr, group.GetButton(0));
  // On an empty group Select() and FindChecked() leave the selection at -1 without failing.
  group.Select(0);
  group.FindChecked();
  EXPECT_EQ(-1, group.GetSelectedIndex());

  // A tab in no group ignores the press and asks nothing, but SetChecked(true) still checks it.
  guitest::PlayMouse(tabs_[0], "down");
  EXPECT_TRUE(asked_.empty());
  EXPECT_EQ("000", Checked());
  tabs_[0]->SetChecked(true);
  EXPECT_EQ("100", Checked());
}

TEST_F(TabTest, DrawsItsImageByStateOverTheCopiedPiece) {
  TuButtonGroup group;
  group.Add(tabs_[0]).Add(tabs_[1]).Add(tabs_[2]);
  group.Select(1);
  frame_->Show();
  // Grabs until the frame shows tab 0 unchecked and tab 1 checked near their images' centres, at
  // (30,25) and (80,25).
  wxImage shot = guitest::GrabWhen(frame_, [](const wxImage& image) {
    return PixelAt(image, 10 + 20, 10 + 15) == kNormal && PixelAt(image, 60 + 20, 10 + 15) == kChecked;
  });
  EXPECT_EQ(kNormal, PixelAt(shot, 10 + 20, 10 + 15));
  EXPECT_EQ(kChecked, PixelAt(shot, 60 + 20, 10 + 15));
  // (105,45) lies inside tab 1's 50 x 40 area but outside its 40 x 30 image, which spans x 60..99
  // and y 10..39, so the piece shows there.
  EXPECT_EQ(kPiece, PixelAt(shot, 60 + 45, 10 + 35));
  EXPECT_EQ("control", tabs_[0]->GetName());
}

}  // namespace
