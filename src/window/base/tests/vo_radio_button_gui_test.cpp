// The radio choices and their group: one checked at a time, the queued
// EVT_VORADIOBUTTON_SELECTED after a press, and the size and layout of image
// and label.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "core/image_util.h"
#include "gui_test_support.h"
#include "mouse_script.h"
#include "test_bitmaps.h"
#include "window/base/vo_radio_button.h"

namespace {

using guitest::PixelAt;
using guitest::SolidBitmap;

// Distinct colours for the unchecked image, the checked image and a white piece, so one pixel
// tells which was drawn.
const wxColour kUnchecked(220, 220, 220), kChecked(40, 90, 200), kPiece(255, 255, 255);

class RadioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_ = new wxFrame(nullptr, wxID_ANY, "radios", wxPoint(0, 0), wxSize(300, 120));
    // Records each EVT_VORADIOBUTTON_SELECTED; by the time it arrives the pressed button is
    // already checked.
    frame_->Bind(EVT_VORADIOBUTTON_SELECTED, [this](wxCommandEvent& e) {
      selected_.push_back(e.GetId());
      // The press has been handled: the chosen button shows as checked.
      EXPECT_TRUE(static_cast<VoRadioButton*>(wxWindow::FindWindowById(e.GetId(), frame_))->IsChecked());
    });
    const char* labels[] = {"All pages", "Current page", "Pages"};
    // Three radios at y 10, 35 and 60 with ids 10 to 12; no size is given, so each fits its image
    // and label.
    for (int i = 0; i < 3; ++i)
      radios_[i] = new VoRadioButton(frame_, 10 + i, SolidBitmap(13, 13, kUnchecked), SolidBitmap(13, 13, kChecked),
                                     labels[i], wxPoint(10, 10 + 25 * i));
  }
  void TearDown() override {
    frame_->Destroy();
    guitest::Pump(20);
  }
  std::string Checked() const {
    std::string flags;
    for (VoRadioButton* radio : radios_) flags += radio->IsChecked() ? '1' : '0';
    return flags;
  }

  wxFrame* frame_ = nullptr;
  VoRadioButton* radios_[3] = {};
  std::vector<int> selected_;
};

TEST_F(RadioTest, APressChecksOneAndQueuesTheSelection) {
  VoRadioButtonGroup group;
  radios_[0]->SetChecked(true);
  group.Add(radios_[0]).Add(radios_[1]).Add(radios_[2]);
  // radios_[0] was checked before joining the group; FindChecked() makes the group adopt it.
  group.FindChecked();

  struct Press {
    int radio;
    const char* checked;
    std::vector<int> selected;  // delivered once the queue runs
  } presses[] = {
      {1, "010", {11}},
      {1, "010", {}},  // the checked button ignores the press
      {2, "001", {12}},
      {0, "100", {10}},
  };
  for (const Press& press : presses) {
    selected_.clear();
    guitest::PlayMouse(radios_[press.radio], "down");
    EXPECT_EQ(press.checked, Checked()) << "press on " << press.radio;
    // Queued, not sent from inside the press.
    EXPECT_TRUE(selected_.empty()) << "press on " << press.radio;
    // The selection is only delivered once the queue runs, which is why selected_ is checked right
    // after the press and again after the pump.
    guitest::Pump(30);
    EXPECT_EQ(press.selected, selected_) << "press on " << press.radio;
  }
}

TEST_F(RadioTest, WithNoneCheckedTheFirstPressChecksOne) {
  VoRadioButtonGroup group;
  group.Add(radios_[0]).Add(radios_[1]).Add(radios_[2]);
  // With none checked FindChecked() leaves no selection, yet the first press still checks a
  // button.
  group.FindChecked();
  EXPECT_EQ(nullptr, group.GetSelectedButton());
  guitest::PlayMouse(radios_[2], "down");
  EXPECT_EQ("001", Checked());
  guitest::Pump(30);
  guitest::PlayMouse(radios_[0], "down");
  EXPECT_EQ("100", Checked());
  guitest::Pump(30);
  // The two queued selections arrive in press order: 12 and then 10.
  EXPECT_EQ((std::vector<int>{12, 10}), selected_);
  EXPECT_EQ(radios_[0], group.GetSelectedButton());
}

