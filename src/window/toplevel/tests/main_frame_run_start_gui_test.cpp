// The start of a run in the main window: a page range typed without Enter is
// the range converted (or refused before anything starts), and a click on a
// tab or on the merge box that comes right behind Start, before the frame
// has switched the panels off, changes nothing the worker reads.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <wx/checkbox.h>

#include "core/app_events.h"
#include "editions_fixture.h"
#include "jobs/kind_hooks.h"
#include "mouse_script.h"
#include "window/base/gtk_symbol.h"
#include "window/base/tu_button.h"
#include "window/base/tu_grid_cell_renderer.h"
#include "window/base/vo_bitmap_button.h"
#include "window/base/vo_radio_button.h"
#include "window/panel/output_window.h"
#include "window/panel/start_window.h"
#include "window/panel/tu_page_range_window.h"

namespace {

using frametest::MessageBoxes;
using frametest::Text;

class RunStartTest : public frametest::EditionTest {
 protected:
  TuButton* Tab(int kind) const { return dynamic_cast<TuButton*>(wxWindow::FindWindowById(kind)); }
  void Click(wxWindow* window) { guitest::PlayMouse(window, "enter down up leave"); }
  // Output into a folder of the test's own.
  std::string UseOutputFolder() {
    auto* output = Find<OutputWindow>(ID_OUTPUT_WINDOW);
    guitest::PlayMouse(output->GetCustomRadio(), "enter down up leave");
    guitest::Pump(30);
    const std::string out = folder_ / "out";
    std::filesystem::create_directories(out);
    output->GetFolderBox()->SetValue(wxString::FromUTF8(out));
    return out;
  }
  void ClickStart() { Click(Find<StartWindow>(ID_START_WINDOW)->GetStartButton()); }
  bool RunLasts() const { return theThreadFinished == 0 || AnyList()->IsBusy(); }
  bool WaitForTheRunsEnd() {
    return guitest::RunUntil([this] { return theThreadFinished == 1 && !AnyList()->IsBusy(); }, 120000);
  }
  // Row 0 selected as a click selects it; the panels are told.
  void SelectFirstRow() {
    AnyList()->GetGrid()->SelectRow(0);
    AnyList()->GetGrid()->SetGridCursor(0, 1);
    guitest::Pump(30);
  }
  static size_t Count(const std::string& dir) {
    if (!std::filesystem::is_directory(dir)) return 0;
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) n += entry.is_regular_file() ? 1 : 0;
    return n;
  }
};

