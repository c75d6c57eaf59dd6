// The two file lists: adding and dropping files, the row commands, the
// status reports of a run and the start of a run through the real worker.
#include <atomic>
#include <mutex>

#include <gtest/gtest.h>
#include <wx/menu.h>

#include "jobs/conversion_thread.h"
#include "panel_test_frame.h"
#include "picture_checks.h"
#include "window/base/ru_grid.h"
#include "window/base/tu_grid_cell_renderer.h"
#include "window/panel/dnd_file.h"
#include "window/panel/select_window_epub.h"
#include "window/panel/select_window_pdf.h"

namespace {

using paneltest::DialogTexts;
using paneltest::Text;

// The rows a fake run was handed, recorded on the worker.
std::mutex theRunLock;
std::vector<int> theRunRows;

// Writes under the lock. Tests read the rows under the same lock after the run ends.
void RecordingRun(const wxArrayInt& rows) {
  std::lock_guard<std::mutex> hold(theRunLock);
  theRunRows.assign(rows.begin(), rows.end());
}

// Row 0 goes to 50 %, row 1 fails after 25 %, row 2 is stopped.
void ReportingRun(const wxArrayInt& rows) {
  RecordingRun(rows);
  for (int row : rows) {
    theCurrentRow = row;
    NotifyRowStarted(row);
    if (row == 0) ReportProgress(1, 2);
    if (row == 1) {
      ReportProgress(1, 4);
      NotifyRowFailed();
    }
    if (row == 2) NotifyRowStopped();
  }
}

// The parameter chooses the list: true for the PDF list, false for the document list. The document
// kind is set before the list is built.
class ListTest : public paneltest::PanelTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    pdf_ = GetParam();
    if (!pdf_) UseWordKind();
    frame_->Show();
    list_ = MakeList(pdf_);
    guitest::Pump(20);
  }

  // The lists differ in status column, choice, probe and columns: the PDF list has six columns and
  // a page count of "10" per row, the document list five and no pages.
  SelectWindow* MakeList(bool pdf) {
    const long style = wxTAB_TRAVERSAL | wxBORDER_NONE;
    const wxRect& r = paneltest::kFileListRect;
    SelectWindow* list;
    if (pdf) {
      list = new SelectWindowPDF(paneltest::Piece(r), frame_, ID_FILE_LIST, r.GetPosition(), r.GetSize(), style);
      list->SetStatusColumn(PDF_COL_STATUS);
      list->AddChoice("HTML");
      list->SetFileProbe([](const wxString& path) { return paneltest::ProbeRow(path, true, "10"); });
      const char* labels[] = {"File Name", "Size", "Total Pages", "Output Type", "Selected Page", "Status"};
      const int widths[] = {101, 60, 70, 80, 80, 90};  // the PDF edition's columns
      for (int i = 0; i < 6; ++i) list->AddColumn(labels[i], widths[i]);
    } else {
      list = new SelectWindowEPUB(paneltest::Piece(r), frame_, ID_FILE_LIST, r.GetPosition(), r.GetSize(), style);
      list->SetStatusColumn(EPUB_COL_STATUS);
      list->AddChoice("EPUB");
      list->SetFileProbe([](const wxString& path) { return paneltest::ProbeRow(path, false, ""); });
      const char* labels[] = {"File Name", "Size", "Output Type", "Output Name", "Status"};
      const int widths[] = {124, 52, 78, 100, 86};
      for (int i = 0; i < 5; ++i) list->AddColumn(labels[i], widths[i]);
    }
    return list;
  }

  // A fresh list and fresh dialog records for the next case of a table.
  void NextCase() {
    // The dialog records are reset and the old list is destroyed before a new one takes the same
    // id. The pump between the two lets the destruction's events run.
    guitest::BeginTest();
    list_->Destroy();
    guitest::Pump(10);
    list_ = MakeList(pdf_);
  }
  const char* Ext() const { return pdf_ ? ".pdf" : ".docx"; }
  wxString File(const std::string& stem) { return Make(stem + Ext()); }
  int Status() const { return list_->GetStatusColumn(); }
  // The status cell's renderer holds the drawn text, percent and colour. The cast gives null for
  // any other renderer.
  TuGridCellRenderer* Renderer(int row) {
    return dynamic_cast<TuGridCellRenderer*>(list_->GetGrid()->BorrowCellRenderer(row, Status()));
  }

  // Rows made of files named by their number.
  std::vector<wxString> Fill(int count) {
    std::vector<wxString> files;
    wxString text;
    for (int i = 0; i < count; ++i) {
      files.push_back(File("row" + std::to_string(i)));
      text += files.back() + "|";
    }
    list_->AddFiles(text);
    return files;
  }
  std::vector<wxString> Paths() {
    std::vector<wxString> paths;
    for (int row = 0; row < list_->GetRowCount(); ++row) paths.push_back(list_->GetRowPath(row));
    return paths;
  }
  std::vector<int> Selected() {
    wxArrayInt rows;
    list_->GetSelectedRows(rows);
    return std::vector<int>(rows.begin(), rows.end());
  }
  void Select(const std::vector<int>& rows) {
    // The selection is cleared first, so an empty vector leaves nothing selected; each row is then
    // added to the selection.
    list_->GetGrid()->ClearSelection();
    for (int row : rows) list_->GetGrid()->SelectRow(row, true);
  }
  void Command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    list_->GetEventHandler()->ProcessEvent(event);
  }
  void Key(int code, bool ctrl = false) {
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = code;
    event.SetControlDown(ctrl);
    wxWindow* cells = list_->GetGrid()->GetGridWindow();
    // The key goes to the grid's cell window with that window as its source, where the list's key
    // handling sees it.
    event.SetEventObject(cells);
    cells->GetEventHandler()->ProcessEvent(event);
  }
  void WaitForRunEnd() {
    EXPECT_TRUE(guitest::RunUntil([this] { return theThreadFinished == 1 && frame_->finished > 0 && !list_->IsBusy(); }));
  }
  // The two lists word the zero-size notice differently: the blanks and the line break sit in
  // other places.
  std::string Size0Text(const wxString& path) const {
    return Text((pdf_ ? wxString(" It's not a valid file,file size is 0KB. \n ")
                      : wxString(" It's not a valid file,file size is 0KB.  \n")) + path);
  }

  bool pdf_ = true;
  SelectWindow* list_ = nullptr;
};

