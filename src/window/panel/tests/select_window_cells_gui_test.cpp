// What differs between the lists: the PDF list's page ranges and its events
// to the preview and page-range panels, the document list's output names and
// the merged book's name.
#include <mutex>

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

#include "jobs/conversion_thread.h"
#include "panel_test_frame.h"
#include "window/base/ru_grid.h"
#include "window/panel/select_window_epub.h"
#include "window/panel/select_window_pdf.h"

namespace {

using paneltest::DialogTexts;
using paneltest::Text;

struct Sent {
  int id;
  wxEventType type;
  int value;
  std::string text;
  // Equality over all four fields lets whole vectors of events be compared; operator<< makes
  // failed comparisons print readably.
  bool operator==(const Sent& o) const {
    return id == o.id && type == o.type && value == o.value && text == o.text;
  }
};
std::ostream& operator<<(std::ostream& out, const Sent& s) {
  return out << s.id << "/" << s.type << "/" << s.value << "/" << s.text;
}

std::mutex theRunLock;
std::vector<int> theRunRows;
// The copy is made under the lock, so a reader holding the same lock never sees a half-written
// list.
void RecordingRun(const wxArrayInt& rows) {
  std::lock_guard<std::mutex> hold(theRunLock);
  theRunRows.assign(rows.begin(), rows.end());
}

class CellTest : public paneltest::PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    frame_->Show();
    // Stand-ins of the preview and page-range panels record what they get.
    for (int id : {ID_PREVIEW_WINDOW, ID_PAGE_RANGE_WINDOW}) {
      // The windows sit at (500, 0), clear of the list, and are found by their ids.
      wxWindow* panel = new wxWindow(frame_, id, wxPoint(500, 0), wxSize(5, 5));
      for (wxEventType type : {EVT_ENABLE_PREVIEW, EVT_PREVIEW_FILE, EVT_RESET_PREVIEW, EVT_SHOW_PAGE_RANGE})
        panel->Bind(wxEventTypeTag<wxCommandEvent>(type), [this, id](wxCommandEvent& e) {
          // The id is captured per window, because both windows bind the same four event types.
          sent_.push_back({id, e.GetEventType(), e.GetInt(), Text(e.GetString())});
        });
    }
  }
  // Queued events arrive once the loop has run.
  std::vector<Sent> Received() {
    // Each call returns only what arrived since the previous call and clears the record, so a bare
    // Received() discards earlier events.
    guitest::Pump(30);
    std::vector<Sent> got = sent_;
    sent_.clear();
    return got;
  }
  template <typename List>
  List* MakeList(int status, const wxString& choice, bool pdf, std::vector<const char*> labels) {
    const wxRect& r = paneltest::kFileListRect;
    auto* list = new List(paneltest::Piece(r), frame_, ID_FILE_LIST, r.GetPosition(), r.GetSize(),
                          wxTAB_TRAVERSAL | wxBORDER_NONE);
    // New rows take the first choice as their output type. The second choice, the same text plus "
    // 2", exists so that an edit can pick another valid value.
    list->SetStatusColumn(status);
    list->AddChoice(choice);
    list->AddChoice(choice + " 2");
    // The probe answers every path with a page count of "10", as a PDF row or not according to
    // pdf.
    list->SetFileProbe([pdf](const wxString& path) { return paneltest::ProbeRow(path, pdf, "10"); });
    for (const char* label : labels) list->AddColumn(label, 76);
    return list;
  }
  SelectWindowPDF* MakePdfList() {
    return MakeList<SelectWindowPDF>(PDF_COL_STATUS, "HTML", true,
                                     {"File Name", "Size", "Total Pages", "Output Type", "Selected Page", "Status"});
  }
  SelectWindowEPUB* MakeEpubList() {
    // The document kind is chosen before the list is built.
    UseWordKind();
    return MakeList<SelectWindowEPUB>(EPUB_COL_STATUS, "EPUB", false,
                                      {"File Name", "Size", "Output Type", "Output Name", "Status"});
  }
  // Types into a cell's own editor and ends the edit, as the user does.
  void Edit(SelectWindow* list, int row, int col, const wxString& text) {
    RuGrid* grid = list->GetGrid();
    grid->SetFocus();
    grid->SetGridCursor(row, col);
    grid->EnableCellEditControl();
    ASSERT_TRUE(grid->IsCellEditControlShown());
    auto* entry = dynamic_cast<wxTextEntry*>(grid->BorrowCellEditor(row, col)->GetControl());
    ASSERT_NE(nullptr, entry);
    entry->SetValue(text);
    grid->DisableCellEditControl();
  }
  void Send(SelectWindow* list, wxEventType type, int id) {
    wxCommandEvent event(type, id);
    list->GetEventHandler()->ProcessEvent(event);
  }

  std::vector<Sent> sent_;
};

