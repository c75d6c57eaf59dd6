// Labels and window dragging: labels sized to their text, drags by caption
// labels and texts (with real mouse capture), the hyperlink's
// cursors and browser, and a picture of the labels on a skinned dialog face.
#include <dlfcn.h>

#include <cctype>
#include <functional>
#include <memory>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/settings.h>

#include "core/image_util.h"
#include "gui_test_support.h"
#include "picture_checks.h"
#include "mouse_script.h"
#include "staged_theme.h"
#include "test_bitmaps.h"
#include "window/base/ky_hyperlink_ctrl.h"
#include "window/base/ky_static_label.h"
#include "window/base/ky_title_label.h"
#include "window/base/my_static_text.h"
#include "window/base/text_extent.h"
#include "window/base/tu_piece_window.h"
#include "window/base/vo_window_move.h"

namespace {

// Both the controls and the expected text boxes take their font from here, so TextExtent measures
// the same bold default GUI font the control was given.
wxFont BoldGuiFont() { return wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold(); }

// Each case gets a borderless 420x280 frame at screen point (100, 120) and a dark blue bitmap of
// the same size, which labels take as their parent background; theme_ lives as long as the case.
class LabelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_ = new wxFrame(nullptr, wxID_ANY, "labels", wxPoint(100, 120), wxSize(420, 280), wxBORDER_NONE);
    background_ = guitest::SolidBitmap(420, 280, wxColour(30, 50, 80));
  }
  void TearDown() override {
    // Deleted at once: a frame left for idle time could still paint labels
    // whose background bitmaps the case has freed.
    delete frame_;
    frame_ = nullptr;
    guitest::Pump(20);
  }
  // ASSERT_TRUE here returns only from this helper, so a case that calls it goes on after a
  // failure, with the failure already recorded.
  void ShowFrame() {
    frame_->Show();
    ASSERT_TRUE(guitest::RunUntil([&] { return frame_->IsShownOnScreen(); }));
    guitest::Pump(50);
  }
  // Waits until the X server has the frame at `at`.
  bool FrameAt(wxPoint at) {
    // Polls instead of reading once, because a move shows in GetScreenPosition only after the
    // server has applied it; the result is RunUntil's, so a caller can ASSERT on it.
    return guitest::RunUntil([&] { return frame_->GetScreenPosition() == at; });
  }
  guitest::StagedTheme theme_;
  wxFrame* frame_ = nullptr;
  wxBitmap background_;
};

// Each name must be registered with wxWidgets' class information, derive from wxControl and be
// default-creatable; the unique_ptr then deletes an object whose Create was never called.
TEST_F(LabelTest, ClassesAreKnownByNameAndCreatable) {
  for (const char* name : {"KyStaticLabel", "MyStaticText", "KyHyperlinkCtrl"}) {
    wxClassInfo* info = wxClassInfo::FindClass(name);
    ASSERT_NE(nullptr, info) << name;
    EXPECT_TRUE(info->IsKindOf(wxCLASSINFO(wxControl))) << name;
    std::unique_ptr<wxObject> made(info->CreateObject());
    EXPECT_NE(nullptr, made) << name;
  }
}

// The size is always TextExtent of the current text and font, while SetText and SetTextFont keep
// the top-left corner at (20, 10): the long caption widens it, "A" narrows it below "About", and
// the doubled font makes it taller.
TEST_F(LabelTest, StaticLabelFitsItsTextFromItsTopLeftCorner) {
  wxFont font = BoldGuiFont();
  auto* label = new KyStaticLabel(&background_, "About", frame_, wxID_ANY, wxPoint(20, 10), font, *wxWHITE);
  EXPECT_EQ("control", label->GetName());
  EXPECT_EQ(TextExtent("About", font), label->GetSize());
  EXPECT_EQ(label->GetSize(), label->GetBestSize());

  const wxSize shortSize = label->GetSize();
  label->SetText("About Osprey converter");
  EXPECT_EQ(wxPoint(20, 10), label->GetPosition());
  EXPECT_EQ(TextExtent("About Osprey converter", font), label->GetSize());
  EXPECT_GT(label->GetSize().x, shortSize.x);

  label->SetText("A");
  EXPECT_EQ(wxPoint(20, 10), label->GetPosition());
  EXPECT_LT(label->GetSize().x, shortSize.x);

  wxFont big = font.Scaled(2.0f);
  label->SetTextFont(big);
  EXPECT_EQ(TextExtent("A", big), label->GetSize());
  EXPECT_GT(label->GetSize().y, shortSize.y);
  EXPECT_TRUE(guitest::AssertMessages().empty());
}

