// A real run through the window-backed host: the document list started by
// its Start event, the worker reading rows and cells and asking its question
// through the GUI thread, the real larkspur converting, and the list's status
// cells showing each row's end.
#include "jobs/window_conversion_host.h"

#include <gtest/gtest.h>

#include <wx/msgdlg.h>

#include "epubcheck.h"
#include "epub_service.h"
#include "gui_test_support.h"
#include "jobs/conversion_loops.h"
#include "jobs/kind_table.h"
#include "window/base/ru_grid.h"
#include "window/base/tu_grid_cell_renderer.h"
#include "window/panel/select_window_epub.h"
#include "window/panel/tests/panel_test_frame.h"

namespace {

const std::string MOBI = std::string(CONVERTER_CORPUS_DIR) + "/mobi/";

// The host finds windows only by id, so the fixture builds a real SelectWindowEPUB under
// ID_FILE_LIST in the test frame, with mobi-epub hooks and a live EPUB service for the conversion.
class WindowHostRun : public paneltest::PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    const KindEntry* kind = FindKind("mobi-epub");
    ASSERT_NE(kind, nullptr);
    theProductHooks = kind->hooks;
    theEpubService = CreateEpubService();
    frame_->Show();
    const wxRect& r = paneltest::kFileListRect;
    list_ = new SelectWindowEPUB(paneltest::Piece(r), frame_, ID_FILE_LIST, r.GetPosition(), r.GetSize(),
                                 wxTAB_TRAVERSAL | wxBORDER_NONE);
    list_->SetStatusColumn(EPUB_COL_STATUS);
    list_->AddChoice("EPUB");
    // The probe fills the cells of each row that AddFiles adds.
    list_->SetFileProbe(GetProductRowInfo);
    const char* labels[] = {"File Name", "Size", "Output Type", "Output Name", "Status"};
    const int widths[] = {124, 52, 78, 100, 86};
    for (int i = 0; i < 5; ++i) list_->AddColumn(labels[i], widths[i]);
  }
  // The service is freed after the panel's teardown, and the global is cleared so no later test
  // reaches a freed service.
  void TearDown() override {
    PanelTest::TearDown();
    FreeEpubService(theEpubService);
    theEpubService = nullptr;
  }
  // The corpus MOBI file is written under a new name; the path that Make gives back is what the
  // list is fed.
  wxString Copy(const std::string& name, const std::string& as) { return Make(as, ReadFile(MOBI + name)); }
  // Progress and Fail appear in the status cell's renderer, not in its value, so the renderer's
  // text is read; "no renderer" marks a cell whose renderer is missing or of another class.
  wxString StatusText(int row) {
    auto* renderer = dynamic_cast<TuGridCellRenderer*>(list_->GetGrid()->BorrowCellRenderer(row, EPUB_COL_STATUS));
    return renderer ? renderer->GetText() : wxString("no renderer");
  }

  SelectWindow* list_ = nullptr;
};

// Three rows: one converts, one has a bad header and fails, and one collides with an existing
// kept.epub, which the queued No answer keeps.
TEST_F(WindowHostRun, RowsConvertFailAndKeepTheirOutputThroughTheList) {
  wxString good = Copy("book-joint-mobi6-kf8.mobi", "good book.mobi");
  wxString bad = Copy("bad-header-type-creator.mobi", "bad.mobi");
  wxString kept = Copy("book-nocover-mobi6.mobi", "kept.mobi");
  WriteFile(folder_ / "kept.epub", "an older book");
  // AddFiles takes the paths joined by '|', each followed by one.
  list_->AddFiles(good + "|" + bad + "|" + kept + "|");
  ASSERT_EQ(list_->GetRowCount(), 3);

  // The worker's question about the existing book, shown by the GUI thread.
  guitest::AnswerMessageBox(wxID_NO);
  wxCommandEvent start(EVT_START_CONVERSION, ID_FILE_LIST);
  list_->GetEventHandler()->ProcessEvent(start);
  // The test waits up to 60000 ms for both the worker's finished flag and the frame's finished
  // count, then pumps so that queued row events reach the list.
  ASSERT_TRUE(guitest::RunUntil([this] { return theThreadFinished == 1 && frame_->finished > 0; }, 60000));
  guitest::Pump(50);

  EXPECT_EQ(StatusText(0), "100%");
  EXPECT_EQ(StatusText(1), "Fail");
  // A declined row shows no renderer text; its cell value carries "Not Converted".
  EXPECT_EQ(StatusText(2), "");
  EXPECT_EQ(list_->GetCellValue(2, EPUB_COL_STATUS), "Not Converted");
  ASSERT_TRUE(IsFile(folder_ / "good book.epub"));
  ExpectValidEpub(folder_ / "good book.epub");
  EXPECT_FALSE(Exists(folder_ / "bad.epub"));
  EXPECT_EQ(ReadFile(folder_ / "kept.epub"), "an older book");

  // Only the kept.epub question opened a dialog; neither the converted row nor the failed row
  // asked anything.
  ASSERT_EQ(guitest::Dialogs().size(), 1u);
  const guitest::DialogRecord& question = guitest::Dialogs()[0];
  EXPECT_EQ(question.kind, "wxMessageDialog");
  EXPECT_EQ(question.text, " This file or directory " + folder_ / "kept.epub" +
                               " already exists.\n Are you sure you want to replace it? ");
  EXPECT_EQ(question.caption, paneltest::Text(GetMessageCaption()));
  guitest::SaveScreenshot(frame_, guitest::PictureDir() + "/window_host_run.png");
}

// The mode question goes to the top window, and the mode into the queued rows.
TEST_F(WindowHostRun, ModeQuestionGoesToTheTopWindow) {
  list_->AddFiles(Copy("book-nocover-mobi6.mobi", "a.mobi") + "|" + Copy("book-nocover-mobi6.mobi", "b.mobi") + "|");
  int asked = 0;
  frame_->Bind(EVT_ASK_CONVERSION_MODE, [&asked](wxCommandEvent& event) {
    EXPECT_EQ(event.GetId(), ID_MAIN_FRAME);
    ++asked;
    theConversionMode = "Image Mode";
  });
  theProductHooks.kind = KIND_PDF_TO_EPUB;
  wxArrayInt rows;
  rows.push_back(1);
  // For rows {1}, the frame's handler sets theConversionMode synchronously, and only row 1's
  // output type takes it; row 0 keeps EPUB.
  AskConversionMode(1, rows, EPUB_COL_OUTPUT_TYPE);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(list_->GetCellValue(0, EPUB_COL_OUTPUT_TYPE), "EPUB");
  EXPECT_EQ(list_->GetCellValue(1, EPUB_COL_OUTPUT_TYPE), "Image Mode");
  // The global mode is cleared so that later tests start without one.
  theConversionMode.clear();
}

}  // namespace