// The event types exist once the static initialisers have run.
#define kEnable (Sent{ID_PREVIEW_WINDOW, EVT_ENABLE_PREVIEW, 0, ""})
#define kReset (Sent{ID_PREVIEW_WINDOW, EVT_RESET_PREVIEW, 0, ""})
#define kPreview (Sent{ID_PREVIEW_WINDOW, EVT_PREVIEW_FILE, 0, ""})
// Value 1 with no text means all pages; value 2 carries the range text that was accepted.
Sent Range(int value, const std::string& text = "") { return {ID_PAGE_RANGE_WINDOW, EVT_SHOW_PAGE_RANGE, value, text}; }

struct RangeCase {
  const char* typed;
  const char* pages;
  const char* cell;
  int value;  // 0: nothing sent, and the refusal shown
};

// Worked cases: "1-12" exceeds the 10 pages and "0" or "3-2" are not ranges, so the cell returns
// to "All Pages" with a notice. Leading blanks and a trailing comma are dropped from an accepted
// range. With an empty page count even page 1 is refused, while "7 pages" still allows page 7.
const RangeCase kRangeCases[] = {
    {"1-3,5", "10", "1-3,5", 2},
    {"1-12", "10", "All Pages", 0},
    {"1,2,4-5", "10", "1,2,4-5", 2},
    {"All Pages", "10", "All Pages", 1},  // chosen over a range
    {"  1,2,4-5", "10", "1,2,4-5", 2},
    {"1-3,", "10", "1-3", 2},
    {"2-4abc", "10", "All Pages", 0},  // text after a valid start is refused, not cut away
    {"0", "10", "All Pages", 0},
    {"3-2", "10", "All Pages", 0},
    {"1", "", "All Pages", 0},  // no page count: no page exists
    {"7", "7 pages", "7", 2},
};

TEST_F(CellTest, PageRangeEditsAreCheckedAgainstTheRowsPages) {
  SelectWindowPDF* list = MakePdfList();
  list->AddFiles(Make("ten.pdf") + "|");
  // This drops the events that AddFiles sent, so each case sees only its own.
  Received();
  for (const RangeCase& c : kRangeCases) {
    SCOPED_TRACE(c.typed);
    guitest::BeginTest();
    // The page count is set before the edit, because the range is judged against it.
    list->GetGrid()->SetCellValue(0, PDF_COL_TOTAL_PAGES, c.pages);
    if (c.value == 0) guitest::AnswerMessageBox(wxID_OK);
    Edit(list, 0, PDF_COL_PAGE_RANGE, c.typed);
    EXPECT_EQ(c.cell, list->GetCellValue(0, PDF_COL_PAGE_RANGE));
    std::vector<Sent> expected;
    if (c.value == 1) expected.push_back(Range(1));
    if (c.value == 2) expected.push_back(Range(2, c.cell));
    EXPECT_EQ(expected, Received());
    EXPECT_EQ(c.value == 0 ? std::vector<std::string>{"Invalid format or out of range!"} : std::vector<std::string>{},
              DialogTexts());
    EXPECT_TRUE(guitest::EndTest());
  }
}