TEST_F(LabelTest, StaticLabelWithoutParentBackgroundReportsOnErase) {
  // A null parent background raises no message at construction; only an erase event reports it,
  // sent straight to the handler with a memory DC over a green bitmap, and it reports it exactly
  // once.
  auto* label = new KyStaticLabel(nullptr, "Title", frame_, wxID_ANY, wxPoint(5, 5), BoldGuiFont(), *wxWHITE);
  wxBitmap target(guitest::SolidBitmap(60, 30, *wxGREEN));
  {
    wxMemoryDC dc(target);
    wxEraseEvent erase(label->GetId(), &dc);
    label->GetEventHandler()->ProcessEvent(erase);
  }
  EXPECT_EQ(std::vector<std::string>{"KyStaticLabel::OnEraseBackground():parent_background != NULL failed"},
            guitest::AssertMessages());
}

// The two controls that drag a window by their whole area.
struct DragCase {
  const char* what;
  // Gets the fixture's frame and background bitmap and returns the new control, which the frame
  // then holds as a child.
  std::function<wxWindow*(wxFrame* frame, wxBitmap* background)> make;
};

void PrintTo(const DragCase& c, std::ostream* os) { *os << c.what; }

class CaptionDrag : public LabelTest, public ::testing::WithParamInterface<DragCase> {};

// A press at client (3, 4) takes the capture; each step is an offset from that press, not from the
// last motion, so step (37, 22) puts the frame at (137, 142) and then step (-15, 60) puts it at
// (85, 180).
TEST_P(CaptionDrag, MovesTheWindowByThePointersOffset) {
  wxWindow* handle = GetParam().make(frame_, &background_);
  ShowFrame();
  const wxPoint start = frame_->GetScreenPosition();
  ASSERT_EQ(wxPoint(100, 120), start);

  const wxPoint pressAt(3, 4);
  const wxPoint pressScreen = handle->ClientToScreen(pressAt);
  guitest::SendMouse(handle, wxEVT_LEFT_DOWN, pressAt, true);
  EXPECT_TRUE(handle->HasCapture());

  // Each motion is where the pointer is on the screen, seen from the handle
  // as it is at that moment (the window moves under it).
  const wxPoint steps[] = {{37, 22}, {-15, 60}, {121, -40}};
  for (wxPoint step : steps) {
    wxPoint target = pressScreen + step;
    // The conversion uses the handle's current position, so the client point sent differs per step
    // even though the target is a fixed offset on the screen.
    guitest::SendMouse(handle, wxEVT_MOTION, handle->ScreenToClient(target), true);
    ASSERT_TRUE(FrameAt(start + step)) << "step " << step.x << "," << step.y << ": frame at "
                                       << frame_->GetScreenPosition().x << "," << frame_->GetScreenPosition().y;
    // The pointer stays over the same point of the window.
    EXPECT_EQ(target, handle->ClientToScreen(pressAt));
  }
  guitest::SendMouse(handle, wxEVT_LEFT_UP, pressAt, false);
  EXPECT_FALSE(handle->HasCapture());

  // Without the capture a motion with the button held moves nothing.
  const wxPoint after = frame_->GetScreenPosition();
  guitest::SendMouse(handle, wxEVT_MOTION, wxPoint(50, 50), true);
  guitest::Pump(50);
  EXPECT_EQ(after, frame_->GetScreenPosition());
  EXPECT_TRUE(guitest::AssertMessages().empty());
}

// Gtest test names allow only letters, digits and underscores, so the generator keeps the
// alphanumeric characters of what: "title label" becomes titlelabel.
INSTANTIATE_TEST_SUITE_P(
    Handles, CaptionDrag,
    ::testing::Values(DragCase{"title label",
                               [](wxFrame* frame, wxBitmap* background) -> wxWindow* {
                                 // The last argument is the window the label drags: the fixture's
                                 // frame here, nullptr in the case that expects no drag.
                                 return new KyTitleLabel(background, "Osprey", frame, wxID_ANY, wxPoint(10, 5),
                                                         BoldGuiFont(), *wxWHITE, frame);
                               }},
                      DragCase{"static text",
                               [](wxFrame* frame, wxBitmap*) -> wxWindow* {
                                 auto* text = new MyStaticText;
                                 // The fifth argument is the window a press drags; a text created
                                 // with nullptr there takes no capture, as a later case checks.
                                 text->Create(frame, wxID_ANY, "Output Folder", BoldGuiFont(), frame, wxPoint(40, 10),
                                              wxSize(100, 20));
                                 return text;
                               }}),
    [](const ::testing::TestParamInfo<DragCase>& info) {
      std::string name;
      for (const char* p = info.param.what; *p; ++p)
        if (isalnum(static_cast<unsigned char>(*p))) name += *p;
      return name;
    });

