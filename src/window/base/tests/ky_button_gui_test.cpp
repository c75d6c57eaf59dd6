// The image push buttons: their state tables driven by mouse events, what
// each state draws, their precondition reports, who deletes their images,
// and their shapes; and the run-time class names of the toolkit's buttons.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "core/image_util.h"
#include "gui_test_support.h"
#include "mouse_script.h"
#include "test_bitmaps.h"
#include "window/base/control_shape.h"
#include "window/base/ky_button.h"
#include "window/base/ky_decoration_button.h"
#include "window/base/tu_piece_window.h"

namespace {

using guitest::SolidBitmap;

// Each image has its own colour, so one sampled pixel tells which image a button shows; kPanel is
// the panel's solid background.
const wxColour kNormal(200, 40, 40), kCurrent(40, 160, 40), kPressed(40, 40, 200), kDisabled(128, 128, 128),
    kFocus(230, 200, 30), kPanel(20, 30, 60);

// One row: mouse words from a new button, then its state, the clicks it
// sent and the colour it shows.
struct StateRow {
  const char* script;
  int state;
  // The number of wxEVT_BUTTON events that reached the panel.
  int clicks;
  wxColour shown;
};

class PushButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_ = new wxFrame(nullptr, wxID_ANY, "push buttons", wxPoint(0, 0), wxSize(200, 120));
    // The panel's solid background is what the buttons erase with, so a transparent pixel of a
    // button shows kPanel.
    panel_ = new TuPieceWindow(frame_, new wxBitmap(SolidBitmap(200, 120, kPanel)), wxID_ANY, wxPoint(0, 0),
                               wxSize(200, 120));
    // Button events travel up to the panel. Each one is counted, and its id must match the id of
    // the window that sent it.
    panel_->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
      clicks_.push_back(e.GetId());
      EXPECT_EQ(e.GetId(), static_cast<wxWindow*>(e.GetEventObject())->GetId());
    });
  }
  void TearDown() override {
    frame_->Destroy();
    guitest::Pump(20);
  }
  // The images are given in the constructor's order: normal, current and pressed, then focus and
  // disabled after the position. Each button is 20 x 20 at (30, 40).
  KyButton* MakeKyButton(wxWindowID id = 101) {
    return new KyButton(panel_->GetBackground(), new wxBitmap(SolidBitmap(20, 20, kNormal)),
                        new wxBitmap(SolidBitmap(20, 20, kCurrent)), new wxBitmap(SolidBitmap(20, 20, kPressed)),
                        panel_, id, wxPoint(30, 40), new wxBitmap(SolidBitmap(20, 20, kFocus)),
                        new wxBitmap(SolidBitmap(20, 20, kDisabled)));
  }
  KYDecorationButton* MakeDecorationButton(wxWindowID id = 102) {
    // The decoration button takes only its normal image when it is made; the other slots are
    // filled one by one.
    auto* button = new KYDecorationButton(new wxBitmap(SolidBitmap(20, 20, kNormal)), panel_, id, wxPoint(30, 40));
    button->SetBitmap(KYDecorationButton::SLOT_CURRENT, new wxBitmap(SolidBitmap(20, 20, kCurrent)));
    button->SetBitmap(KYDecorationButton::SLOT_PRESSED, new wxBitmap(SolidBitmap(20, 20, kPressed)));
    button->SetBitmap(KYDecorationButton::SLOT_DISABLED, new wxBitmap(SolidBitmap(20, 20, kDisabled)));
    button->SetBitmap(KYDecorationButton::SLOT_FOCUS, new wxBitmap(SolidBitmap(20, 20, kFocus)));
    return button;
  }
  // Each row on a new button.
  template <size_t N, typename Make>
  void PlayRows(const StateRow (&rows)[N], Make make) {
    frame_->Show();
    for (const StateRow& row : rows) {
      // The click list is cleared for each row and each button is destroyed after its row, so no
      // row sees another row's state or events.
      clicks_.clear();
      auto* button = make();
      guitest::PlayMouse(button, row.script);
      EXPECT_EQ(row.state, button->GetState()) << row.script;
      EXPECT_EQ(row.clicks, static_cast<int>(clicks_.size())) << row.script;
      EXPECT_EQ(row.shown, Shown(button, row.shown)) << row.script;
      button->Destroy();
    }
    // Checked once after all the rows: none of them may have raised a toolkit report.
    EXPECT_EQ(std::vector<std::string>{}, guitest::AssertMessages());
  }
  // The colour shown in the middle of the button, once it is the expected one.
  wxColour Shown(wxWindow* button, const wxColour& expected) {
    // The point sampled is the middle of a 20 x 20 button.
    return guitest::ColourAt(frame_, button->GetPosition() + wxPoint(10, 10), expected);
  }

  wxFrame* frame_ = nullptr;
  TuPieceWindow* panel_ = nullptr;
  std::vector<int> clicks_;
};