TEST_F(CellTest, PdfListTellsThePreviewWhenFilesArriveAndRowsGo) {
  SelectWindowPDF* list = MakePdfList();
  guitest::AnswerFileDialog(wxID_CANCEL);
  // A cancelled file dialog still sends one enable event, as do a refused zero-length file and a
  // batch of two valid files.
  Send(list, wxEVT_MENU, ID_ADD_FILE);  // nothing chosen: the preview is still told
  EXPECT_EQ(std::vector<Sent>{kEnable}, Received());
  guitest::AnswerMessageBox(wxID_OK);
  list->AddFiles(Make("empty.pdf", "") + "|");
  EXPECT_EQ(std::vector<Sent>{kEnable}, Received());
  list->AddFiles(Make("a.pdf") + "|" + Make("b.pdf") + "|");
  EXPECT_EQ(std::vector<Sent>{kEnable}, Received());

  list->GetGrid()->SelectRow(0);
  const std::vector<Sent> selected = Received();
  ASSERT_FALSE(selected.empty());
  // Selecting sends several events; only the last one is fixed, the page range of row 0.
  EXPECT_EQ(Range(1), selected.back());  // the selected row's range
  guitest::AnswerMessageBox(wxID_CANCEL);
  Send(list, wxEVT_MENU, ID_DELETE);
  EXPECT_TRUE(Received().empty());  // the menu's Delete, cancelled
  guitest::AnswerMessageBox(wxID_CANCEL);
  wxKeyEvent key(wxEVT_KEY_DOWN);
  key.m_keyCode = WXK_DELETE;
  list->GetGrid()->GetGridWindow()->GetEventHandler()->ProcessEvent(key);
  // The key's, cancelled; the page-range panel is told what is selected now.
  EXPECT_EQ((std::vector<Sent>{Range(1), kReset}), Received());
  guitest::AnswerMessageBox(wxID_OK);
  list->GetGrid()->GetGridWindow()->GetEventHandler()->ProcessEvent(key);
  EXPECT_EQ((std::vector<Sent>{Range(1), kReset}), Received());
  EXPECT_EQ(1, list->GetRowCount());
  guitest::AnswerMessageBox(wxID_OK);
  Send(list, wxEVT_MENU, ID_CLEAR_ALL);
  EXPECT_EQ((std::vector<Sent>{Range(1), kReset}), Received());
}

TEST_F(CellTest, SelectingARowShowsItsFileAndRangeExceptDuringARun) {
  SelectWindowPDF* list = MakePdfList();
  list->AddFiles(Make("a.pdf") + "|" + Make("b.pdf") + "|");
  list->GetGrid()->SetCellValue(1, PDF_COL_PAGE_RANGE, "5");
  Received();
  list->GetGrid()->SelectRow(1);
  list->GetGrid()->SetGridCursor(1, 0);
  // Each change of the selection shows the range of what is selected then.
  EXPECT_EQ((std::vector<Sent>{Range(1), Range(2, "5"), kPreview}), Received());
  list->GetGrid()->SelectRow(0);
  list->GetGrid()->SetGridCursor(0, 1);
  EXPECT_EQ((std::vector<Sent>{Range(1), Range(1), kPreview}), Received());
  // While busy, selection changes send nothing. After EndBusy, the next cursor move sends the
  // range and file of row 1, which was selected during the run.
  list->BeginBusy();
  list->GetGrid()->SelectRow(1);
  list->GetGrid()->SetGridCursor(1, 1);
  EXPECT_TRUE(Received().empty());
  list->EndBusy();
  list->GetGrid()->SetGridCursor(0, 2);
  // The run's end shows the row selected while it lasted.
  EXPECT_EQ((std::vector<Sent>{Range(2, "5"), kPreview}), Received());
}