TEST_F(RunStartTest, ARangeTypedWithoutEnterIsTheRangeConvertedOrStopsTheStart) {
  ASSERT_TRUE(OpenEdition("MainFrameOSPREY"));
  Click(Tab(KIND_PDF_TO_IMAGE));
  ASSERT_EQ(KIND_PDF_TO_IMAGE, theProductHooks.kind);
  Add({frametest::CorpusPdf("report-libreoffice.pdf")}, 1);  // 8 pages
  const std::string out = UseOutputFolder();
  auto* range = Find<TuPageRangeWindow>(ID_PAGE_RANGE_WINDOW);
  ASSERT_TRUE(range);
  struct Case {
    const char* typed;
    const char* cell;   // the row's range once Start was clicked
    size_t pages;       // images written; 0: no run
    const char* notice;
  } cases[] = {
      {"9", "All Pages", 0, "Invalid format or out of range!"},
      {"2,5", "2,5", 2, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    guitest::BeginTest();
    SelectFirstRow();
    guitest::PlayMouse(range->GetRangeRadio(), "down up");
    guitest::Pump(30);
    ASSERT_TRUE(range->GetRangeBox()->IsEnabled());
    range->GetRangeBox()->ChangeValue(wxString());
    if (c.notice) guitest::AnswerMessageBox(wxID_OK);
    for (const char* ch = c.typed; *ch; ++ch) range->GetRangeBox()->AppendText(wxString(*ch));
    guitest::Pump(30);
    ClickStart();
    // What the row holds when the worker comes to read it.
    EXPECT_EQ(c.cell, Text(List()->GetCellValue(0, PDF_COL_PAGE_RANGE)));
    if (c.notice) {
      ASSERT_EQ(1u, MessageBoxes().size());
      EXPECT_EQ(c.notice, MessageBoxes()[0].text);
      EXPECT_EQ("", Text(range->GetRangeBox()->GetValue()));
    } else {
      EXPECT_TRUE(MessageBoxes().empty());
    }
    EXPECT_EQ(c.pages > 0, RunLasts());
    ASSERT_TRUE(WaitForTheRunsEnd());
    guitest::Pump(30);
    EXPECT_EQ(c.pages, Count(out + "/report-libreoffice"));
  }
  EXPECT_EQ("100%", Text(dynamic_cast<TuGridCellRenderer*>(
                              List()->GetGrid()->BorrowCellRenderer(0, PDF_COL_STATUS))->GetText()));
  EXPECT_TRUE(guitest::SaveScreenshot(frame_.get(), guitest::PictureDir() + "/run_start_typed_range.png"));
}

TEST_F(RunStartTest, ATabClickRightBehindStartKeepsTheKindOfTheRun) {
  ASSERT_TRUE(OpenEdition("MainFrameOSPREY"));
  Add({frametest::CorpusPdf("report-libreoffice.pdf")}, 1);
  const std::string out = UseOutputFolder();
  ClickStart();
  // Before the frame has handled the run's start event.
  ASSERT_TRUE(Tab(KIND_PDF_TO_TEXT)->IsEnabled());
  Click(Tab(KIND_PDF_TO_TEXT));
  EXPECT_FALSE(Tab(KIND_PDF_TO_TEXT)->IsChecked());
  EXPECT_TRUE(Tab(KIND_PDF_TO_HTML)->IsChecked());
  EXPECT_EQ(&RunPdfToHtml, theProductHooks.run);
  EXPECT_EQ(0, theProductHooks.kind);
  EXPECT_EQ(wxArrayString(1, "HTML"), List()->GetChoices());
  ASSERT_TRUE(WaitForTheRunsEnd());
  guitest::Pump(30);
  EXPECT_TRUE(std::filesystem::exists(out + "/report-libreoffice.html"));
  // After the run the tab works again.
  Click(Tab(KIND_PDF_TO_TEXT));
  EXPECT_TRUE(Tab(KIND_PDF_TO_TEXT)->IsChecked());
  EXPECT_EQ(&RunPdfToText, theProductHooks.run);
  EXPECT_TRUE(guitest::Dialogs().empty());
}

TEST_F(RunStartTest, ATabOrMergeClickRightBehindStartIsRefusedInTheEbookEdition) {
  ASSERT_TRUE(OpenEdition("MainFrameFALCON"));
  const wxString page = wxString::FromUTF8(CONVERTER_CORPUS_DIR "/html/broken-markup.html");
  DocumentList()->AddFiles(page + "|");
  ASSERT_TRUE(guitest::RunUntil([this] { return DocumentList()->GetRowCount() == 1; }));
  auto* output = Find<OutputWindow>(ID_OUTPUT_WINDOW);
  wxCheckBox* merge = output->GetMergeBox();
  ASSERT_TRUE(merge->IsShown());
  ASSERT_FALSE(merge->GetValue());
  UseOutputFolder();
  auto click = FindGtkSymbol<void (*)(void*)>("gtk_button_clicked");
  ASSERT_TRUE(click);
  ClickStart();
  ASSERT_TRUE(merge->IsEnabled());
  // The box's own toggle, as a click gives it.
  click(merge->GetHandle());
  Click(Tab(KIND_TXT_TO_EPUB));
  EXPECT_FALSE(merge->GetValue());
  EXPECT_FALSE(theMergeOutput);
  EXPECT_EQ(KIND_HTML_TO_EPUB, theProductHooks.kind);
  EXPECT_FALSE(Tab(KIND_TXT_TO_EPUB)->IsChecked());
  EXPECT_EQ(1, DocumentList()->GetRowCount());
  // No question to clear the list came.
  EXPECT_TRUE(guitest::Dialogs().empty());
  ASSERT_TRUE(WaitForTheRunsEnd());
  guitest::Pump(30);
  click(merge->GetHandle());
  EXPECT_TRUE(theMergeOutput);
}

}  // namespace