TEST_F(PushButtonTest, KyButtonStateTable) {
  // States: 0 normal, 1 current, 2 pressed. A click is sent only on a release over the button
  // after a press inside it. A release after leaving and coming back sends none, and a
  // double-click adds no second click. Disabling keeps the state but shows the disabled image.
  const StateRow rows[] = {
      {"", 0, 0, kNormal},
      {"enter", 1, 0, kCurrent},
      {"enter leave", 0, 0, kNormal},
      {"enter down", 2, 0, kPressed},
      {"enter down up", 1, 1, kCurrent},
      {"enter down leave enter up", 1, 0, kCurrent},
      {"enter down leave", 0, 0, kNormal},
      {"enter down up dclick up", 1, 1, kCurrent},
      {"enter up", 1, 0, kCurrent},
      {"enter disable", 1, 0, kDisabled},
      {"enter disable enable", 1, 0, kCurrent},
      {"enter down disable enable", 2, 0, kPressed},
  };
  PlayRows(rows, [this] { return MakeKyButton(); });
}

TEST_F(PushButtonTest, KyDecorationButtonStateTable) {
  // The decoration button uses other state numbers: 5 while hovered and 3 after a click. A release
  // with no press sends nothing, and disabling then enabling returns to the hover state.
  const StateRow rows[] = {
      {"", 0, 0, kNormal},
      {"enter", 5, 0, kCurrent},
      {"enter leave", 0, 0, kNormal},
      {"enter down", 2, 0, kPressed},
      // After a click only the normal image shows until the pointer moves on.
      {"enter down up", 3, 1, kNormal},
      {"enter down up leave", 0, 1, kNormal},
      {"enter down leave enter up", 5, 0, kCurrent},
      {"enter down up dclick up", 3, 1, kNormal},
      {"up", 0, 0, kNormal},
      {"disable", 0, 0, kDisabled},
      {"enter disable enable", 5, 0, kCurrent},
  };
  PlayRows(rows, [this] { return MakeDecorationButton(); });
}

TEST_F(PushButtonTest, FocusShowsTheFocusImageInTheNormalState) {
  frame_->Show();
  KyButton* ky = MakeKyButton();
  KYDecorationButton* decoration = MakeDecorationButton();
  // The button is moved clear of the KyButton at (30, 40), so each button's sample reads its own
  // pixels.
  decoration->Move(80, 40);
  for (wxWindow* button : std::vector<wxWindow*>{ky, decoration}) {
    // Other windows on a busy display may take the focus away: ask again.
    bool focusShown = guitest::RunUntil(
        [&] {
          if (!button->HasFocus()) {
            frame_->Raise();
            button->SetFocus();
            return false;
          }
          return Shown(button, kFocus) == kFocus;
        },
        15000);
    EXPECT_TRUE(focusShown);
    // Hover wins over focus: the current image replaces the focus image.
    guitest::PlayMouse(button, "enter");
    EXPECT_EQ(kCurrent, Shown(button, kCurrent));
  }
}

TEST_F(PushButtonTest, KyButtonErasesWithThePieceOfItsParentsBackground) {
  wxImage face = guitest::SolidImage(20, 20, kNormal);
  // Worked: the 4 x 4 black corner is masked. Pixel (31, 41), one in from the button's corner at
  // (30, 40), shows the panel colour through the erase, and (40, 50) shows the face.
  face.SetRGB(wxRect(0, 0, 4, 4), 0, 0, 0);
  face.SetMaskColour(0, 0, 0);
  auto* button = new KyButton(panel_->GetBackground(), new wxBitmap(face), nullptr, nullptr, panel_, 101,
                              wxPoint(30, 40));
  frame_->Show();
  // The grab is repeated until both pixels are right; the checks below are made on that picture.
  wxImage shot = guitest::GrabWhen(frame_, [](const wxImage& image) {
    return guitest::PixelAt(image, 31, 41) == kPanel && guitest::PixelAt(image, 40, 50) == kNormal;
  });
  EXPECT_EQ(kPanel, guitest::PixelAt(shot, 31, 41));
  EXPECT_EQ(kNormal, guitest::PixelAt(shot, 40, 50));
  // No size was given, so the button takes its image's size, and its best size is the same.
  EXPECT_EQ(wxSize(20, 20), button->GetSize());
  EXPECT_EQ(wxSize(20, 20), button->GetBestSize());
  EXPECT_EQ("control", button->GetName());
  EXPECT_EQ(std::vector<std::string>{}, guitest::AssertMessages());
}