TEST_F(CellTest, ThePageRangePanelsRangeGoesIntoTheRowsCell) {
  SelectWindowPDF* list = MakePdfList();
  list->AddFiles(Make("a.pdf") + "|" + Make("b.pdf") + "|");
  // The event's int is the row and its string the range. Only that row's cell changes; row 0 keeps
  // "All Pages".
  wxCommandEvent changed(EVT_PAGE_RANGE_CHANGED, ID_FILE_LIST);
  changed.SetInt(1);
  changed.SetString("3-4");
  list->GetEventHandler()->ProcessEvent(changed);
  EXPECT_EQ("3-4", list->GetCellValue(1, PDF_COL_PAGE_RANGE));
  EXPECT_EQ("All Pages", list->GetCellValue(0, PDF_COL_PAGE_RANGE));
  // Row 9 does not exist; the only requirement is that handling the event does not fail.
  changed.SetInt(9);
  list->GetEventHandler()->ProcessEvent(changed);  // no such row
}

TEST_F(CellTest, PdfToEpubRowsTakeTheChosenModeUnlessItIsNoLongerAsked) {
  SelectWindowPDF* list = MakePdfList();
  // For PDF to EPUB a new row takes the chosen mode as its output type. Once
  // theConversionModeForAll is set, it takes the first choice, "HTML", instead.
  theProductHooks.kind = KIND_PDF_TO_EPUB;
  theConversionMode = "Image Mode";
  list->AddFiles(Make("a.pdf") + "|");
  EXPECT_EQ("Image Mode", list->GetCellValue(0, PDF_COL_OUTPUT_TYPE));
  theConversionModeForAll = 1;
  list->AddFiles(Make("b.pdf") + "|");
  EXPECT_EQ("HTML", list->GetCellValue(1, PDF_COL_OUTPUT_TYPE));
  // One enable event per AddFiles call, and nothing from the output-type cells.
  EXPECT_TRUE(Received().size() == 2);  // the two enable events only
}

struct NameCase {
  const char* typed;
  const char* cell;
  bool refused;
};

// A name with '/', ':' or '\\', or one made only of blanks, is refused and reset to the name from
// the file, which loses its last extension: report.final.docx gives "report.final". Trailing
// blanks after other text are kept.
const NameCase kNameCases[] = {
    {"my book", "my book", false},   {"a/b", "report.final", true}, {"   ", "report.final", true},
    {"x:y", "report.final", true},   {"back\\slash", "report.final", true}, {"book   ", "book   ", false},
};

TEST_F(CellTest, OutputNameEditsAreCheckedAndARefusedOneIsReset) {
  SelectWindowEPUB* list = MakeEpubList();
  list->AddFiles(Make("report.final.docx") + "|");
  for (const NameCase& c : kNameCases) {
    SCOPED_TRACE(c.typed);
    guitest::BeginTest();
    if (c.refused) guitest::AnswerMessageBox(wxID_OK);
    Edit(list, 0, EPUB_COL_OUTPUT_NAME, c.typed);
    EXPECT_EQ(c.cell, list->GetCellValue(0, EPUB_COL_OUTPUT_NAME));
    guitest::Pump(20);
    EXPECT_EQ(c.refused ? std::vector<std::string>{"Invalid file name!"} : std::vector<std::string>{}, DialogTexts());
    EXPECT_TRUE(guitest::EndTest());
  }
  // An edit of the output-type column to the second choice is accepted without a notice.
  Edit(list, 0, EPUB_COL_OUTPUT_TYPE, "EPUB 2");
  guitest::Pump(20);
  EXPECT_EQ("EPUB 2", list->GetCellValue(0, EPUB_COL_OUTPUT_TYPE));
  EXPECT_TRUE(DialogTexts().empty());
}