// With no window to move, the press reports a failed wx assertion instead of taking the capture.
TEST_F(LabelTest, TitleLabelWithoutWindowReportsAndDragsNothing) {
  auto* label = new KyTitleLabel(&background_, "Osprey", frame_, wxID_ANY, wxPoint(10, 5), BoldGuiFont(), *wxWHITE,
                                 nullptr);
  ShowFrame();
  guitest::SendMouse(label, wxEVT_LEFT_DOWN, wxPoint(2, 2), true);
  EXPECT_EQ(std::vector<std::string>{"KyTitleLabel::OnLeftDown():top_window_ != NULL failed"},
            guitest::AssertMessages());
  EXPECT_FALSE(label->HasCapture());
  guitest::SendMouse(label, wxEVT_LEFT_UP, wxPoint(2, 2), false);
}

// The explicit 100x20 size from Create is both the size and the best size; AssignText only swaps
// the text, while SetText refits the size to TextExtent and keeps the position (40, 10).
TEST_F(LabelTest, StaticTextAssignsWithoutResizingAndSetsWithFitting) {
  wxFont font = BoldGuiFont();
  auto* text = new MyStaticText;
  ASSERT_TRUE(text->Create(frame_, 2024, "Output Folder", font, nullptr, wxPoint(40, 10), wxSize(100, 20)));
  EXPECT_EQ("control", text->GetName());
  EXPECT_EQ(wxSize(100, 20), text->GetSize());
  EXPECT_EQ(wxSize(100, 20), text->GetBestSize());

  text->AssignText("3 / 120");
  EXPECT_EQ("3 / 120", text->GetText());
  EXPECT_EQ(wxSize(100, 20), text->GetSize());

  text->SetText("A much longer caption text");
  EXPECT_EQ(TextExtent("A much longer caption text", font), text->GetSize());
  EXPECT_EQ(wxPoint(40, 10), text->GetPosition());

  // Without a window to move a press takes nothing.
  ShowFrame();
  guitest::SendMouse(text, wxEVT_LEFT_DOWN, wxPoint(2, 2), true);
  EXPECT_FALSE(text->HasCapture());
}

// The frame and the control share one magenta colour, so clearing with the control's own
// background colour still passes; only drawn text or other paint changes a pixel.
TEST_F(LabelTest, StaticTextWithoutBackgroundDrawsNothing) {
  frame_->SetBackgroundColour(wxColour(255, 0, 255));
  auto* text = new MyStaticText;
  ASSERT_TRUE(text->Create(frame_, wxID_ANY, "Caption", BoldGuiFont(), nullptr, wxPoint(10, 10), wxSize(80, 20)));
  text->SetBackgroundColour(wxColour(255, 0, 255));
  ShowFrame();
  wxImage shot = guitest::GrabWindow(frame_);
  ASSERT_TRUE(shot.IsOk());
  for (int y = 10; y < 30; ++y)
    for (int x = 10; x < 90; ++x)
      ASSERT_EQ(wxColour(255, 0, 255), wxColour(shot.GetRed(x, y), shot.GetGreen(x, y), shot.GetBlue(x, y)))
          << x << "," << y;
}

// For wxRect(2, 3, 8, 6) the outline spans x 2 to 10 and y 3 to 9, one pixel past the width and
// height, dotted on every other point from the top-left corner: x 2, 4, 6, 8, 10 along the top and
// bottom, and y 3, 5, 7, 9 down the sides.
TEST_F(LabelTest, DottedRectangleHasEveryOtherPointOfItsEdges) {
  wxBitmap bitmap(guitest::SolidBitmap(20, 20, *wxBLACK));
  {
    wxMemoryDC dc(bitmap);
    dc.SetPen(*wxWHITE_PEN);
    VoWindowMove::DrawDottedRect(dc, wxRect(2, 3, 8, 6));
  }
  wxImage image = bitmap.ConvertToImage();
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      bool onHorizontal = (y == 3 || y == 9) && x >= 2 && x <= 10 && x % 2 == 0;
      bool onVertical = (x == 2 || x == 10) && y >= 3 && y <= 9 && (y - 3) % 2 == 0;
      EXPECT_EQ(onHorizontal || onVertical, image.GetRed(x, y) > 128) << x << "," << y;
    }
}