// The reports of a missing or empty normal image: nothing is drawn or
// measured, and the button goes on with size 0 x 0.
struct ReportRow {
  const char* what;
  bool decoration;
  bool emptyImage;  // else null
  // The reports expected while the button is created and while it is measured, in their order.
  std::vector<std::string> onCreate, onMeasure;
};

TEST_F(PushButtonTest, MissingNormalImageIsReported) {
  const ReportRow rows[] = {
      {"KyButton null", false, false, {"KyButton::Create():normal != NULL failed"},
       {"KyButton::DoGetBestSize():normal != NULL failed"}},
      {"KyButton empty", false, true,
       {"KyButton::Create():normal->IsOk() failed", "KyButton::DoSetShape():bitmap.IsOk() failed"},
       {"KyButton::DoGetBestSize():normal->IsOk() failed"}},
      {"decoration null", true, false, {"kyDecorationButton::Create():normal != NULL failed"},
       {"kyDecorationButton::DoGetBestSize():normal != NULL failed"}},
      {"decoration empty", true, true, {"kyDecorationButton::Create():normal->IsOk() failed"},
       {"kyDecorationButton::DoGetBestSize():normal->IsOk() failed"}},
  };
  frame_->Show();
  for (const ReportRow& row : rows) {
    guitest::ClearAsserts();
    // An empty wxBitmap exists but is not ok, while null is no bitmap at all.
    wxBitmap* normal = row.emptyImage ? new wxBitmap : nullptr;
    wxControl* button;
    if (row.decoration)
      button = new KYDecorationButton(normal, panel_, wxID_ANY, wxPoint(5, 5));
    else
      button = new KyButton(panel_->GetBackground(), normal, nullptr, nullptr, panel_, wxID_ANY, wxPoint(5, 5));
    // The KyButton with an empty image also reports from shaping itself; the decoration button
    // does not.
    EXPECT_EQ(row.onCreate, guitest::AssertMessages()) << row.what;
    EXPECT_EQ(wxSize(0, 0), button->GetSize()) << row.what;
    guitest::ClearAsserts();
    // Invalidating makes GetBestSize call DoGetBestSize again, so its report shows up here.
    button->InvalidateBestSize();
    EXPECT_EQ(wxSize(0, 0), button->GetBestSize()) << row.what;
    EXPECT_EQ(row.onMeasure, guitest::AssertMessages()) << row.what;
    // Given room, the paint reports and draws nothing.
    guitest::ClearAsserts();
    button->SetSize(20, 20);
    // The frame is grabbed again and again until some report has arrived.
    guitest::RunUntil([&] {
      guitest::GrabWindow(frame_);
      return !guitest::AssertMessages().empty();
    });
    // Worked: the decoration row with an empty image expects
    // "kyDecorationButton::OnPaint():normal->IsOk() failed".
    std::string paintReport = std::string(row.decoration ? "kyDecorationButton" : "KyButton") +
                              "::OnPaint():" + (row.emptyImage ? "normal->IsOk()" : "normal != NULL") + " failed";
    ASSERT_FALSE(guitest::AssertMessages().empty()) << row.what;
    // Only the first report is compared, since later paints may add more.
    EXPECT_EQ(paintReport, guitest::AssertMessages().front()) << row.what;
    button->Destroy();
  }
}

TEST_F(PushButtonTest, EmptyOverlayIsReportedAndTheNormalImageStays) {
  // The current image is an empty bitmap and the pressed image is null.
  auto* button = new KyButton(panel_->GetBackground(), new wxBitmap(SolidBitmap(20, 20, kNormal)), new wxBitmap,
                              nullptr, panel_, 101, wxPoint(30, 40));
  frame_->Show();
  guitest::PlayMouse(button, "enter");
  // The reports are cleared after entering, so only the reports from the hover's paint are read.
  guitest::ClearAsserts();
  EXPECT_EQ(kNormal, Shown(button, kNormal));
  ASSERT_FALSE(guitest::AssertMessages().empty());
  EXPECT_EQ("KyButton::OnPaint():current->IsOk() failed", guitest::AssertMessages().front());
  // A missing overlay is no fault: the state shows the normal image.
  guitest::ClearAsserts();
  // A press with no pressed image shows the normal image and raises no report.
  guitest::PlayMouse(button, "down");
  EXPECT_EQ(kNormal, Shown(button, kNormal));
  EXPECT_EQ(std::vector<std::string>{}, guitest::AssertMessages());
}