INSTANTIATE_TEST_SUITE_P(BothLists, ListTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Pdf" : "Epub"; });

TEST_P(ListTest, AValidFileShowsTheGridWithOneNotConvertedRow) {
  // With no rows the grid is hidden; the first accepted file shows it.
  EXPECT_FALSE(list_->GetGrid()->IsShown());
  wxString path = Make(pdf_ ? "report.final.pdf" : "report.final.docx");
  list_->AddFiles(path + "|");
  EXPECT_TRUE(list_->GetGrid()->IsShown());
  ASSERT_EQ(1, list_->GetRowCount());
  EXPECT_EQ(path, list_->GetRowPath(0));
  // The first column shows the part after the last '/', while the row keeps the full path.
  EXPECT_EQ(path.AfterLast('/'), list_->GetCellValue(0, 0));
  EXPECT_EQ("Not Converted", list_->GetCellValue(0, Status()));
  EXPECT_TRUE(list_->GetGrid()->IsReadOnly(0, Status()));
  EXPECT_TRUE(list_->GetGrid()->IsReadOnly(0, 0));
  EXPECT_EQ(28, list_->GetGrid()->GetRowSize(0));
  if (pdf_) {
    EXPECT_EQ("10", list_->GetCellValue(0, PDF_COL_TOTAL_PAGES));
    EXPECT_EQ("HTML", list_->GetCellValue(0, PDF_COL_OUTPUT_TYPE));
    EXPECT_EQ("All Pages", list_->GetCellValue(0, PDF_COL_PAGE_RANGE));
  } else {
    EXPECT_EQ("EPUB", list_->GetCellValue(0, EPUB_COL_OUTPUT_TYPE));
    EXPECT_EQ("report.final", list_->GetCellValue(0, EPUB_COL_OUTPUT_NAME));
    EXPECT_FALSE(list_->GetGrid()->IsReadOnly(0, EPUB_COL_OUTPUT_NAME));
  }
  EXPECT_TRUE(DialogTexts().empty());
  // Adding a file records its folder as the last one used.
  EXPECT_EQ(Dir(), theDomainConfig->GetLastConvertDir());
}

// Each path of one text is judged alone; the texts of the notices are exact.
struct AddCase {
  const char* name;
  std::vector<std::string> files;    // made before; "empty:" prefix makes a zero-length file
  std::vector<std::string> text;     // the paths handed over, in order
  std::vector<std::string> rows;     // the rows' file names afterwards
  std::vector<std::string> notices;  // "dup:" + name or "size0:" + name
};

class AddTable : public ListTest {};

// The cases: a path repeated in one text gives one row and one notice; a zero-length file is
// refused with a notice while the valid file after it is added. Names differing only in letter
// case are two files. A path the probe refuses leaves neither a row nor a notice. A backslash
// stays part of the name.
const AddCase kAddCases[] = {
    {"valid", {"a"}, {"a"}, {"a"}, {}},
    {"duplicate", {"a"}, {"a", "a"}, {"a"}, {"dup:a"}},
    {"zero_length_then_valid", {"empty:z", "a"}, {"z", "a"}, {"a"}, {"size0:z"}},
    {"other_letter_case_is_another_file", {"a", "A"}, {"a", "A"}, {"a", "A"}, {}},
    {"refused_by_the_probe", {"refused", "b"}, {"refused", "b"}, {"b"}, {}},
    {"backslash_is_part_of_the_name", {"x\\y"}, {"x\\y"}, {"x\\y"}, {}},
};

TEST_P(ListTest, AddTableOfCases) {
  for (const AddCase& c : kAddCases) {
    SCOPED_TRACE(c.name);
    NextCase();
    for (const std::string& f : c.files) {
      // rfind with position 0 tests for a prefix; substr(6) drops the six characters of "empty:",
      // so "empty:z" makes z with no content.
      if (f.rfind("empty:", 0) == 0)
        Make(f.substr(6) + Ext(), "");
      else
        File(f);
    }
    wxString text;
    for (const std::string& t : c.text) text += Dir() + "/" + wxString::FromUTF8(t) + Ext() + "|";
    std::vector<std::string> expectedNotices;
    for (const std::string& n : c.notices) {
      // The name follows the first ':', for both "dup:" and "size0:". One OK answer is queued per
      // expected notice, in the same order.
      wxString path = Dir() + "/" + wxString::FromUTF8(n.substr(n.find(':') + 1)) + Ext();
      expectedNotices.push_back(n.rfind("dup:", 0) == 0 ? Text(" This file already exists  \n " + path)
                                                         : Size0Text(path));
      guitest::AnswerMessageBox(wxID_OK);
    }
    list_->AddFiles(text);
    std::vector<std::string> rows;
    for (int row = 0; row < list_->GetRowCount(); ++row) rows.push_back(Text(list_->GetCellValue(row, 0)));
    std::vector<std::string> expectedRows;
    for (const std::string& r : c.rows) expectedRows.push_back(r + Ext());
    EXPECT_EQ(expectedRows, rows);
    EXPECT_EQ(expectedNotices, DialogTexts());
    for (int row = 0; row < list_->GetRowCount(); ++row)
      EXPECT_EQ(Dir() + "/" + list_->GetCellValue(row, 0), list_->GetRowPath(row));
    EXPECT_TRUE(guitest::EndTest());
  }
}

TEST_P(ListTest, EveryPathBecomesTheLastInputFolder) {
  std::filesystem::create_directories(folder_ / "second");
  wxString first = File("one");
  wxString second = Make(std::string("second/two") + Ext());
  list_->AddFiles(first + "|" + second + "|");
  EXPECT_EQ(2, list_->GetRowCount());
  // The second file is the last path handed over, so its folder is the one recorded.
  EXPECT_EQ(Dir() + "/second", theDomainConfig->GetLastConvertDir());
}

TEST_P(ListTest, AFileNameWithoutADotKeepsItsWholeNameAsOutputName) {
  wxString path = Make("README");
  list_->AddFiles(path + "|");
  ASSERT_EQ(1, list_->GetRowCount());
  // Only the document list has an output-name column; the PDF list must still add the dotless file
  // as a row.
  if (!pdf_) {
    EXPECT_EQ("README", list_->GetCellValue(0, EPUB_COL_OUTPUT_NAME));
  }
}

TEST_P(ListTest, ReadsOutsideTheListGiveEmptyTexts) {
  Fill(2);
  // Rows past the end, negative rows and unknown columns all read as empty texts.
  EXPECT_EQ("", list_->GetRowPath(2));
  EXPECT_EQ("", list_->GetRowPath(-1));
  EXPECT_EQ("", list_->GetCellValue(2, 0));
  EXPECT_EQ("", list_->GetCellValue(0, 9));
  EXPECT_EQ("", list_->GetCellValue(-1, 0));
}

TEST_P(ListTest, DropOfAnUnsupportedFileSaysOnlyThatItCannotBeOpened) {
  wxString other = Make("notes.txt");
  wxString noDot = Make("plain");
  guitest::AnswerMessageBox(wxID_OK);
  guitest::AnswerMessageBox(wxID_OK);
  DnDFile drop;
  wxArrayString names;
  names.Add(other);
  names.Add(noDot);
  // The drop is accepted even though neither file can be opened. The notices come later through
  // the event loop, one per file in the order dropped.
  EXPECT_TRUE(drop.OnDropFiles(0, 0, names));
  EXPECT_TRUE(DialogTexts().empty());  // nothing inside the drop callback
  EXPECT_TRUE(guitest::RunUntil([] { return guitest::Dialogs().size() == 2; }));
  EXPECT_EQ((std::vector<std::string>{Text("Fail to open file  \n " + other), Text("Fail to open file  \n " + noDot)}),
            DialogTexts());
  EXPECT_EQ(0, list_->GetRowCount());
}

TEST_P(ListTest, DropOfAnEmptyFolderSaysNoFilesWereAdded) {
  std::filesystem::create_directories(folder_ / "empty");
  guitest::AnswerMessageBox(wxID_OK);
  DnDFile drop;
  wxArrayString names;
  names.Add(Dir() + "/empty");
  // A folder holding nothing gives a false result and one notice, which names the list's file
  // type.
  EXPECT_FALSE(drop.OnDropFiles(0, 0, names));
  EXPECT_TRUE(guitest::RunUntil([] { return !guitest::Dialogs().empty(); }));
  EXPECT_EQ(std::vector<std::string>{Text("No " + GetFileTypeName() + " Files Added !")}, DialogTexts());
}

// Dropped files and folder contents keep the drop's order; an empty folder adds nothing and raises
// no notice.
TEST_P(ListTest, DropOfFilesAndFoldersAddsWhatTheyHold) {
  std::filesystem::create_directories(folder_ / "empty");
  std::filesystem::create_directories(folder_ / "full");
  wxString inner = Make(std::string("full/inner") + Ext());
  wxString loose = File("loose");
  // A name holding '|', the separator of the path texts, is refused with the open-failure notice
  // rather than added.
  wxString odd = File("odd|name");
  guitest::AnswerMessageBox(wxID_OK);
  DnDFile drop;
  wxArrayString names;
  names.Add(loose);
  names.Add(Dir() + "/empty");
  names.Add(Dir() + "/full");
  names.Add(odd);
  EXPECT_TRUE(drop.OnDropFiles(0, 0, names));
  EXPECT_TRUE(guitest::RunUntil([this] { return list_->GetRowCount() == 2; }));
  EXPECT_EQ((std::vector<wxString>{loose, inner}), Paths());
  EXPECT_EQ(std::vector<std::string>{Text("Fail to open file  \n " + odd)}, DialogTexts());
}

TEST_P(ListTest, DroppedFolderIsScannedOnceAtTheDrop) {
  std::filesystem::create_directories(folder_ / "full");
  wxString first = Make(std::string("full/first") + Ext());
  DnDFile drop;
  wxArrayString names;
  names.Add(Dir() + "/full");
  EXPECT_TRUE(drop.OnDropFiles(0, 0, names));
  // What the folder holds after the drop is not part of it.
  Make(std::string("full/later") + Ext());
  EXPECT_TRUE(guitest::RunUntil([this] { return list_->GetRowCount() > 0; }));
  guitest::Pump(50);
  EXPECT_EQ(std::vector<wxString>{first}, Paths());
  EXPECT_TRUE(DialogTexts().empty());
}

TEST_P(ListTest, ScannedFilesOfAnotherKindStayOut) {
  wxString mine = File("mine");
  wxString other = Make(pdf_ ? "other.docx" : "other.pdf");
  wxCommandEvent event(EVT_ADD_FILES, ID_FILE_LIST);
  // The scanned text holds a file of the other list's kind, which is left out without a notice.
  event.SetString(other + "|" + mine + "|");
  list_->GetEventHandler()->ProcessEvent(event);
  EXPECT_EQ(std::vector<wxString>{mine}, Paths());
}

// Commands whose answer is a notice and leave the list as it was.
struct NoticeCase {
  const char* name;
  int rows;
  std::vector<int> selected;
  int command;
  const char* notice;
};

// A null notice means no dialog: moving the first row up, moving the last row down, and converting
// with no rows or no selection all do nothing quietly. The last two cases are confirmations,
// answered Cancel.
const NoticeCase kNoticeCases[] = {
    {"clear_empty", 0, {}, ID_CLEAR_ALL, "Clear failed! No file!"},
    {"delete_empty", 0, {}, ID_DELETE, "Delete failed! No file!"},
    {"delete_unselected", 3, {}, ID_DELETE, "Delete failed! No selected file!"},
    {"up_empty", 0, {}, ID_MOVE_UP, "Move failed! No file!"},
    {"down_empty", 0, {}, ID_MOVE_DOWN, "Move failed! No file!"},
    {"up_unselected", 3, {}, ID_MOVE_UP, "Move failed! No selected file!"},
    {"down_unselected", 3, {}, ID_MOVE_DOWN, "Move failed! No selected file!"},
    {"up_two", 3, {0, 2}, ID_MOVE_UP, "Move up failed! Please select one file!"},
    {"down_two", 3, {0, 2}, ID_MOVE_DOWN, "Move down failed! Please select one file!"},
    {"up_first", 3, {0}, ID_MOVE_UP, nullptr},
    {"down_last", 3, {2}, ID_MOVE_DOWN, nullptr},
    {"convert_empty", 0, {}, ID_CONVERT_SELECTED, nullptr},
    {"convert_unselected", 3, {}, ID_CONVERT_SELECTED, nullptr},
    {"clear_cancelled", 3, {}, ID_CLEAR_ALL, "Are you sure you want to clear all the items from the list?"},
    {"delete_cancelled", 3, {1}, ID_DELETE, "Are you sure you want to remove the selected items from the list?"},
};

TEST_P(ListTest, CommandsThatChangeNothing) {
  theProductHooks.run = RecordingRun;
  for (const NoticeCase& c : kNoticeCases) {
    SCOPED_TRACE(c.name);
    NextCase();
    std::vector<wxString> files = Fill(c.rows);
    Select(c.selected);
    // Cancel is the answer, so each confirmation leaves the list as it was.
    if (c.notice) guitest::AnswerMessageBox(wxID_CANCEL);
    Command(c.command);
    EXPECT_EQ(c.notice ? std::vector<std::string>{c.notice} : std::vector<std::string>{}, DialogTexts());
    if (!guitest::Dialogs().empty()) {
      EXPECT_EQ(Text(GetMessageCaption()), guitest::Dialogs()[0].caption);
      EXPECT_TRUE(guitest::Dialogs()[0].style & wxICON_INFORMATION);
    }
    EXPECT_EQ(files, Paths());
    EXPECT_EQ(c.selected, Selected());
    EXPECT_EQ(0, frame_->started);
    // The grid is shown exactly when the case has rows.
    EXPECT_EQ(c.rows > 0, list_->GetGrid()->IsShown());
    EXPECT_TRUE(guitest::EndTest());
  }
}

TEST_P(ListTest, ClearAllEmptiesTheListAndHidesTheGrid) {
  Fill(3);
  guitest::AnswerMessageBox(wxID_OK);
  Command(ID_CLEAR_ALL);
  EXPECT_EQ(0, list_->GetRowCount());
  EXPECT_FALSE(list_->GetGrid()->IsShown());
  wxString again = File("again");
  // After Clear All, one chosen file shows the grid again with only that row.
  guitest::AnswerFileDialog(wxID_OK, {again});
  Command(ID_ADD_FILE);
  EXPECT_TRUE(list_->GetGrid()->IsShown());
  EXPECT_EQ(std::vector<wxString>{again}, Paths());
}

TEST_P(ListTest, DeleteRemovesExactlyTheSelectedRowsWithTheirPaths) {
  std::vector<wxString> files = Fill(4);
  // Rows 1 and 2 go, so the old rows 0 and 3 remain. The former row 3's name cell moves up with
  // its path to row 1.
  Select({2, 1});
  guitest::AnswerMessageBox(wxID_OK);
  Command(ID_DELETE);
  EXPECT_EQ((std::vector<wxString>{files[0], files[3]}), Paths());
  EXPECT_EQ(files[3].AfterLast('/'), list_->GetCellValue(1, 0));
  Select({0, 1});
  guitest::AnswerMessageBox(wxID_OK);
  Command(ID_DELETE);
  EXPECT_EQ(0, list_->GetRowCount());
  EXPECT_FALSE(list_->GetGrid()->IsShown());
}

TEST_P(ListTest, DeleteRowSelectsTheRowThatTakesItsPlace) {
  std::vector<wxString> files = Fill(3);
  // After a delete the row now at that index is selected: in 0, 1, 2, deleting 1 selects the
  // former 2, now row 1. Deleting the last row selects the one before it.
  list_->DeleteRow(1);
  EXPECT_EQ((std::vector<wxString>{files[0], files[2]}), Paths());
  EXPECT_EQ(std::vector<int>{1}, Selected());
  list_->DeleteRow(1);
  EXPECT_EQ(std::vector<int>{0}, Selected());
  list_->DeleteRow(0);
  EXPECT_EQ(0, list_->GetRowCount());
}

TEST_P(ListTest, MovesCarryPathCellsStatusAndBar) {
  std::vector<wxString> files = Fill(3);
  list_->GetGrid()->SetCellValue(2, Status(), " ");
  // Row 2 is given progress 40 and then a failure, which sets the bar to 100 % in red. Moving it
  // up must carry the cell text, the renderer state and the selection. The row moved down gets a
  // cleared renderer and "Not Converted".
  VoGridCellRenderCommandEvent progress(2, Status(), 1, 40);
  list_->OnRowStatus(progress);
  VoGridCellRenderCommandEvent failed(2, Status(), 3, 0);
  list_->OnRowStatus(failed);
  Select({2});
  Command(ID_MOVE_UP);
  EXPECT_EQ((std::vector<wxString>{files[0], files[2], files[1]}), Paths());
  EXPECT_EQ(files[2].AfterLast('/'), list_->GetCellValue(1, 0));
  EXPECT_EQ(" ", list_->GetCellValue(1, Status()));
  EXPECT_EQ("Fail", Renderer(1)->GetText());
  EXPECT_EQ(100, Renderer(1)->percent);
  EXPECT_EQ(wxColour(240, 128, 128), Renderer(1)->GetColour());
  EXPECT_EQ("", Renderer(2)->GetText());
  EXPECT_EQ(0, Renderer(2)->percent);
  EXPECT_EQ("Not Converted", list_->GetCellValue(2, Status()));
  EXPECT_EQ(std::vector<int>{1}, Selected());
  Command(ID_MOVE_DOWN);
  EXPECT_EQ(files, Paths());
  EXPECT_EQ("Fail", Renderer(2)->GetText());
  EXPECT_EQ(std::vector<int>{2}, Selected());
}

TEST_P(ListTest, SelectAllAndInvert) {
  Fill(3);
  auto send = [this](const wxEventType& type) {
    wxCommandEvent event(type);
    list_->GetEventHandler()->ProcessEvent(event);
  };
  // Inverting an empty selection selects all rows; inverting {0, 2} of three rows leaves {1}.
  send(EVT_SELECT_INVERT);
  EXPECT_EQ((std::vector<int>{0, 1, 2}), Selected());
  Select({0, 2});
  send(EVT_SELECT_INVERT);
  EXPECT_EQ(std::vector<int>{1}, Selected());
  send(EVT_SELECT_ALL);
  EXPECT_EQ((std::vector<int>{0, 1, 2}), Selected());
}

TEST_P(ListTest, KeysOfTheGrid) {
  Fill(3);
  list_->GetGrid()->SetFocus();
  list_->GetGrid()->SetGridCursor(0, 0);
  // Arrow keys are passed on to the grid; Ctrl with code 65, the letter A, selects all rows;
  // Delete asks before removing.
  Key(WXK_DOWN);  // passed on: the grid moves its cursor
  EXPECT_EQ(1, list_->GetGrid()->GetGridCursorRow());
  Key(65, true);
  EXPECT_EQ((std::vector<int>{0, 1, 2}), Selected());
  guitest::AnswerMessageBox(wxID_CANCEL);
  Key(WXK_DELETE);
  EXPECT_EQ(std::vector<std::string>{"Are you sure you want to remove the selected items from the list?"},
            DialogTexts());
  EXPECT_EQ(3, list_->GetRowCount());
}

TEST_P(ListTest, TheContextMenuOffersTheCommandsInOrder) {
  std::unique_ptr<wxMenu> menu(SelectWindow::MakeContextMenu());
  std::vector<std::pair<int, std::string>> items;
  for (wxMenuItem* item : menu->GetMenuItems())
    items.emplace_back(item->GetId(), item->IsSeparator() ? "-" : Text(item->GetItemLabelText()));
  std::vector<std::pair<int, std::string>> expected = {
      {ID_ADD_FILE, "Add File"}, {ID_ADD_FOLDER, "Add Folder"}, {ID_DELETE, "Delete"},
      {ID_CLEAR_ALL, "Clear All"}, {wxID_SEPARATOR, "-"}, {ID_MOVE_UP, "Move Up"},
      {ID_MOVE_DOWN, "Move Down"}, {wxID_SEPARATOR, "-"}, {ID_CONVERT_SELECTED, "Convert Selected"}};
  EXPECT_EQ(expected, items);
}

TEST_P(ListTest, NothingChangesTheRowsWhileBusy) {
  std::vector<wxString> files = Fill(3);
  list_->BeginBusy();
  Select({1});
  // While busy, every row command, the Delete key and a start request do nothing and show no
  // dialog.
  for (int id : {ID_CLEAR_ALL, ID_DELETE, ID_MOVE_UP, ID_MOVE_DOWN, ID_CONVERT_SELECTED}) Command(id);
  Key(WXK_DELETE);
  wxCommandEvent start(EVT_START_CONVERSION, ID_FILE_LIST);
  list_->GetEventHandler()->ProcessEvent(start);
  EXPECT_TRUE(DialogTexts().empty());
  EXPECT_EQ(files, Paths());
  EXPECT_EQ(0, frame_->started);
  list_->EndBusy();
}

TEST_P(ListTest, ReportsForCellsOutsideTheStatusColumnAreIgnored) {
  Fill(2);
  struct Report {
    int row, column, state, value;
  };
  // Each report is ignored when its row is outside 0..1, or its column is not the status column. A
  // row-started event for row 7 is ignored as well.
  for (const Report& r : {Report{5, Status(), 1, 50}, Report{-1, Status(), 1, 50}, Report{0, 0, 1, 50},
                          Report{0, Status() + 1, 1, 50}, Report{0, -1, 0, 0}}) {
    VoGridCellRenderCommandEvent event(r.row, r.column, r.state, r.value);
    list_->OnRowStatus(event);
  }
  wxCommandEvent outside(EVT_ROW_STARTED, ID_FILE_LIST);
  outside.SetInt(7);
  list_->GetEventHandler()->ProcessEvent(outside);
  EXPECT_EQ("", Renderer(0)->GetText());
  EXPECT_EQ(0, Renderer(0)->percent);
  EXPECT_EQ("Not Converted", list_->GetCellValue(0, Status()));
}

TEST_P(ListTest, StatusStatesAndClampedPercentages) {
  Fill(1);
  struct Step {
    int state, value;
    const char* text;
    int percent;
    wxColour colour;
  };
  const wxColour orange(252, 156, 0), red(240, 128, 128);
  // State 0 shows "Converting..." in white and keeps the percent. State 1 shows the percent,
  // clamped to 0..100 in orange: 150 gives 100 and -5 gives 0. State 2 shows "Stop" and keeps 60.
  // State 3, and any unknown state such as 7, shows "Fail" at 100 in red.
  const Step steps[] = {{0, 0, "Converting...", 0, *wxWHITE}, {1, 37, "37%", 37, orange},
                        {1, 150, "100%", 100, orange},        {1, -5, "0%", 0, orange},
                        {1, 60, "60%", 60, orange},            {2, 0, "Stop", 60, orange},
                        {0, 0, "Converting...", 60, *wxWHITE}, {3, 0, "Fail", 100, red},
                        {7, 0, "Fail", 100, red}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.text);
    VoGridCellRenderCommandEvent event(0, Status(), s.state, s.value);
    list_->OnRowStatus(event);
    EXPECT_EQ(s.text, Renderer(0)->GetText());
    EXPECT_EQ(s.percent, Renderer(0)->percent);
    EXPECT_EQ(s.colour, Renderer(0)->GetColour());
  }
}