// Looks the GDK function up at run time through dlsym, so the test needs no direct GDK link;
// returns -1 when the symbol is absent or the cursor is not valid, and otherwise the native GDK
// cursor type.
int CursorType(const wxCursor& cursor) {
  auto type = reinterpret_cast<int (*)(void*)>(dlsym(RTLD_DEFAULT, "gdk_cursor_get_cursor_type"));
  if (!type || !cursor.IsOk()) return -1;
  return type(cursor.GetCursor());
}

// A new link gets blue, underlined text and is sized to its label's extent; entering sets the hand
// cursor, leaving clears it, and the press alone opens the address, with no release sent.
TEST_F(LabelTest, HyperlinkShowsTheHandAndOpensItsAddressInTheBrowser) {
  auto* link = new KyHyperlinkCtrl;
  ASSERT_TRUE(link->Create(frame_, wxID_ANY, "www.osprey-example.com", "http://www.osprey-example.com/support",
                           wxPoint(30, 200)));
  EXPECT_EQ("control", link->GetName());
  EXPECT_EQ(*wxBLUE, link->GetForegroundColour());
  EXPECT_TRUE(link->GetFont().GetUnderlined());
  EXPECT_EQ(TextExtent("www.osprey-example.com", link->GetFont()), link->GetSize());
  ShowFrame();

  const int kHand2 = 60;  // GDK_HAND2, GTK's wxCURSOR_HAND
  guitest::SendMouse(link, wxEVT_ENTER_WINDOW, wxPoint(1, 1), false);
  EXPECT_EQ(kHand2, CursorType(link->GetCursor()));
  guitest::SendMouse(link, wxEVT_LEAVE_WINDOW, wxPoint(-1, -1), false);
  EXPECT_FALSE(link->GetCursor().IsOk());

  guitest::SendMouse(link, wxEVT_LEFT_DOWN, wxPoint(2, 2), true);
  EXPECT_EQ(std::vector<std::string>{"http://www.osprey-example.com/support"}, guitest::OpenedUrls());

  // Larger text, larger control.
  link->SetFont(link->GetFont().Scaled(1.5f));
  EXPECT_EQ(TextExtent("www.osprey-example.com", link->GetFont()), link->GetSize());
}

TEST_F(LabelTest, HyperlinkWithoutBackgroundReportsOnErase) {
  auto* link = new KyHyperlinkCtrl;
  ASSERT_TRUE(link->Create(frame_, wxID_ANY, "link", "http://example.com/", wxPoint(5, 5)));
  wxBitmap target(guitest::SolidBitmap(60, 30, *wxGREEN));
  {
    wxMemoryDC dc(target);
    wxEraseEvent erase(link->GetId(), &dc);
    link->GetEventHandler()->ProcessEvent(erase);
  }
  EXPECT_EQ(std::vector<std::string>{"background image should set."}, guitest::AssertMessages());
}