TEST_F(PushButtonTest, AnImageHeldInTwoPlacesIsDeletedOnce) {
  int deleted = 0;
  // CountedBitmap raises the counter when it is deleted, so the count tells how many deletes
  // happened.
  auto* normal = new guitest::CountedBitmap(SolidBitmap(20, 20, kNormal), &deleted);
  auto* pressed = new guitest::CountedBitmap(SolidBitmap(20, 20, kPressed), &deleted);
  // The normal image used as the disabled one.
  delete new KyButton(panel_->GetBackground(), normal, nullptr, pressed, panel_, wxID_ANY, wxPoint(0, 0), nullptr,
                      normal);
  // Two bitmaps and two deletes: normal, held both as the normal and the disabled image, was freed
  // once.
  EXPECT_EQ(2, deleted);

  deleted = 0;
  auto* face = new guitest::CountedBitmap(SolidBitmap(20, 20, kNormal), &deleted);
  auto* hover = new guitest::CountedBitmap(SolidBitmap(20, 20, kCurrent), &deleted);
  auto* decoration = new KYDecorationButton(face, panel_, wxID_ANY);
  // The same bitmap as current and pressed.
  decoration->SetBitmaps(face, hover, hover, nullptr);
  delete decoration;
  // face is passed again as the normal image, and hover as both current and pressed; two deletes
  // mean neither was freed twice.
  EXPECT_EQ(2, deleted);
}

TEST_F(PushButtonTest, ShapesFollowTheNormalImage) {
  // Black corners: the mask colour of an image that has no mask set.
  wxImage plain = guitest::SolidImage(20, 20, kNormal);
  // Worked: the 5 x 5 black block covers (2, 2), while (10, 10) stays kNormal.
  plain.SetRGB(wxRect(0, 0, 5, 5), 0, 0, 0);
  wxImage masked = plain;
  masked.SetMaskColour(0, 0, 0);

  auto* rectangular = new KyButton(nullptr, new wxBitmap(plain), nullptr, nullptr, panel_, wxID_ANY);
  // An image with no mask gives no region, so the button stays a plain rectangle.
  EXPECT_TRUE(GetControlRegion(rectangular).IsEmpty());

  auto* cut = new KyButton(nullptr, new wxBitmap(masked), nullptr, nullptr, panel_, wxID_ANY);
  EXPECT_EQ(wxOutRegion, GetControlRegion(cut).Contains(2, 2));
  EXPECT_EQ(wxInRegion, GetControlRegion(cut).Contains(10, 10));

  // The decoration button is cut by the stored mask colour all the same.
  auto* decoration = new KYDecorationButton(new wxBitmap(plain), panel_, wxID_ANY);
  EXPECT_EQ(wxOutRegion, GetControlRegion(decoration).Contains(2, 2));
  EXPECT_EQ(wxInRegion, GetControlRegion(decoration).Contains(10, 10));
  EXPECT_EQ(std::vector<std::string>{}, guitest::AssertMessages());
}

TEST_F(PushButtonTest, EnableReportsWhetherTheFlagChanged) {
  KyButton* ky = MakeKyButton();
  // KyButton answers whether the enabled flag changed. It starts enabled, so only the first
  // disable returns true.
  EXPECT_FALSE(ky->Enable(true));
  EXPECT_TRUE(ky->Enable(false));
  EXPECT_FALSE(ky->Enable(false));
  KYDecorationButton* decoration = MakeDecorationButton();
  // The decoration button answers true to being enabled while it is already enabled, and Disable
  // clears its own flag.
  EXPECT_TRUE(decoration->Enable(true));
  EXPECT_TRUE(decoration->Disable());
  EXPECT_FALSE(decoration->IsThisEnabled());
}

TEST(ToolkitButtonClasses, AreCreatableByTheirRunTimeNames) {
  for (const char* name : {"KyButton", "KYDecorationButton", "VoBitmapButton", "TuButton", "VoRadioButton"}) {
    // Each object is built by its registered name with its default constructor, so it has no
    // parent window to delete it; the unique_ptr does that.
    std::unique_ptr<wxObject> made(wxCreateDynamicObject(name));
    ASSERT_NE(nullptr, made) << name;
    EXPECT_TRUE(made->IsKindOf(wxCLASSINFO(wxControl))) << name;
    // The registered name keeps its exact case, such as KYDecorationButton.
    EXPECT_EQ(wxString(name), made->GetClassInfo()->GetClassName());
  }
}

}  // namespace