TEST_P(ListTest, ConvertSelectedQueuesTheSelectedRowsInOrder) {
  theProductHooks.run = RecordingRun;
  Fill(5);
  // The rows are selected in the order 4, 0, 3 but handed to the run in ascending order. The
  // command returns before the run ends, with the list busy and the state running.
  list_->GetGrid()->SelectRow(4);
  list_->GetGrid()->SelectRow(0, true);
  list_->GetGrid()->SelectRow(3, true);
  Command(ID_CONVERT_SELECTED);
  EXPECT_TRUE(list_->IsBusy());
  EXPECT_EQ(CONVERSION_RUNNING, theConversionState);
  WaitForRunEnd();
  // The lock is held until the end of the test, so the worker's write cannot overlap these reads.
  std::lock_guard<std::mutex> hold(theRunLock);
  EXPECT_EQ((std::vector<int>{0, 3, 4}), theRunRows);
  EXPECT_EQ(1, frame_->started);
  EXPECT_EQ(CONVERSION_FINISHED, theConversionState);
}

TEST_P(ListTest, ARunsReportsReachTheStatusCells) {
  theProductHooks.run = ReportingRun;
  Fill(4);
  wxCommandEvent start(EVT_START_CONVERSION, ID_FILE_LIST);
  // The start event's int is 1 and nothing is selected, yet all four rows are run.
  start.SetInt(1);
  list_->GetEventHandler()->ProcessEvent(start);
  WaitForRunEnd();
  guitest::Pump(20);
  {
    std::lock_guard<std::mutex> hold(theRunLock);
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), theRunRows);
  }
  EXPECT_EQ(Status(), GetRunStatusColumn());
  const char* texts[] = {"50%", "Fail", "Stop", "Converting..."};
  const int percents[] = {50, 100, 0, 0};
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    // While a row has been reported on, its cell text is a single blank and the renderer draws the
    // status.
    EXPECT_EQ(" ", list_->GetCellValue(row, Status()));
    EXPECT_EQ(texts[row], Renderer(row)->GetText());
    EXPECT_EQ(percents[row], Renderer(row)->percent);
  }
}