class MergedNameTest : public CellTest {
 protected:
  void SetUp() override {
    CellTest::SetUp();
    // The run is replaced by RecordingRun, and merging is turned on, so each Start asks for the
    // merged book's name first.
    theProductHooks.run = RecordingRun;
    theMergeOutput = true;
    list_ = MakeEpubList();
    wxString text;
    for (const char* name : {"zero.docx", "one.docx", "two.final.docx", "three.docx", "four.docx"})
      text += Make(name) + "|";
    list_->AddFiles(text);
  }
  // The event is processed synchronously, so the name dialog, with its queued answer, runs inside
  // Start.
  void Start() { Send(list_, EVT_START_CONVERSION, ID_FILE_LIST); }
  void WaitForRunEnd() {
    // The run is over only when the worker has finished, the frame has counted the end and the
    // list has left its busy state.
    EXPECT_TRUE(guitest::RunUntil([this] { return theThreadFinished == 1 && frame_->finished > 0 && !list_->IsBusy(); }));
  }
  const guitest::DialogRecord& First() { return guitest::Dialogs().front(); }

  SelectWindowEPUB* list_ = nullptr;
};

TEST_F(MergedNameTest, TheFirstSelectedRowsNameIsProposedAndTheEnteredOneKept) {
  // Rows 4 and then 2 are selected. The proposal is row 2's name, "two.final", so the lowest
  // selected row counts, not the first one clicked; blanks around the entered name are trimmed.
  list_->GetGrid()->SelectRow(4);
  list_->GetGrid()->SelectRow(2, true);
  guitest::AnswerTextEntry("  My Book  ");
  Start();
  ASSERT_FALSE(guitest::Dialogs().empty());
  EXPECT_EQ("wxTextEntryDialog", First().kind);
  EXPECT_EQ("two.final", First().text);
  EXPECT_EQ(Text(GetMessageCaption()), First().caption);
  EXPECT_EQ("My Book", list_->GetMergedName());
  WaitForRunEnd();
  EXPECT_EQ(1, frame_->started);

  // Without merging nothing is asked, and the name stays.
  theMergeOutput = false;
  Start();
  EXPECT_EQ(1u, guitest::Dialogs().size());
  WaitForRunEnd();
  EXPECT_EQ("My Book", list_->GetMergedName());
}

TEST_F(MergedNameTest, WithNothingSelectedRowZeroIsProposedAndFilteredCharactersNeverGoIn) {
  guitest::AnswerTextEntry("a:b?c*d\"e<f>g|h");
  Start();
  ASSERT_FALSE(guitest::Dialogs().empty());
  EXPECT_EQ("zero", First().text);
  // Each of : ? * \" < > | is removed without a notice, leaving "abcdefgh".
  EXPECT_EQ("abcdefgh", list_->GetMergedName());
  WaitForRunEnd();
}

TEST_F(MergedNameTest, AnEmptyNameKeepsTheDialogOpen) {
  guitest::AnswerTextEntry("   ");
  guitest::AnswerMessageBox(wxID_OK);
  guitest::AnswerTextEntry("Second try");
  Start();
  std::vector<std::string> kinds;
  for (const auto& record : guitest::Dialogs()) kinds.push_back(record.kind);
  // A blank name brings a notice, and the dialog then asks again; the second answer is kept.
  EXPECT_EQ((std::vector<std::string>{"wxTextEntryDialog", "wxMessageDialog", "wxTextEntryDialog"}), kinds);
  ASSERT_EQ(3u, guitest::Dialogs().size());
  EXPECT_EQ("Invalid file name!", guitest::Dialogs()[1].text);
  EXPECT_EQ("Second try", list_->GetMergedName());
  WaitForRunEnd();
}

TEST_F(MergedNameTest, CancelStartsNothing) {
  guitest::AnswerDialog("wxTextEntryDialog", wxID_CANCEL);
  Start();
  guitest::Pump(30);
  EXPECT_EQ(0, frame_->started);
  // Cancel leaves the conversion state at 0, the list idle and the merged name empty.
  EXPECT_EQ(0, theConversionState);
  EXPECT_FALSE(list_->IsBusy());
  EXPECT_EQ("", list_->GetMergedName());
}

}  // namespace