TEST_F(RadioTest, AnUngroupedButtonAndAnEmptyGroupDoNothing) {
  // A radio in no group ignores the press and queues no selection.
  guitest::PlayMouse(radios_[1], "down");
  guitest::Pump(30);
  EXPECT_EQ("000", Checked());
  EXPECT_TRUE(selected_.empty());
  VoRadioButtonGroup empty;
  EXPECT_EQ(nullptr, empty.GetFirst());
  EXPECT_EQ(nullptr, empty.GetLast());
  EXPECT_EQ(nullptr, empty.GetSelectedButton());
  empty.Select(0);
  EXPECT_EQ(-1, empty.GetSelectedIndex());
}

TEST_F(RadioTest, FitsToItsImageAndLabel) {
  VoRadioButton* radio = radios_[1];
  int tw = 0, th = 0;
  radio->GetTextExtent("Current page", &tw, &th);
  ASSERT_GT(th, 0);
  EXPECT_EQ(6, radio->GetSpacing());
  // Width is text width + spacing 6 + image width 13; height is the larger of the text height and
  // the image height of 13.
  EXPECT_EQ(wxSize(tw + 6 + 13, std::max(th, 13)), radio->GetSize());
  EXPECT_EQ(wxPoint(10, 35), radio->GetPosition());

  // An image taller than the text gives the height; a larger font the text.
  auto* tall = new VoRadioButton(frame_, wxID_ANY, SolidBitmap(13, 60, kUnchecked), SolidBitmap(13, 60, kChecked),
                                 "Pages", wxPoint(150, 0));
  // An image 60 pixels tall sets the height.
  EXPECT_EQ(60, tall->GetSize().y);
  wxFont big = radio->GetFont();
  big.SetPointSize(big.GetPointSize() * 6);
  // A font six times larger makes the text taller than 60, so the text height wins; the position
  // stays unchanged.
  tall->SetTextFont(big);
  tall->GetTextExtent("Pages", &tw, &th);
  EXPECT_GT(th, 60);
  EXPECT_EQ(wxSize(tw + 6 + 13, th), tall->GetSize());
  EXPECT_EQ(wxPoint(150, 0), tall->GetPosition());

  // No resize on a spacing change; chained calls.
  radio->SetSpacing(10).SetSpacing(12);
  EXPECT_EQ(12, radio->GetSpacing());
  radio->FitToContent();
  radio->GetTextExtent("Current page", &tw, &th);
  EXPECT_EQ(tw + 12 + 13, radio->GetSize().x);
}

TEST_F(RadioTest, DrawsTheImageCentredAndTheLabelBesideIt) {
  VoRadioButtonGroup group;
  group.Add(radios_[0]).Add(radios_[1]).Add(radios_[2]);
  group.Select(2);
  auto* tall = new VoRadioButton(frame_, wxID_ANY, SolidBitmap(13, 13, kUnchecked), SolidBitmap(13, 13, kChecked),
                                 "Pages", wxPoint(150, 10), wxDefaultSize);
  // At height 40 the 13-pixel image starts at (40 - 13) / 2 = 13, so it covers frame rows 23..35
  // with the piece above and below.
  tall->SetSize(tall->GetSize().x, 40);
  tall->SetBackgroundBitmap(SolidBitmap(200, 40, kPiece));
  tall->SetTextColour(wxColour(200, 0, 0));
  frame_->Show();
  wxImage shot = guitest::GrabWhen(frame_, [](const wxImage& image) {
    return PixelAt(image, 156, 10 + 13) == kUnchecked && PixelAt(image, 16, 10 + 50 + 6) == kChecked;
  });
  // Image at y (40 - 13) / 2 = 13.
  EXPECT_EQ(kPiece, PixelAt(shot, 156, 10 + 12));
  EXPECT_EQ(kUnchecked, PixelAt(shot, 156, 10 + 13));
  EXPECT_EQ(kUnchecked, PixelAt(shot, 156, 10 + 25));
  EXPECT_EQ(kPiece, PixelAt(shot, 156, 10 + 26));
  // Some red text right of the image and the gap.
  int red = 0;
  // Counts reddish pixels right of the image and the gap, from x 169 to the button's right edge.
  for (int y = 10; y < 50; ++y)
    for (int x = 150 + 13 + 6; x < 150 + tall->GetSize().x; ++x)
      if (shot.GetRed(x, y) > 150 && shot.GetGreen(x, y) < 100) ++red;
  EXPECT_GT(red, 5);
  EXPECT_EQ(kChecked, PixelAt(shot, 16, 10 + 50 + 6));
}

}  // namespace