TEST_P(ListTest, NoSecondRunStartsWhileAWorkerExists) {
  theProductHooks.run = RecordingRun;
  Fill(2);
  // A value of 0 makes a worker appear to exist. Neither the command nor StartConversion(2) starts
  // a run, and none is started after the flag returns to 1 either.
  theThreadFinished = 0;
  list_->GetGrid()->SelectAll();
  Command(ID_CONVERT_SELECTED);
  list_->StartConversion(2);
  EXPECT_FALSE(list_->IsBusy());
  theThreadFinished = 1;
  guitest::Pump(20);
  EXPECT_EQ(0, frame_->started);
  list_->StartConversion(0);
  EXPECT_FALSE(list_->IsBusy());
}

TEST_P(ListTest, Picture) {
  const char* names[] = {"Annual report 2012", "Field guide", "Minutes", "Price list", "Travel notes"};
  wxString text;
  for (const char* name : names) text += File(name) + "|";
  list_->AddFiles(text);
  if (!pdf_) list_->GetGrid()->SetCellValue(4, EPUB_COL_OUTPUT_NAME, "My travels");
  // Not converted, converting, at 37 %, stopped at 64 %, failed at 81 %.
  auto report = [this](int row, int state, int value) {
    VoGridCellRenderCommandEvent event(row, Status(), state, value);
    list_->OnRowStatus(event);
  };
  // Rows 1 to 4 are marked started, then given progress, a stop after 64 % and a failure after 81
  // %. Row 0 stays not converted.
  for (int row = 1; row < 5; ++row) {
    wxCommandEvent started(EVT_ROW_STARTED, ID_FILE_LIST);
    started.SetInt(row);
    list_->OnRowStarted(started);
  }
  report(2, 1, 37);
  report(3, 1, 64);
  report(3, 2, 0);
  report(4, 1, 81);
  report(4, 3, 0);
  list_->GetGrid()->SelectRow(2);
  guitest::Pump(50);
  std::string path = guitest::PictureDir() + (pdf_ ? "/pdf_list_states.png" : "/document_list_output_names.png");
  const wxImage picture = guitest::GrabWindow(list_);
  EXPECT_TRUE(picture.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG));
  // Each status cell shows its bar: percent x cell width / 100 wide, from
  // the cell's left edge, filled with the bar's colour inside its black
  // outline (the status text over it takes part of it); no bar colour
  // beyond it. Only the part of the cell the grid shows is looked at.
  RuGrid* grid = list_->GetGrid();
  const wxRect cells = guitest::RectIn(grid->GetGridWindow(), list_);
  for (int row = 0; row < 5; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    TuGridCellRenderer* renderer = Renderer(row);
    ASSERT_TRUE(renderer);
    EXPECT_EQ(row >= 2, renderer->percent > 0);  // a bar for progress, stop and failure
    wxRect cell = grid->CellToRect(row, Status());
    // The cell rectangle is scrolled and moved into list coordinates, matching the grabbed
    // picture.
    cell.SetPosition(cells.GetPosition() + grid->CalcScrolledPosition(cell.GetPosition()));
    // Bar width is percent × cell width / 100, e.g. 37 % of a 90-pixel cell gives 33. The inside
    // rectangle leaves out the one-pixel outline; the beyond rectangle starts one pixel past the
    // bar's end.
    const int width = renderer->percent * cell.width / 100;
    const wxRect inside = wxRect(cell.x + 1, cell.y + 1, width - 2, cell.height - 2).Intersect(cells);
    const wxRect beyond = wxRect(cell.x + width + 1, cell.y, cell.width - width - 1, cell.height).Intersect(cells);
    // A bar this narrow has no inside to measure.
    if (width <= 2) continue;  // no bar: the colour may be the cell's own
    ASSERT_FALSE(inside.IsEmpty());  // the grid shows the start of every bar
    // At least half of the inside must be the bar's colour, since the status text covers the rest.
    EXPECT_GE(2 * guitest::CountColour(picture, inside, renderer->GetColour()), inside.width * inside.height);
    EXPECT_EQ(0, guitest::CountColour(picture, beyond, renderer->GetColour()));
  }
}

}  // namespace
