// The page-range panel with the real PDF list and preview: its three modes,
// the hint lines, the check of every keystroke and the messages.
#include <gtest/gtest.h>

#include "mouse_script.h"
#include "pdf_panels_fixture.h"
#include "window/base/my_static_text.h"
#include "window/base/vo_radio_button.h"

namespace {

using paneltest::CorpusPdf;
using paneltest::DialogTexts;
using paneltest::Text;

// Shown for malformed input, out-of-range pages and a refused Current page.
const char kInvalid[] = "Invalid format or out of range!";
// Shown when a mode or range is applied while no row is selected.
const char kNoRow[] = "Select File failed! No selected file!";

// PdfPanelTest supplies list_, preview_ and range_. The helpers drive the range panel the way a
// user does: by pointer, by keystroke or by an Enter event.
class PageRangeTest : public paneltest::PdfPanelTest {
 protected:
  // The 8-page report and the 2-page multilingual file.
  void AddTwo() {
    // The tests rely on this order: row 0 has 8 pages, row 1 has 2.
    Add({CorpusPdf("report-libreoffice.pdf"), CorpusPdf("nonascii-multilingual-libreoffice.pdf")});
  }
  void Choose(VoRadioButton* radio) {
    guitest::PlayMouse(radio, "down up");
    guitest::Pump(30);
  }
  // Typed key by key: every change passes the panel's check.
  void Type(const std::string& text) {
    // Each character is a separate AppendText, so the panel's check sees every prefix. "1a", for
    // example, is judged once at "1" and again at "1a".
    for (char ch : text) range_->GetRangeBox()->AppendText(wxString(ch));
    guitest::Pump(30);
  }
  void Enter() {
    // Built by hand with the box's id and object, as a real Enter in the box would arrive.
    wxCommandEvent enter(wxEVT_TEXT_ENTER, ID_RANGE_TEXT);
    enter.SetEventObject(range_->GetRangeBox());
    range_->GetRangeBox()->GetEventHandler()->ProcessEvent(enter);
    guitest::Pump(30);
  }
  std::string Box() const { return Text(range_->GetRangeBox()->GetValue()); }
  std::string Cell(int row) { return Text(list_->GetCellValue(row, PDF_COL_PAGE_RANGE)); }
  // 0 is All, 1 is Current, 2 is Range, in the group's order checked below.
  int Checked() const { return range_->GetRadioGroup()->GetSelectedIndex(); }
};

TEST_F(PageRangeTest, IsMadeWithAllCheckedAndTheBoxDisabled) {
  EXPECT_EQ(wxPoint(10, 11), range_->GetAllRadio()->GetPosition());
  EXPECT_EQ(wxPoint(75, 11), range_->GetCurrentRadio()->GetPosition());
  EXPECT_EQ(wxPoint(10, 31), range_->GetRangeRadio()->GetPosition());
  EXPECT_EQ(ID_RANGE_ALL, range_->GetAllRadio()->GetId());
  EXPECT_EQ(ID_RANGE_CURRENT, range_->GetCurrentRadio()->GetId());
  EXPECT_EQ(ID_RANGE_PAGES, range_->GetRangeRadio()->GetId());
  EXPECT_EQ("All", Text(range_->GetAllRadio()->GetText()));
  EXPECT_EQ("Current", Text(range_->GetCurrentRadio()->GetText()));
  EXPECT_EQ("Range", Text(range_->GetRangeRadio()->GetText()));
  // All, Current, Range in the group, All checked.
  EXPECT_EQ(range_->GetAllRadio(), range_->GetRadioGroup()->GetButton(0));
  EXPECT_EQ(range_->GetCurrentRadio(), range_->GetRadioGroup()->GetButton(1));
  EXPECT_EQ(range_->GetRangeRadio(), range_->GetRadioGroup()->GetButton(2));
  EXPECT_EQ(0, Checked());
  EXPECT_FALSE(range_->IsCurrentChecked());

  const wxRect range = range_->GetRangeRadio()->GetRect();
  const wxRect current = range_->GetCurrentRadio()->GetRect();
  // The box starts 8 pixels right of the Range radio and 6 pixels below the Current radio, and it
  // is 150x20.
  EXPECT_EQ(wxRect(range.GetRight() + 1 + 8, current.GetBottom() + 1 + 6, 150, 20),
            range_->GetRangeBox()->GetRect());
  EXPECT_EQ(ID_RANGE_TEXT, range_->GetRangeBox()->GetId());
  EXPECT_EQ("", Box());
  EXPECT_FALSE(range_->GetRangeBox()->IsEnabled());
  EXPECT_EQ("Press Enter to confirm ", Text(range_->GetRangeBox()->GetToolTipText()));

  struct Hint {
    std::string text;
    wxRect rect;
  };
  const Hint hints[] = {{" Enter page numbers and/or page ranges ", wxRect(10, 56, 220, 16)},
                        {" separated by commas, for example:", wxRect(10, 72, 220, 16)},
                        {" 1,3,4,5-10.", wxRect(10, 88, 180, 16)}};
  ASSERT_EQ(3u, range_->GetHints().size());
  for (size_t i = 0; i < 3; ++i) {
    MyStaticText* line = range_->GetHints()[i];
    EXPECT_EQ(hints[i].text, Text(line->GetText()));
    // At its place, wider than given where its words need it.
    EXPECT_EQ(hints[i].rect.GetPosition(), line->GetPosition());
    EXPECT_EQ(hints[i].rect.height, line->GetSize().y);
    // Only a lower bound on width, since a line may widen to fit its words.
    EXPECT_LE(hints[i].rect.width, line->GetSize().x);
    EXPECT_EQ(*wxBLACK, line->GetForegroundColour());
    EXPECT_EQ(nullptr, line->GetWindowToMove());
    ASSERT_NE(nullptr, line->GetBackgroundBitmap());
    EXPECT_EQ(line->GetSize(), line->GetBackgroundBitmap()->GetSize());
  }
}

TEST_F(PageRangeTest, SelectingARowShowsItsRange) {
  AddTwo();
  // Row 1 gets a stored range; row 0 is left untouched.
  list_->GetGrid()->SetCellValue(1, PDF_COL_PAGE_RANGE, "1-2");
  Select({1});
  // A row with a stored range checks Range and fills the box; the row without one goes back to All
  // with the box off.
  EXPECT_EQ(2, Checked());
  EXPECT_EQ("1-2", Box());
  EXPECT_TRUE(range_->GetRangeBox()->IsEnabled());
  Select({0});
  EXPECT_EQ(0, Checked());
  EXPECT_FALSE(range_->GetRangeBox()->IsEnabled());
  EXPECT_TRUE(DialogTexts().empty());
}

TEST_F(PageRangeTest, AllStoresAllPagesInTheLowestSelectedRow) {
  AddTwo();
  list_->GetGrid()->SetCellValue(0, PDF_COL_PAGE_RANGE, "2");
  list_->GetGrid()->SetCellValue(1, PDF_COL_PAGE_RANGE, "2");
  // Both rows are selected; All writes only to row 0, the lower index, and row 1 keeps "2".
  Select({1, 0});
  Choose(range_->GetRangeRadio());
  EXPECT_TRUE(range_->GetRangeBox()->IsEnabled());
  Choose(range_->GetAllRadio());
  EXPECT_EQ("All Pages", Cell(0));
  EXPECT_EQ("2", Cell(1));
  EXPECT_FALSE(range_->GetRangeBox()->IsEnabled());
}

TEST_F(PageRangeTest, WithoutASelectedRowNothingIsSent) {
  AddTwo();
  list_->GetGrid()->SetCellValue(0, PDF_COL_PAGE_RANGE, "2");
  list_->GetGrid()->ClearSelection();
  Choose(range_->GetRangeRadio());
  Type("1");
  // Three answers for the three actions below: Enter, All and Current each report the missing row.
  for (int i = 0; i < 3; ++i) guitest::AnswerMessageBox(wxID_OK);
  Enter();
  Choose(range_->GetAllRadio());
  // The box keeps its state when All finds no row.
  EXPECT_TRUE(range_->GetRangeBox()->IsEnabled());
  Choose(range_->GetCurrentRadio());
  EXPECT_EQ((std::vector<std::string>{kNoRow, kNoRow, kNoRow}), DialogTexts());
  EXPECT_EQ(Text(GetMessageCaption()), guitest::Dialogs()[0].caption);
  // None of the refused actions changed the stored range.
  EXPECT_EQ("2", Cell(0));
}

TEST_F(PageRangeTest, EveryKeystrokeIsChecked) {
  AddTwo();
  Select({0});
  Choose(range_->GetRangeRadio());
  struct Case {
    std::string typed;
    std::string box;  // afterwards
    bool refused;
  };
  // "1," passes as a prefix of a longer range, while page 0, a doubled comma and letters are
  // refused. A refused entry leaves the box empty.
  const Case cases[] = {{"1,", "1,", false}, {"1,3,4,5-7", "1,3,4,5-7", false}, {"1a", "", true},
                        {"0", "", true},     {"2,,", "", true},                  {"x", "", true}};
  for (const Case& c : cases) {
    guitest::BeginTest();
    range_->GetRangeBox()->ChangeValue("");
    // The answer is queued before typing, since the message box is modal.
    if (c.refused) guitest::AnswerMessageBox(wxID_OK);
    Type(c.typed);
    EXPECT_EQ(c.box, Box()) << c.typed;
    EXPECT_EQ(c.refused ? std::vector<std::string>{kInvalid} : std::vector<std::string>{}, DialogTexts())
        << c.typed;
  }
}

TEST_F(PageRangeTest, EnterStoresAValidRangeOnly) {
  AddTwo();
  Select({0});  // 8 pages
  Choose(range_->GetRangeRadio());
  struct Case {
    std::string typed;
    std::string cell;  // "" leaves the cell as it was
  };
  // Against row 0's 8 pages: "1," is stored without its trailing comma as "1", "5-2" runs
  // backwards, and "9" and "1-9" pass page 8, so those three are refused.
  const Case cases[] = {{"1,", "1"}, {"2-4,8", "2-4,8"}, {"5-2", ""}, {"9", ""}, {"1-9", ""}};
  for (const Case& c : cases) {
    guitest::BeginTest();
    list_->GetGrid()->SetCellValue(0, PDF_COL_PAGE_RANGE, "All Pages");
    range_->GetRangeBox()->ChangeValue(wxString::FromUTF8(c.typed));
    if (c.cell.empty()) guitest::AnswerMessageBox(wxID_OK);
    Enter();
    EXPECT_EQ(c.cell.empty() ? "All Pages" : c.cell, Cell(0)) << c.typed;
    // A refused range empties the box; an accepted one stays as typed.
    EXPECT_EQ(c.cell.empty() ? "" : c.typed, Box()) << c.typed;
    EXPECT_EQ(c.cell.empty() ? std::vector<std::string>{kInvalid} : std::vector<std::string>{}, DialogTexts())
        << c.typed;
  }
  // An empty box does nothing.
  guitest::BeginTest();
  range_->GetRangeBox()->ChangeValue("");
  Enter();
  EXPECT_TRUE(DialogTexts().empty());
}

TEST_F(PageRangeTest, CurrentStoresThePreviewedPage) {
  AddTwo();
  Select({0});
  preview_->SetPageNumber(3);
  Choose(range_->GetCurrentRadio());
  EXPECT_TRUE(range_->IsCurrentChecked());
  EXPECT_FALSE(range_->GetRangeBox()->IsEnabled());
  // The preview's page number is stored as the row's range, with the box off.
  EXPECT_EQ("3", Cell(0));
  EXPECT_TRUE(DialogTexts().empty());
}

TEST_F(PageRangeTest, CurrentChecksThePageAgainstTheSelectedRow) {
  AddTwo();
  Select({0});
  // Page 6 is valid for row 0 but not for the 2-page row selected next.
  preview_->SetPageNumber(6);
  // The selection moves to the 2-page file while the preview still shows 6.
  list_->GetGrid()->ClearSelection();
  list_->GetGrid()->SelectRow(1);
  guitest::AnswerMessageBox(wxID_OK);
  Choose(range_->GetCurrentRadio());
  EXPECT_EQ(std::vector<std::string>{kInvalid}, DialogTexts());
  // The refused Current leaves row 1's range as it was.
  EXPECT_EQ("All Pages", Cell(1));
  // An empty page box is refused the same way.
  guitest::BeginTest();
  preview_->GetPageBox()->ChangeValue("");
  guitest::AnswerMessageBox(wxID_OK);
  // Applied directly with the preview's empty page text, which is refused like an out-of-range
  // page.
  range_->ApplyRange(preview_->GetPageText());
  EXPECT_EQ(std::vector<std::string>{kInvalid}, DialogTexts());
}

TEST_F(PageRangeTest, CurrentWithoutAPreviewIsRefused) {
  AddTwo();
  Select({0});
  // With the preview gone, Current has no page to store.
  preview_->Destroy();
  guitest::Pump(10);
  guitest::AnswerMessageBox(wxID_OK);
  Choose(range_->GetCurrentRadio());
  EXPECT_EQ(std::vector<std::string>{kInvalid}, DialogTexts());
  EXPECT_EQ("All Pages", Cell(0));
}

TEST_F(PageRangeTest, ARunDisablesEverythingAndItsEndTheRadiosOnly) {
  AddTwo();
  Select({0});
  Choose(range_->GetRangeRadio());
  range_->DisableControls();
  for (wxWindow* w : std::vector<wxWindow*>{range_->GetAllRadio(), range_->GetCurrentRadio(),
                                            range_->GetRangeRadio(), range_->GetRangeBox()})
    EXPECT_FALSE(w->IsEnabled());
  range_->EnableControls();
  for (wxWindow* w :
       std::vector<wxWindow*>{range_->GetAllRadio(), range_->GetCurrentRadio(), range_->GetRangeRadio()})
    EXPECT_TRUE(w->IsEnabled());
  // The box stays disabled after the run even though Range was checked before it.
  EXPECT_FALSE(range_->GetRangeBox()->IsEnabled());
}

TEST_F(PageRangeTest, TheLabelColoursArePaintedAsSet) {
  range_->SetAllTextColour(*wxRED);
  range_->SetCurrentTextColour(wxColour(0, 160, 0));
  range_->SetRangeTextColour(*wxBLUE);
  guitest::Pump(30);
  struct Case {
    VoRadioButton* radio;
    wxColour colour;
  };
  const Case cases[] = {{range_->GetAllRadio(), *wxRED},
                        {range_->GetCurrentRadio(), wxColour(0, 160, 0)},
                        {range_->GetRangeRadio(), *wxBLUE}};
  for (const Case& c : cases) {
    wxImage image = guitest::GrabWindow(c.radio);
    bool found = false;
    // Looks for one pixel exactly in the set colour, so anti-aliased edges alone do not count.
    for (int y = 0; y < image.GetHeight() && !found; ++y)
      for (int x = 0; x < image.GetWidth() && !found; ++x)
        found = image.GetRed(x, y) == c.colour.Red() && image.GetGreen(x, y) == c.colour.Green() &&
                image.GetBlue(x, y) == c.colour.Blue();
    EXPECT_TRUE(found) << Text(c.radio->GetText());
  }
}

// Text typed without Enter is not lost: it goes to the row it was typed for
// when the box loses the focus or another row is shown, and is refused as
// Enter refuses it.
TEST_F(PageRangeTest, TypedTextIsAppliedWhenTheBoxLosesFocusOrAnotherRowIsShown) {
  AddTwo();
  struct Case {
    const char* typed;
    bool focusMoves;  // else the second row is selected
    const char* cell;
    const char* notice;
  } cases[] = {
      {"2,5", true, "2,5", nullptr},
      {"9", true, "All Pages", kInvalid},
      {"3-4", false, "3-4", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    guitest::BeginTest();
    list_->GetGrid()->SetCellValue(0, PDF_COL_PAGE_RANGE, "All Pages");
    Select({0});
    Choose(range_->GetRangeRadio());
    range_->GetRangeBox()->ChangeValue(wxString());
    wxWindow* box = range_->GetRangeBox();
    // Other windows on a busy display may take the focus away: ask again.
    ASSERT_TRUE(guitest::RunUntil([&] {
      // Raising the frame and setting the focus are retried until the box really has the focus,
      // for at most 15 seconds.
      if (box->HasFocus()) return true;
      frame_->Raise();
      box->SetFocus();
      return false;
    }, 15000));
    // Another window may take the focus while the text is typed: the
    // answer is ready before.
    if (c.notice) guitest::AnswerMessageBox(wxID_OK);
    Type(c.typed);
    if (c.focusMoves) {
      wxWindow* grid = list_->GetGrid()->GetGridWindow();
      EXPECT_TRUE(guitest::RunUntil([&] {
        if (grid->HasFocus()) return true;
        grid->SetFocus();
        return false;
      }, 15000));
    } else {
      // Showing row 1 applies the typed text to row 0, the row it was typed for.
      Select({1});
    }
    guitest::Pump(50);
    EXPECT_EQ(c.cell, Cell(0));
    // The text never goes to the newly shown row.
    EXPECT_EQ("All Pages", Cell(1));
    if (c.notice) {
      EXPECT_EQ(std::vector<std::string>{c.notice}, DialogTexts());
      // A refused entry empties the box, as Enter does.
      EXPECT_EQ("", Box());
    } else {
      EXPECT_TRUE(DialogTexts().empty());
    }
  }
}

}  // namespace
