// What the window says after a run and around its rows: the rows of the
// kinds that write nothing end in a final state; the exit question asked
// during a run goes when the run ends first; the PDF editions' preview page
// starts under the menu bar, its arrows are off while no page shows, and the
// output-type editor shows "JPG" whole.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/combobox.h>

#include "core/app_events.h"
#include "core/daily_log.h"
#include "core/service_text.h"
#include "editions_fixture.h"
#include "mouse_script.h"
#include "window/base/gtk_symbol.h"
#include "window/base/my_static_text.h"
#include "window/base/vo_bitmap_button.h"
#include "window/panel/output_window.h"
#include "window/panel/preview_window.h"
#include "window/panel/start_window.h"
#include "window/toplevel/tu_tool_bar.h"

namespace {

using frametest::MessageBoxes;

// Ends every native message dialog shown, as Cancel would.
void EndShownMessageDialogs() {
  auto list = FindGtkSymbol<void* (*)()>("gtk_window_list_toplevels");
  auto nth = FindGtkSymbol<void* (*)(void*, unsigned)>("g_list_nth_data");
  auto length = FindGtkSymbol<unsigned (*)(void*)>("g_list_length");
  auto freeList = FindGtkSymbol<void (*)(void*)>("g_list_free");
  auto name = FindGtkSymbol<const char* (*)(void*)>("gtk_widget_get_name");
  auto respond = FindGtkSymbol<void (*)(void*, int)>("gtk_dialog_response");
  if (!list || !nth || !length || !freeList || !name || !respond) return;
  void* windows = list();
  for (unsigned i = 0; i < length(windows); ++i) {
    void* window = nth(windows, i);
    if (std::string(name(window)) == "GtkMessageDialog") respond(window, -6);  // GTK_RESPONSE_CANCEL
  }
  freeList(windows);
}
using frametest::Text;

class RunTruthTest : public frametest::EditionTest {
 protected:
  void Click(wxWindow* window) { guitest::PlayMouse(window, "enter down up leave"); }
  std::string UseOutputFolder() {
    auto* output = Find<OutputWindow>(ID_OUTPUT_WINDOW);
    Click(output->GetCustomRadio());
    guitest::Pump(30);
    const std::string out = folder_ / "out";
    std::filesystem::create_directories(out);
    output->GetFolderBox()->SetValue(wxString::FromUTF8(out));
    return out;
  }
  bool WaitForTheRunsEnd() {
    return guitest::RunUntil([this] { return theThreadFinished == 1 && !AnyList()->IsBusy(); }, 120000);
  }
  std::string Status(int row) const { return frametest::RowStatus(AnyList(), row); }
  PreviewWindow* Preview() const { return Find<PreviewWindow>(ID_PREVIEW_WINDOW); }
  std::vector<wxWindow*> Arrows() const {
    return {Preview()->GetFirstButton(), Preview()->GetPrevButton(), Preview()->GetNextButton(),
            Preview()->GetLastButton()};
  }
  // "" when every arrow and the page box are as `on` says.
  std::string ArrowsNot(bool on) const {
    std::string wrong;
    for (wxWindow* arrow : Arrows())
      if (arrow->IsEnabled() != on) wrong += std::to_string(arrow->GetId()) + " ";
    if (Preview()->GetPageBox()->IsEnabled() != on) wrong += "page box";
    return wrong;
  }
  void Picture(const std::string& name) {
    guitest::Pump(50);
    EXPECT_TRUE(guitest::SaveScreenshot(frame_.get(), guitest::PictureDir() + "/" + name + ".png"));
  }
};

// The two kinds write no file: after the run their rows read "Fail", as the
// log says, never "Converting...".
TEST_F(RunTruthTest, RowsOfTheKindsThatWriteNothingEndFailedNotConverting) {
  for (const char* edition : {"MainFrameROOK", "MainFrameSISKIN"}) {
    SCOPED_TRACE(edition);
    ASSERT_TRUE(OpenEdition(edition));
    Add({frametest::CorpusPdf("report-libreoffice.pdf"), frametest::CorpusPdf("images-libreoffice.pdf")}, 2);
    const std::string out = UseOutputFolder();
    std::filesystem::remove(ToServiceText(GetLogFilePath()));
    Click(Find<StartWindow>(ID_START_WINDOW)->GetStartButton());
    ASSERT_TRUE(WaitForTheRunsEnd());
    guitest::Pump(50);
    EXPECT_TRUE(Find<StartWindow>(ID_START_WINDOW)->GetStartButton()->IsShown());
    for (int row = 0; row < 2; ++row) EXPECT_EQ("Fail", Status(row)) << row;
    EXPECT_TRUE(std::filesystem::is_empty(out));
    const std::string log = ReadFile(ToServiceText(GetLogFilePath()));
    EXPECT_EQ(std::string::npos, log.find("Finished")) << log;
    EXPECT_NE(std::string::npos, log.find("Fail [] [190]")) << log;
    Picture(std::string("run_end_") + edition);
  }
}

// The question asked by a close during a run is closed when the run ends
// while it is up: the program stays, nothing is closing, and the window is
// usable again.
TEST_F(RunTruthTest, TheExitQuestionGoesWhenTheRunEndsFirst) {
  for (const char* edition : {"MainFrameOSPREY", "MainFrameAVOCET"}) {
    SCOPED_TRACE(edition);
    ASSERT_TRUE(OpenEdition(edition));
    // A worker as the file list leaves it running.
    theConversionState = CONVERSION_RUNNING;
    theThreadFinished = 0;
    guitest::BeginTest();
    // The question shows for real.
    guitest::AnswerMessageBox(wxID_NONE);
    bool ended = false, stillAsking = false;
    frame_->Bind(EVT_CONVERSION_FINISHED, [&ended](wxCommandEvent& event) {
      ended = true;
      event.Skip();
    });
    guitest::InputScript script;
    // The run ends while the question is up, as the worker ends it.
    script.Then([this] { return frame_ && frame_->IsAskingToExit(); },
                [this] {
                  theConversionState = CONVERSION_FINISHED;
                  theThreadFinished = 1;
                  frame_->GetEventHandler()->QueueEvent(new wxCommandEvent(EVT_CONVERSION_FINISHED, ID_MAIN_FRAME));
                });
    // Once its end is handled, the question must be gone; one left up is
    // ended here, so a failure does not hang the test.
    script.Then([&ended] { return ended; },
                [&] {
                  stillAsking = frame_ && frame_->IsAskingToExit();
                  if (stillAsking) EndShownMessageDialogs();
                });
    wxCloseEvent close(wxEVT_CLOSE_WINDOW, frame_->GetId());
    close.SetEventObject(frame_.get());
    close.SetCanVeto(true);
    frame_->GetEventHandler()->ProcessEvent(close);
    ASSERT_TRUE(guitest::RunUntil([&script] { return script.Done(); }));
    EXPECT_FALSE(stillAsking);
    ASSERT_EQ(1u, MessageBoxes().size());
    EXPECT_EQ("The file is converting, do you want to exit this program?", MessageBoxes()[0].text);
    ASSERT_TRUE(frame_);
    EXPECT_FALSE(frame_->IsAskingToExit());
    EXPECT_FALSE(frame_->IsClosing());
    EXPECT_FALSE(theAbortRequested);
    EXPECT_TRUE(close.GetVeto());
    // The window stays, idle time included, and its controls work again.
    ASSERT_FALSE(WaitUntilGone(150));
    EXPECT_TRUE(Find<StartWindow>(ID_START_WINDOW)->GetStartButton()->IsShown());
    Picture(std::string("exit_question_gone_") + edition);
  }
}

// With no page shown the preview's arrows and page box are off: before any
// file, after Delete, after Clear All and after an add that was refused.
TEST_F(RunTruthTest, PreviewArrowsAreOffWhileNoPageShows) {
  ASSERT_TRUE(OpenEdition("MainFrameAVOCET"));
  EXPECT_EQ("", ArrowsNot(false)) << "before any file";
  auto showFirst = [this] {
    Add({frametest::CorpusPdf("report-libreoffice.pdf")}, 1);
    AnyList()->GetGrid()->SelectRow(0);
    AnyList()->GetGrid()->SetGridCursor(0, 1);
    ASSERT_TRUE(guitest::RunUntil([this] { return Preview()->GetPageCount() == 8; }));
    guitest::Pump(20);
    EXPECT_EQ("", ArrowsNot(true)) << "a page shown";
  };
  showFirst();
  Picture("preview_arrows_page_shown");

  guitest::AnswerMessageBox(wxID_OK);  // the confirmation
  Click(wxWindow::FindWindowById(ID_TOOL_DELETE));
  ASSERT_TRUE(guitest::RunUntil([this] { return AnyList()->GetRowCount() == 0; }));
  EXPECT_EQ("", ArrowsNot(false)) << "after Delete";
  EXPECT_EQ("/0", Text(Preview()->GetCountLabel()->GetText()));
  Picture("preview_arrows_after_delete");

  showFirst();
  guitest::AnswerMessageBox(wxID_OK);
  Click(wxWindow::FindWindowById(ID_TOOL_CLEAR_ALL));
  ASSERT_TRUE(guitest::RunUntil([this] { return AnyList()->GetRowCount() == 0; }));
  EXPECT_EQ("", ArrowsNot(false)) << "after Clear All";
  Picture("preview_arrows_after_clear_all");

  // A file the engine cannot read: the panel is switched on, no page shows.
  guitest::AnswerMessageBox(wxID_OK);
  AnyList()->AddFiles(frametest::CorpusPdf("not-a-pdf.pdf") + "|");
  guitest::Pump(50);
  ASSERT_EQ(0, AnyList()->GetRowCount());
  EXPECT_TRUE(Preview()->IsEnabled());
  EXPECT_EQ("", ArrowsNot(false)) << "after a refused add";
  Picture("preview_arrows_after_refused_add");

  // A run switches them off and its end on again only with a page shown.
  showFirst();
  wxCommandEvent started(EVT_CONVERSION_STARTED, ID_MAIN_FRAME);
  frame_->GetEventHandler()->ProcessEvent(started);
  EXPECT_EQ("", ArrowsNot(false)) << "during a run";
  wxCommandEvent finished(EVT_CONVERSION_FINISHED, ID_MAIN_FRAME);
  frame_->GetEventHandler()->ProcessEvent(finished);
  EXPECT_EQ("", ArrowsNot(true)) << "after a run";
}

// The PDF editions' page starts below the menu bar's last pixel and ends
// where the navigator row starts; the output-type editor shows its longest
// choice whole.
TEST_F(RunTruthTest, PreviewPageClearsTheMenuBarAndTheTypeEditorShowsItsWords) {
  auto binChild = FindGtkSymbol<void* (*)(void*)>("gtk_bin_get_child");
  auto allocatedWidth = FindGtkSymbol<int (*)(void*)>("gtk_widget_get_allocated_width");
  ASSERT_TRUE(binChild && allocatedWidth);
  for (const char* edition : {"MainFrameAVOCET", "MainFrameDUNLIN", "MainFrameLINNET", "MainFrameGANNET",
                              "MainFrameROOK", "MainFrameSISKIN", "MainFrameBITTERN", "MainFrameOSPREY"}) {
    SCOPED_TRACE(edition);
    ASSERT_TRUE(OpenEdition(edition));
    const wxRect menu = Find<wxWindow>(ID_MENU_BAR)->GetRect();
    PreviewWindow* preview = Preview();
    const wxRect page(preview->GetPosition() + preview->GetPagePos(), preview->GetPageSize());
    EXPECT_GT(page.y, menu.GetBottom()) << "the page at y " << page.y << " under a menu bar ending at "
                                        << menu.GetBottom();
    EXPECT_LE(page.GetBottom(), preview->GetPosition().y + preview->GetNavigatorPos().y - 1);

    // The mode names ("Text Mode") are wider than the mode column the
    // edition has.
    if (std::string(edition) == "MainFrameBITTERN") continue;
    Add({frametest::CorpusPdf("report-libreoffice.pdf")}, 1);
    RuGrid* grid = AnyList()->GetGrid();
    grid->SetFocus();
    grid->SetGridCursor(0, PDF_COL_OUTPUT_TYPE);
    grid->EnableCellEditControl();
    ASSERT_TRUE(grid->IsCellEditControlShown());
    guitest::Pump(50);
    auto* combo = dynamic_cast<wxComboBox*>(grid->BorrowCellEditor(0, PDF_COL_OUTPUT_TYPE)->GetControl());
    ASSERT_TRUE(combo);
    void* entry = binChild(combo->GetHandle());
    ASSERT_TRUE(entry);
    // The words of every choice, with the entry's 3 pixels of padding and
    // its border on each side, and room for the caret.
    int widest = 0;
    for (const wxString& choice : combo->GetStrings()) widest = std::max(widest, combo->GetTextExtent(choice).x);
    EXPECT_GE(allocatedWidth(entry), widest + 2 * 4 + 2) << Text(combo->GetValue());
    Picture(std::string("type_editor_") + edition);
    grid->DisableCellEditControl();
  }
}

}  // namespace