// Builds a skinned About face, then checks each text against the face's own pixels rather than
// against a stored picture; the saved PNG is only for looking at.
TEST_F(LabelTest, PictureOfTheLabelsOnADialogFace) {
  wxBitmap* face = ImageUtil::CreateThemeBitmap("image/base/background.png", wxBITMAP_TYPE_PNG);
  ASSERT_NE(nullptr, face);
  frame_->SetSize(face->GetSize());
  auto* panel = new TuPieceWindow(frame_, face, wxID_ANY, wxPoint(0, 0), face->GetSize());
  new KyTitleLabel(panel->GetBackground(), "About Osprey", panel, wxID_ANY, wxPoint(10, 5),
                                 BoldGuiFont(), wxColour(255, 255, 255), frame_);
  wxFont caption = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  // Created empty, so its width is known only after SetText, and the centring Move has to come
  // after that.
  auto* version = new KyStaticLabel(panel->GetBackground(), "", panel, wxID_ANY, wxPoint(0, 110),
                                    caption.Bold().Scaled(1.3f), wxColour(31, 42, 55));
  version->SetText("Osprey PDF Converter 3.2");
  version->Move((face->GetWidth() - version->GetSize().x) / 2, 110);
  const wxRect rights(40, 150, 340, 18);
  auto* notice = new MyStaticText;
  notice->Create(panel, wxID_ANY, "Copyright (C) Tandrel Software. All rights reserved.", caption, nullptr,
                 rights.GetPosition(), rights.GetSize());
  // The case owns this crop and frees it when the body ends, before TearDown deletes the frame.
  std::unique_ptr<wxBitmap> noticeBackground(
      ImageUtil::CreateSubBitmap(*face, rights.x, rights.y, rights.width, rights.height));
  notice->SetBackgroundBitmap(noticeBackground.get());
  notice->SetForegroundColour(wxColour(94, 110, 128));
  // Setting the same text again refits the control from its 340x18 Create size to the text's
  // extent, so the Move below centres the text rather than the box.
  notice->SetText(notice->GetText());
  notice->Move((face->GetWidth() - notice->GetSize().x) / 2, rights.y);
  auto* link = new KyHyperlinkCtrl;
  link->Create(panel, wxID_ANY, "www.osprey-example.com", "http://www.osprey-example.com/", wxPoint(0, 180));
  // This first strip lies under the link; once the link is centred, the next call replaces it with
  // the crop under its final rectangle, so the background matches the face where the link now
  // sits.
  link->SetBackgroundImage(ImageUtil::CreateSubBitmap(*face, 0, 180, face->GetWidth(), 30));
  link->Move((face->GetWidth() - link->GetSize().x) / 2, 180);
  link->SetBackgroundImage(ImageUtil::CreateSubBitmap(*face, link->GetPosition().x, 180, link->GetSize().x,
                                                      link->GetSize().y));
  ShowFrame();
  wxImage shot = guitest::GrabWindow(frame_);
  ASSERT_TRUE(shot.IsOk());
  ASSERT_TRUE(shot.SaveFile(wxString::FromUTF8(guitest::PictureDir()) + "/labels.png", wxBITMAP_TYPE_PNG));
  // Each text in the font and colour it was given, from the place it was
  // given (the centred ones centred on the face), the face everywhere else.
  const wxImage ground = face->ConvertToImage();
  // Uses the same formula as the Moves: for a face 420 wide and a text 157 wide, the box would
  // start at x 131, since integer division drops the half.
  auto centred = [&](const wxString& text, const wxFont& font, int y) {
    const wxSize extent = TextExtent(text, font);
    return wxRect(wxPoint((face->GetWidth() - extent.x) / 2, y), extent);
  };
  // The hyperlink case checks only the underline, so the expected box assumes the link keeps the
  // default GUI font.
  const wxFont linkFont = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Underlined();
  const struct {
    wxString text;
    wxFont font;
    wxColour colour;
    wxRect box;
  } texts[] = {
      {"About Osprey", BoldGuiFont(), wxColour(255, 255, 255),
       wxRect(wxPoint(10, 5), TextExtent("About Osprey", BoldGuiFont()))},
      {"Osprey PDF Converter 3.2", caption.Bold().Scaled(1.3f), wxColour(31, 42, 55),
       centred("Osprey PDF Converter 3.2", caption.Bold().Scaled(1.3f), 110)},
      {"Copyright (C) Tandrel Software. All rights reserved.", caption, wxColour(94, 110, 128),
       centred("Copyright (C) Tandrel Software. All rights reserved.", caption, rights.y)},
      {"www.osprey-example.com", linkFont, *wxBLUE, centred("www.osprey-example.com", linkFont, 180)}};
  // Each checked box is kept so that the last check can leave them out and require the plain face
  // everywhere else.
  std::vector<wxRect> boxes;
  for (const auto& text : texts) {
    EXPECT_TRUE(guitest::ShowsText(shot, ground, wxPoint(0, 0), text.box, text.text, text.font, text.colour))
        << guitest::Text(text.text);
    boxes.push_back(text.box);
  }
  EXPECT_TRUE(guitest::ShowsOnlyBackground(shot, ground, wxPoint(0, 0), wxRect(ground.GetSize()), boxes));
  EXPECT_TRUE(guitest::AssertMessages().empty());
}

}  // namespace
