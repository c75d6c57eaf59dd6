// Shaped top-level windows: the main-window base cut to its mask image (as
// the X server holds the shape), the rounded-rectangle region, and the
// plain message dialog.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/statbmp.h>

#include "core/image_util.h"
#include "gui_test_support.h"
#include "staged_theme.h"
#include "window/base/control_shape.h"
#include "window/base/ky_dazzle_frame.h"
#include "window/base/round_rect_region.h"
#include "window/base/ru_message_dialog.h"

namespace {

class ShapedTest : public ::testing::Test {
 protected:
  guitest::StagedTheme theme_;
  void TearDown() override {
    guitest::Pump(20);
  }
};

wxRegion Union(const std::vector<wxRect>& rects) {
  wxRegion region;
  for (const wxRect& r : rects) region.Union(r);
  return region;
}

// The mask must be set before Create(), which takes the frame's size and shape from it; the
// DazzleFrameMask cases below show Create() failing when it is missing or empty.
TEST_F(ShapedTest, DazzleFrameHasItsMasksSizeAndOutline) {
  auto* frame = new KYDazzleFrame;
  wxBitmap* mask = ImageUtil::CreateThemeBitmap("image/screen1.png", wxBITMAP_TYPE_PNG);
  ASSERT_NE(nullptr, mask);
  frame->SetMask(mask);
  ASSERT_TRUE(frame->Create(nullptr, 2000, "Osprey", wxPoint(20, 30)));
  EXPECT_EQ("frame", frame->GetName());
  EXPECT_EQ(mask->GetSize(), frame->GetSize());
  EXPECT_TRUE(frame->HasFlag(wxFRAME_SHAPED));
  frame->Show();
  // Waits until the server reports more than one rectangle, the sign that the shape has been
  // applied, since an unshaped window's shape is its single whole rectangle; on failure it prints
  // the count and the X window.
  ASSERT_TRUE(guitest::RunUntil([&] { return guitest::WindowShape(frame).size() > 1; }))
      << guitest::WindowShape(frame).size() << " rectangles, x window " << guitest::XWindowOf(frame);

  // The rectangles are in window coordinates, so the union's box starts at 0,0 whatever the
  // frame's position of 20,30.
  const std::vector<wxRect> shape = guitest::WindowShape(frame);
  wxRegion onServer = Union(shape);
  EXPECT_EQ(wxRect(0, 0, 756, 561), onServer.GetBox());
  // Cut corners, a whole body.
  for (wxPoint corner : {wxPoint(0, 0), wxPoint(755, 0), wxPoint(0, 560), wxPoint(755, 560), wxPoint(2, 1)})
    EXPECT_EQ(wxOutRegion, onServer.Contains(corner)) << corner.x << "," << corner.y;
  // The middles of the top, left and right edges lie inside while the four corners and (2,1) lie
  // outside, so the cut reaches more than one pixel in from each corner.
  for (wxPoint inside : {wxPoint(378, 0), wxPoint(0, 280), wxPoint(378, 280), wxPoint(755, 280), wxPoint(10, 10)})
    EXPECT_EQ(wxInRegion, onServer.Contains(inside)) << inside.x << "," << inside.y;
  // Exactly the mask's opaque pixels.
  wxRegion difference = onServer;
  // Xor keeps only the pixels in exactly one of the two regions, so an empty result means the
  // server's shape and MakeMaskRegion(*mask) agree pixel for pixel.
  difference.Xor(MakeMaskRegion(*mask));
  EXPECT_TRUE(difference.IsEmpty());
  // Creating, shaping and showing the frame must raise no assertion.
  EXPECT_TRUE(guitest::AssertMessages().empty());
  frame->Destroy();
}

// One bad-mask case: `what` names the test, `withBitmap` says whether a blank wxBitmap is set
// instead of none, and `report` is the one assertion message Create() is expected to raise.
struct MissingMask {
  const char* what;
  bool withBitmap;
  const char* report;
};

// Lets gtest print a case by its name rather than as raw bytes.
void PrintTo(const MissingMask& c, std::ostream* os) { *os << c.what; }

class DazzleFrameMask : public ShapedTest, public ::testing::WithParamInterface<MissingMask> {};

TEST_P(DazzleFrameMask, IsReportedAndNothingIsCreated) {
  auto* frame = new KYDazzleFrame;
  // A default-constructed wxBitmap is not IsOk(), which gives the Empty case; with no SetMask()
  // call the mask stays null.
  if (GetParam().withBitmap) frame->SetMask(new wxBitmap);
  EXPECT_FALSE(frame->Create(nullptr, wxID_ANY, "Osprey"));
  // Exactly one message is expected, the one for this case.
  EXPECT_EQ(std::vector<std::string>{GetParam().report}, guitest::AssertMessages());
  // A null handle shows that the failed Create() made no native window.
  EXPECT_EQ(nullptr, frame->GetHandle());
  // Since Create() failed and no native window exists, the frame is deleted directly instead of
  // through Destroy().
  delete frame;
}

// The name generator returns `what`, so the two cases run as
// Cases/DazzleFrameMask.IsReportedAndNothingIsCreated/Null and /Empty.
INSTANTIATE_TEST_SUITE_P(Cases, DazzleFrameMask,
                         ::testing::Values(MissingMask{"Null", false, "kyDazzleFrame::Create():mask != NULL failed"},
                                           MissingMask{"Empty", true, "kyDazzleFrame::Create():mask->IsOk() failed"}),
                         [](const ::testing::TestParamInfo<MissingMask>& info) { return info.param.what; });

// The right and bottom edges are exclusive: (1, 1, 299, 199) gives a 298 x 198 box covering x
// 1..298 and y 1..198, so (299,100) and (150,199) lie outside.
TEST(RoundRectRegion, HasTheRectangleAndRoundCornersOfTheGivenSize) {
  wxRegion region = MakeRoundRectRegion(1, 1, 299, 199, 10, 10);
  EXPECT_EQ(wxRect(1, 1, 298, 198), region.GetBox());
  struct {
    int x, y;
    bool in;
  } points[] = {{1, 1, false},    {3, 1, false},    {4, 1, true},     {150, 1, true},  {295, 1, true},
                {296, 1, false},  {1, 3, false},    {1, 4, true},     {2, 3, true},    {1, 100, true},
                {298, 100, true}, {299, 100, false}, {298, 198, false}, {295, 198, true}, {150, 199, false},
                {0, 100, false},  {298, 195, true},  {298, 196, false}};
  // The top row begins three pixels in from the corner ((3,1) out, (4,1) in), and the corner's
  // mirror points (296,1), (1,3), (298,196) are out likewise.
  for (const auto& p : points)
    EXPECT_EQ(p.in ? wxInRegion : wxOutRegion, region.Contains(p.x, p.y)) << p.x << "," << p.y;
  // Both round corners of a row mirror each other, and the top the bottom.
  for (int y = 1; y < 199; ++y)
    for (int x = 1; x < 299; ++x)
      ASSERT_EQ(region.Contains(x, y), region.Contains(299 - 1 - (x - 1), 199 - 1 - (y - 1))) << x << "," << y;
}

TEST(RoundRectRegion, SmallEllipsesAndSwappedEdges) {
  // A 1 x 1 ellipse cuts nothing, so even the corner pixel (0,0) stays inside.
  EXPECT_EQ(wxInRegion, MakeRoundRectRegion(0, 0, 10, 10, 1, 1).Contains(0, 0));
  // Edges given right-to-left and bottom-to-top are put in order: (10, 10, 0, 0) gives the same
  // box as (0, 0, 10, 10).
  EXPECT_EQ(wxRect(0, 0, 10, 10), MakeRoundRectRegion(10, 10, 0, 0, 1, 8).GetBox());
  // Equal left and right edges give zero width and so an empty region, whatever the ellipse.
  EXPECT_TRUE(MakeRoundRectRegion(5, 5, 5, 20, 4, 4).IsEmpty());
  // An ellipse larger than the rectangle is cut to it: a full ellipse.
  wxRegion ellipse = MakeRoundRectRegion(0, 0, 20, 10, 100, 100);
  // With 100 x 100 asked for a 20 x 10 rectangle, the region is the ellipse filling the box: its
  // corner is outside and its centre (10,5) inside.
  EXPECT_EQ(wxRect(0, 0, 20, 10), ellipse.GetBox());
  EXPECT_EQ(wxOutRegion, ellipse.Contains(0, 0));
  EXPECT_EQ(wxInRegion, ellipse.Contains(10, 5));
}

TEST_F(ShapedTest, MessageDialogHasItsButtonsAndTheInformationImage) {
  RuMessageDialog dialog(nullptr, wxID_ANY, nullptr, "The file list is empty.", "Osprey");
  EXPECT_EQ("dialog", dialog.GetName());
  ASSERT_NE(nullptr, dialog.GetOkButton());
  EXPECT_EQ(50, dialog.GetOkButton()->GetId());
  EXPECT_EQ("ok", dialog.GetOkButton()->GetLabel());
  EXPECT_EQ("button", dialog.GetOkButton()->GetName());
  EXPECT_EQ(51, dialog.GetCancelButton()->GetId());
  EXPECT_EQ("cancel", dialog.GetCancelButton()->GetLabel());
  ASSERT_NE(nullptr, dialog.GetIcon());
  EXPECT_EQ(wxSize(32, 32), dialog.GetIcon()->GetSize());
  // The image is shown by a child found by the name "staticBitmap".
  EXPECT_NE(nullptr, dynamic_cast<wxStaticBitmap*>(dialog.FindWindow("staticBitmap")));
  // SetButtonLabels() relabels the existing OK and Cancel buttons in place.
  dialog.SetButtonLabels("Yes", "No");
  EXPECT_EQ("Yes", dialog.GetOkButton()->GetLabel());
  EXPECT_EQ("No", dialog.GetCancelButton()->GetLabel());

  wxClassInfo* info = wxClassInfo::FindClass("RuMessageDialog");
  ASSERT_NE(nullptr, info);
  // The class is registered with wxWidgets RTTI as a kind of wxDialog, but without a constructor
  // for dynamic creation.
  EXPECT_FALSE(info->IsDynamic());
  EXPECT_TRUE(info->IsKindOf(wxCLASSINFO(wxDialog)));
}

TEST_F(ShapedTest, MessageDialogKeepsTheIconItIsGiven) {
  auto* icon = new wxBitmap(16, 16);
  RuMessageDialog dialog(nullptr, wxID_ANY, icon, "Text", "Osprey");
  // The dialog keeps the very pointer it is given instead of loading its own image.
  EXPECT_EQ(icon, dialog.GetIcon());
}

TEST_F(ShapedTest, MessageDialogWithoutTheImageShowsTheTextAlone) {
  // With the theme archive pointing at a path that does not exist the image cannot load, and the
  // dialog leaves out both the icon and its static bitmap.
  ImageUtil::SetThemeArchive("/nonexistent/theme.zip");
  RuMessageDialog dialog(nullptr, wxID_ANY, nullptr, "Text", "Osprey");
  EXPECT_EQ(nullptr, dialog.GetIcon());
  EXPECT_EQ(nullptr, dialog.FindWindow("staticBitmap"));
}

class MessageDialogButton : public ShapedTest, public ::testing::WithParamInterface<int> {};

TEST_P(MessageDialogButton, EndsTheModalLoopWithItsId) {
  RuMessageDialog dialog(nullptr, wxID_ANY, nullptr, "Convert the files?", "Osprey");
  guitest::InputScript script;
  // The step runs from inside ShowModal()'s loop, once the dialog is modal and on screen, and
  // sends the button event a click would send.
  script.Then([&] { return dialog.IsModal() && dialog.IsShownOnScreen(); },
              [&] {
                // 50 picks the OK button and any other parameter the Cancel button, whose id is
                // 51.
                wxButton* button = GetParam() == 50 ? dialog.GetOkButton() : dialog.GetCancelButton();
                wxCommandEvent click(wxEVT_BUTTON, button->GetId());
                click.SetEventObject(button);
                button->GetEventHandler()->ProcessEvent(click);
              });
  // ShowModal() returns the id of the button whose event ended the loop.
  EXPECT_EQ(GetParam(), dialog.ShowModal());
  // Proves the click step actually ran before the loop ended.
  EXPECT_TRUE(script.Done());
}

// One run for the OK button's id and one for the Cancel button's.
INSTANTIATE_TEST_SUITE_P(Ids, MessageDialogButton, ::testing::Values(50, 51));

}  // namespace
