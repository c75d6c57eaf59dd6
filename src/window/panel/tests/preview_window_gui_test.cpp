// The preview panel on the real PDF engine and the real PDF list: its
// navigation row, the count, typed pages and the page images.
#include <climits>

#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include "mouse_script.h"
#include "pdf_panels_fixture.h"
#include "window/base/my_static_text.h"
#include "window/base/vo_bitmap_button.h"

namespace {

using paneltest::CorpusPdf;
using paneltest::DialogTexts;
using paneltest::Text;

// The text of the message box the preview shows for a refused page; the tests compare the recorded
// dialogs with it.
const char kInvalid[] = "Invalid format or out of range!";

// Drives the preview as a user would, through mouse scripts and Enter events on the real list and
// engine.
class PreviewTest : public paneltest::PdfPanelTest {
 protected:
  // The leave at the end matters as much as the rest: the button is left unhovered, so the next
  // click starts from the same state.
  void Click(VoBitmapButton* button) {
    guitest::PlayMouse(button, "enter down up leave");
    guitest::Pump(10);
  }
  // ChangeValue fills the box without sending a text event, so only the Enter event below makes
  // the preview act, as when the key is pressed.
  void Enter(const wxString& text) {
    preview_->GetPageBox()->ChangeValue(text);
    wxCommandEvent enter(wxEVT_TEXT_ENTER, ID_PREVIEW_PAGE);
    enter.SetEventObject(preview_->GetPageBox());
    preview_->GetPageBox()->GetEventHandler()->ProcessEvent(enter);
    guitest::Pump(10);
  }
  std::string Page() const { return Text(preview_->GetPageText()); }
  std::string Count() const { return Text(preview_->GetCountLabel()->GetText()); }
  // The tests take a changed pointer to mean the page was rendered again, and an unchanged one to
  // mean nothing was drawn.
  const wxBitmap* Image() const { return preview_->GetPreviewImage(); }
  // The 8-page report, previewed.
  void ShowReport() {
    Add({CorpusPdf("report-libreoffice.pdf")});
    Select({0});
    ASSERT_EQ(8, preview_->GetPageCount());
  }
};

// Checks the panel before any file is added: the box reads "1" and the count "/0", with no image,
// only the placeholder.
TEST_F(PreviewTest, IsMadeFromItsPlacesAndStartsWithoutAFile) {
  EXPECT_FALSE(preview_->IsEnabled());
  struct Place {
    wxWindow* window;
    wxRect rect;
  };
  // Navigator at (20, 224), 24-pixel buttons: the box 10 right of Prev,
  // centred on it; the count one pixel right of the box.
  const Place places[] = {{preview_->GetFirstButton(), wxRect(20, 224, 24, 24)},
                          {preview_->GetPrevButton(), wxRect(53, 224, 24, 24)},
                          {preview_->GetPageBox(), wxRect(87, 226, 40, 20)},
                          {preview_->GetCountLabel(), wxRect(128, 226, 35, 20)},
                          {preview_->GetNextButton(), wxRect(168, 224, 24, 24)},
                          {preview_->GetLastButton(), wxRect(205, 224, 24, 24)}};
  // The failure message carries the window's id, which shows which of the six places differs.
  for (const Place& place : places) EXPECT_EQ(place.rect, place.window->GetRect()) << place.window->GetId();
  EXPECT_EQ(ID_PREVIEW_FIRST, preview_->GetFirstButton()->GetId());
  EXPECT_EQ(ID_PREVIEW_PREV, preview_->GetPrevButton()->GetId());
  EXPECT_EQ(ID_PREVIEW_NEXT, preview_->GetNextButton()->GetId());
  EXPECT_EQ(ID_PREVIEW_LAST, preview_->GetLastButton()->GetId());
  EXPECT_EQ(ID_PREVIEW_PAGE, preview_->GetPageBox()->GetId());
  EXPECT_EQ("Press Enter to confirm ", Text(preview_->GetPageBox()->GetToolTipText()));
  EXPECT_EQ("1", Page());
  EXPECT_EQ("/0", Count());
  EXPECT_EQ(nullptr, Image());
  ASSERT_NE(nullptr, preview_->GetPlaceholder());
  EXPECT_EQ(wxSize(206, 219), preview_->GetPlaceholder()->GetSize());
  EXPECT_EQ(*wxWHITE, preview_->GetCountLabel()->GetForegroundColour());

  // Files added enable the panel for good.
  Add({CorpusPdf("report-libreoffice.pdf")});
  EXPECT_TRUE(preview_->IsEnabled());
}

// This preview is never created, so only its stored places are checked. The page place is (5, 6)
// moved by (-2, 4), giving (3, 10). The size is (100, 120) grown by (6, -20), giving (106, 100).
// The navigator is (1, 2) moved by (10, 20), giving (11, 22).
TEST_F(PreviewTest, TheSetPlacesMoveAndGrow) {
  PreviewWindow preview;
  EXPECT_EQ(wxPoint(23, 2), preview.GetPagePos());
  EXPECT_EQ(wxSize(200, 202), preview.GetPageSize());
  EXPECT_EQ(wxPoint(20, 204), preview.GetNavigatorPos());
  preview.SetPagePos(5, 6);
  preview.MovePage(-2, 4);
  preview.SetPageSize(100, 120);
  preview.GrowPage(6, -20);
  preview.SetNavigatorPos(1, 2);
  preview.MoveNavigator(10, 20);
  EXPECT_EQ(wxPoint(3, 10), preview.GetPagePos());
  EXPECT_EQ(wxSize(106, 100), preview.GetPageSize());
  EXPECT_EQ(wxPoint(11, 22), preview.GetNavigatorPos());
}

// The image takes the page size of 206 by 219 that the fixture set, not the size of the PDF page.
TEST_F(PreviewTest, SelectingARowShowsItsFirstPageAndCount) {
  ShowReport();
  EXPECT_EQ("1", Page());
  EXPECT_EQ("/8", Count());
  ASSERT_NE(nullptr, Image());
  EXPECT_EQ(wxSize(206, 219), Image()->GetSize());
  EXPECT_EQ(Text(CorpusPdf("report-libreoffice.pdf")), Text(preview_->GetFilePath()));
  EXPECT_TRUE(DialogTexts().empty());
}

// Next on page 8, Last on page 8, Prev on page 1 and First on page 1 keep the page and draw
// nothing. That is why the image pointer is unchanged in those steps.
TEST_F(PreviewTest, TheButtonsStepThroughThePages) {
  ShowReport();
  struct Step {
    VoBitmapButton* button;
    std::string page;
    bool renders;
  };
  const Step steps[] = {{preview_->GetNextButton(), "2", true},  {preview_->GetNextButton(), "3", true},
                        {preview_->GetLastButton(), "8", true},  {preview_->GetNextButton(), "8", false},
                        {preview_->GetLastButton(), "8", false}, {preview_->GetPrevButton(), "7", true},
                        {preview_->GetFirstButton(), "1", true}, {preview_->GetPrevButton(), "1", false},
                        {preview_->GetFirstButton(), "1", false}};
  int step = 0;
  for (const Step& s : steps) {
    const wxBitmap* before = Image();
    Click(s.button);
    EXPECT_EQ(s.page, Page()) << "step " << step;
    EXPECT_EQ(s.renders, Image() != before) << "step " << step;
    ++step;
  }
  EXPECT_TRUE(DialogTexts().empty());
}

// Before each case, Enter("2") moves off page 1. A refused entry then shows up as the box falling
// back to "1" rather than keeping "2". "+4" is taken as 4. "2147483648" is one past INT_MAX, and
// the twenty-digit number is far past it; both are refused like any page out of the range 1 to 8.
TEST_F(PreviewTest, TypedPages) {
  ShowReport();
  struct Case {
    const char* typed;
    std::string shown;  // the page box afterwards
    bool accepted;
  };
  const Case cases[] = {{"5", "5", true},          {"+4", "4", true},         {"8", "8", true},
                        {"", "1", false},          {"9", "1", false},         {"0", "1", false},
                        {"-2", "1", false},        {"abc", "1", false},       {"3a", "1", false},
                        {"2147483648", "1", false}, {"99999999999999999999", "1", false}};
  for (const Case& c : cases) {
    guitest::BeginTest();
    Enter("2");  // a page other than the one typed below
    const wxBitmap* before = Image();
    // A message box is only expected for a refused entry, so an answer is queued only then.
    if (!c.accepted) guitest::AnswerMessageBox(wxID_OK);
    Enter(wxString::FromUTF8(c.typed));
    EXPECT_EQ(c.shown, Page()) << c.typed;
    EXPECT_EQ(c.accepted, Image() != before) << c.typed;
    if (c.accepted) {
      EXPECT_TRUE(DialogTexts().empty()) << c.typed;
    } else {
      ASSERT_EQ(1u, guitest::Dialogs().size()) << c.typed;
      EXPECT_EQ(kInvalid, guitest::Dialogs()[0].text);
      EXPECT_EQ(Text(GetMessageCaption()), guitest::Dialogs()[0].caption);
      // Only the OK and information bits are compared; other style bits may differ.
      EXPECT_EQ(wxOK | wxICON_INFORMATION, guitest::Dialogs()[0].style & (wxOK | wxICON_INFORMATION));
    }
  }
}

// Enter on the page already shown still draws it again. Next then steps from the typed 5 to 6, so
// Next reads the box and not the last page shown.
TEST_F(PreviewTest, EnterRendersThePageShownAgainAndATypedPageLeadsNext) {
  ShowReport();
  const wxBitmap* before = Image();
  Enter("1");
  EXPECT_NE(before, Image());
  // Typed without Enter, then Next.
  preview_->GetPageBox()->ChangeValue("5");
  Click(preview_->GetNextButton());
  EXPECT_EQ("6", Page());
}

// The report is at page 6 when row 1, the 2-page file, becomes the selection. Enter("6") is then
// checked against the new row's 2 pages, refused, and the page and count show that file.
TEST_F(PreviewTest, AShorterFileMakesAnOldNumberOutOfRange) {
  Add({CorpusPdf("report-libreoffice.pdf"), CorpusPdf("nonascii-multilingual-libreoffice.pdf")});
  Select({0});
  Enter("6");
  ASSERT_EQ("6", Page());
  // The selection moves without a new preview: the list is busy.
  list_->GetGrid()->ClearSelection();
  list_->GetGrid()->SelectRow(1);
  guitest::AnswerMessageBox(wxID_OK);
  Enter("6");
  EXPECT_EQ(std::vector<std::string>{kInvalid}, DialogTexts());
  EXPECT_EQ("1", Page());
  EXPECT_EQ("/2", Count());
}

// Select({0, 1}) puts the cursor on row 0, but the preview keeps row 1's file. Last therefore goes
// to that file's page 2, not to the report's page 8.
TEST_F(PreviewTest, SeveralSelectedRowsKeepThePreviewedFile) {
  Add({CorpusPdf("report-libreoffice.pdf"), CorpusPdf("nonascii-multilingual-libreoffice.pdf")});
  Select({1});
  ASSERT_EQ(2, preview_->GetPageCount());
  Select({0, 1});
  Click(preview_->GetLastButton());
  EXPECT_EQ("2", Page());
  EXPECT_EQ(1, preview_->GetRow());
  EXPECT_EQ(Text(CorpusPdf("nonascii-multilingual-libreoffice.pdf")), Text(preview_->GetFilePath()));
}

// With no row selected, the "x" in the box is never checked. No dialog appears and no image is
// drawn.
TEST_F(PreviewTest, NavigationWithoutASelectedRowDoesNothing) {
  Add({CorpusPdf("report-libreoffice.pdf")});
  list_->GetGrid()->ClearSelection();
  preview_->GetPageBox()->ChangeValue("x");
  Click(preview_->GetNextButton());
  Enter("x");
  EXPECT_TRUE(DialogTexts().empty());
  EXPECT_EQ(nullptr, Image());
}

// The queued OK answers the confirm box of Clear All, so all rows are removed.
TEST_F(PreviewTest, RemovingRowsBringsBackThePlaceholder) {
  ShowReport();
  Click(preview_->GetNextButton());
  guitest::AnswerMessageBox(wxID_OK);
  wxCommandEvent clear(wxEVT_MENU, ID_CLEAR_ALL);
  list_->GetEventHandler()->ProcessEvent(clear);
  guitest::Pump(30);
  ASSERT_EQ(0, list_->GetRowCount());
  EXPECT_EQ(nullptr, Image());
  EXPECT_EQ("1", Page());
  EXPECT_EQ("/0", Count());
  // The last file stays for the next step, which finds no rows.
  EXPECT_EQ(8, preview_->GetPageCount());
}

// Page 99 of an 8-page file, a truncated file and a file that is not a PDF each fail to render.
// The earlier image and page "2" stay, and no message appears.
TEST_F(PreviewTest, APageTheEngineCannotRenderKeepsThePreviousOne) {
  ShowReport();
  Click(preview_->GetNextButton());
  const wxBitmap* before = Image();
  preview_->ShowPage(CorpusPdf("report-libreoffice.pdf"), 99);
  preview_->ShowPage(CorpusPdf("corrupt-truncated.pdf"), 1);
  preview_->ShowPage(CorpusPdf("not-a-pdf.pdf"), 1);
  EXPECT_EQ(before, Image());
  EXPECT_EQ("2", Page());
  EXPECT_TRUE(DialogTexts().empty());
}

// Records the engine could hand back that a wxImage must not take.
PdfPageImage* theRecord = nullptr;
// Has the signature of the service's GetPageImage, so it can take the place of that function.
PdfPageImage* HandBack(const char*, int) { return theRecord; }

// Each record is broken: no pixels, a zero width, a negative height, or a size whose pixel count
// overflows a 32-bit int. INT_MAX × 2 overflows, and so does 65536 × 65536, which is 2^32. Each
// has at most 16 bytes behind it. The image stays the same and the page stays "1" every time.
TEST_F(PreviewTest, ABrokenPageRecordIsRefused) {
  ShowReport();
  const wxBitmap* before = Image();
  PdfPageImage* (*real)(const char*, int) = thePdfService->GetPageImage;
  thePdfService->GetPageImage = HandBack;
  struct Case {
    bool pixels;
    int width;
    int height;
  };
  const Case cases[] = {{false, 10, 10}, {true, 0, 10}, {true, 10, -1}, {true, INT_MAX, 2}, {true, 65536, 65536}};
  for (const Case& c : cases) {
    theRecord = static_cast<PdfPageImage*>(malloc(sizeof(PdfPageImage)));
    theRecord->rgb = c.pixels ? static_cast<unsigned char*>(malloc(16)) : nullptr;
    theRecord->width = c.width;
    theRecord->height = c.height;
    preview_->ShowPage(preview_->GetFilePath(), 4);
    EXPECT_EQ(before, Image()) << c.width << "x" << c.height;
    EXPECT_EQ("1", Page());
  }
  // The real function is put back for the rest of the case and for TearDown; the EXPECTs above do
  // not return early.
  thePdfService->GetPageImage = real;
}

// Ctrl+V is kept from GTK, while a plain V goes on to the box. Both right-button events are kept,
// so no context menu opens.
TEST_F(PreviewTest, ThePageBoxRefusesClipboardKeysAndItsMenu) {
  wxTextCtrl* box = preview_->GetPageBox();
  // ProcessEvent answers true for an event a handler kept from GTK.
  struct Case {
    wxEventType type;
    bool control;
    bool swallowed;
  };
  const Case cases[] = {{wxEVT_KEY_DOWN, true, true},
                        {wxEVT_KEY_DOWN, false, false},
                        {wxEVT_RIGHT_DOWN, false, true},
                        {wxEVT_RIGHT_UP, false, true}};
  for (const Case& c : cases) {
    bool handled;
    if (c.type == wxEVT_KEY_DOWN) {
      wxKeyEvent key(wxEVT_KEY_DOWN);
      key.m_keyCode = 'V';
      key.SetControlDown(c.control);
      key.SetEventObject(box);
      handled = box->GetEventHandler()->ProcessEvent(key);
    } else {
      wxMouseEvent mouse(c.type);
      mouse.SetEventObject(box);
      handled = box->GetEventHandler()->ProcessEvent(mouse);
    }
    EXPECT_EQ(c.swallowed, handled) << c.type << " " << c.control;
  }
}

// DisableControls turns off the five navigation controls but leaves the panel itself enabled.
// EnableControls turns all five on again.
TEST_F(PreviewTest, DisablingDuringARunKeepsThePanelEnabled) {
  ShowReport();
  preview_->DisableControls();
  EXPECT_TRUE(preview_->IsEnabled());
  for (wxWindow* w : std::vector<wxWindow*>{preview_->GetFirstButton(), preview_->GetPrevButton(),
                                            preview_->GetNextButton(), preview_->GetLastButton(),
                                            preview_->GetPageBox()})
    EXPECT_FALSE(w->IsEnabled());
  preview_->EnableControls();
  for (wxWindow* w : std::vector<wxWindow*>{preview_->GetFirstButton(), preview_->GetPrevButton(),
                                            preview_->GetNextButton(), preview_->GetLastButton(),
                                            preview_->GetPageBox()})
    EXPECT_TRUE(w->IsEnabled());
}

// Two clicks on Next go from page 1 to page 3 of the 9-page file. The background is refreshed so
// the screenshot shows the preview and the page-range panel together.
TEST_F(PreviewTest, PictureOfPageThreeBesideThePageRange) {
  Add({CorpusPdf("images-libreoffice.pdf"), CorpusPdf("report-libreoffice.pdf")});
  Select({0});
  Click(preview_->GetNextButton());
  Click(preview_->GetNextButton());
  ASSERT_EQ("3", Page());
  EXPECT_EQ("/9", Count());
  back_->Refresh();
  guitest::Pump(50);
  EXPECT_TRUE(guitest::SaveScreenshot(back_, guitest::PictureDir() + "/preview_and_page_range.png"));
}

}  // namespace
