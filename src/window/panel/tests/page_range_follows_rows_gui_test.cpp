// The page-range panel shows the range of the row that is selected, after
// every change of the selection or of the rows: a row's own range, or the
// panel's empty start look ("All", no text, the box off) when no row is
// selected; never another row's range, an old one, or "Range" over an
// empty box while the row converts all its pages.
#include <gtest/gtest.h>

#include "core/app_events.h"
#include "mouse_script.h"
#include "pdf_panels_fixture.h"
#include "window/base/vo_radio_button.h"

namespace {

using paneltest::CorpusPdf;
using paneltest::Text;

class PageRangeFollowsRows : public paneltest::PdfPanelTest {
 protected:
  // The 8-page report with the range "2-3", then the 2-page file with all
  // its pages.
  void AddTwo() {
    Add({CorpusPdf("report-libreoffice.pdf"), CorpusPdf("nonascii-multilingual-libreoffice.pdf")});
    list_->GetGrid()->SetCellValue(0, PDF_COL_PAGE_RANGE, "2-3");
  }
  // A command of the list as the menu bar, the toolbar and the context menu
  // send it.
  void Command(int id) {
    wxCommandEvent command(wxEVT_MENU, id);
    list_->GetEventHandler()->ProcessEvent(command);
    guitest::Pump(50);
  }
  void Event(wxEventType type) {
    wxCommandEvent event(type, ID_FILE_LIST);
    list_->GetEventHandler()->ProcessEvent(event);
    guitest::Pump(50);
  }
  void Choose(VoRadioButton* radio) {
    guitest::PlayMouse(radio, "down up");
    guitest::Pump(30);
  }
  void Enter() {
    wxCommandEvent enter(wxEVT_TEXT_ENTER, ID_RANGE_TEXT);
    enter.SetEventObject(range_->GetRangeBox());
    range_->GetRangeBox()->GetEventHandler()->ProcessEvent(enter);
    guitest::Pump(50);
  }
  // What the panel shows: the checked choice and the box's text, and
  // whether the box is on.
  std::string Shown() const {
    const char* names[] = {"All", "Current", "Range"};
    const int checked = range_->GetRadioGroup()->GetSelectedIndex();
    std::string shown = checked >= 0 && checked < 3 ? names[checked] : "none";
    shown += " [" + Text(range_->GetRangeBox()->GetValue()) + "]";
    shown += range_->GetRangeBox()->IsEnabled() ? " on" : " off";
    return shown;
  }
};

const char kStartLook[] = "All [] off";

TEST_F(PageRangeFollowsRows, ShowsTheSelectedRowsRangeAfterSelectionChanges) {
  AddTwo();
  Select({0});
  EXPECT_EQ("Range [2-3] on", Shown());
  // Select Invert: the other row, which converts all its pages.
  Event(EVT_SELECT_INVERT);
  wxArrayInt selected;
  ASSERT_EQ(1, list_->GetSelectedRows(selected));
  ASSERT_EQ(1, selected[0]);
  EXPECT_EQ(kStartLook, Shown());
  Event(EVT_SELECT_INVERT);
  EXPECT_EQ("Range [2-3] on", Shown());
  // Nothing selected: no row's range.
  list_->GetGrid()->ClearSelection();
  guitest::Pump(50);
  EXPECT_EQ(kStartLook, Shown());
  // Select All: the lowest row is the one the panel acts on.
  Event(EVT_SELECT_ALL);
  EXPECT_EQ("Range [2-3] on", Shown());
}

TEST_F(PageRangeFollowsRows, ShowsNoRangeOnceTheSelectedRowIsDeletedOrTheListCleared) {
  AddTwo();
  Select({0});
  ASSERT_EQ("Range [2-3] on", Shown());
  guitest::AnswerMessageBox(wxID_OK);
  Command(ID_DELETE);
  ASSERT_EQ(1, list_->GetRowCount());
  EXPECT_EQ(kStartLook, Shown());

  Add({CorpusPdf("report-libreoffice.pdf")});
  list_->GetGrid()->SetCellValue(1, PDF_COL_PAGE_RANGE, "4");
  Select({1});
  ASSERT_EQ("Range [4] on", Shown());
  guitest::AnswerMessageBox(wxID_OK);
  Command(ID_CLEAR_ALL);
  ASSERT_EQ(0, list_->GetRowCount());
  EXPECT_EQ(kStartLook, Shown());
}

TEST_F(PageRangeFollowsRows, ARefusedRangeLeavesTheRowsOwnRangeShown) {
  AddTwo();
  Select({1});
  ASSERT_EQ(kStartLook, Shown());
  Choose(range_->GetRangeRadio());
  ASSERT_EQ("Range [] on", Shown());
  // A page the 2-page file does not have.
  range_->GetRangeBox()->AppendText("5");
  guitest::AnswerMessageBox(wxID_OK);
  Enter();
  EXPECT_EQ("All Pages", Text(list_->GetCellValue(1, PDF_COL_PAGE_RANGE)));
  EXPECT_EQ(kStartLook, Shown());
}

TEST_F(PageRangeFollowsRows, TheEndOfARunShowsTheRowSelectedThen) {
  AddTwo();
  Select({1});
  list_->BeginBusy();
  range_->DisableControls();
  // Selected while the run lasts: the panel is off and shows nothing new.
  Select({0});
  EXPECT_EQ("All [] off", Shown());
  // In the order the window switches them on again.
  range_->EnableControls();
  list_->EndBusy();
  guitest::Pump(50);
  EXPECT_EQ("Range [2-3] on", Shown());
}

}  // namespace
