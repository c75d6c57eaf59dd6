// The multi-target PDF edition as start-up makes it: its panels, ids and
// rectangles, its initial kind, the five tabs, the run's start and end, the
// close sequence in every state, a window that cannot be made, the update
// answers and the conversion-mode question.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/combobox.h>

#include "core/app_events.h"
#include "jobs/kind_hooks.h"
#include "jobs/task_thread.h"
#include "platform.h"
#include "main_frame_fixture.h"
#include "mouse_script.h"
#include "window/base/tu_button.h"
#include "window/base/tu_grid_cell_renderer.h"
#include "window/base/vo_bitmap_button.h"
#include "window/base/vo_radio_button.h"
#include "window/panel/output_window.h"
#include "window/panel/preview_window.h"
#include "window/panel/radio_bars.h"
#include "window/panel/start_window.h"
#include "window/panel/tu_dialog.h"
#include "window/panel/tu_menu_bar.h"
#include "window/panel/tu_page_range_window.h"
#include "window/toplevel/title_window.h"
#include "window/toplevel/tu_tool_bar.h"

namespace {

using frametest::MessageBoxes;
using frametest::Text;

// Gives the shared main-frame fixture helpers that reach the tabs, the status cells and the close
// path directly, without the pointer. Each helper reads frame_ or List(), so it may only be called
// after Open() has made the frame.
class OspreyTest : public frametest::MainFrameTest {
 protected:
  // A tab's window id is its kind code, so the lookup is by kind over every window. The result is
  // null when no such window exists or when it is not a TuButton.
  TuButton* Tab(int kind) const { return dynamic_cast<TuButton*>(wxWindow::FindWindowById(kind)); }
  TuGridCellRenderer* Status(int row) const {
    // The status column's renderer for the row. The dynamic_cast yields null for any other
    // renderer, and callers dereference the result unchecked, so the row must exist.
    return dynamic_cast<TuGridCellRenderer*>(List()->GetGrid()->BorrowCellRenderer(row, PDF_COL_STATUS));
  }
  // Marks a row as a run would have left it.
  void MarkRow(int row, int state, int percent) {
    // The same command event a run sends. It is handed straight to the list's handler rather than
    // queued, so the cell has changed before MarkRow returns.
    VoGridCellRenderCommandEvent event(row, PDF_COL_STATUS, state, percent);
    List()->OnRowStatus(event);
  }
  // A close request as the system's close button sends it.
  void RequestClose() {
    // ProcessEvent is synchronous, so any question the frame asks is answered through the
    // message-box seam before RequestClose returns.
    wxCloseEvent event(wxEVT_CLOSE_WINDOW, frame_->GetId());
    event.SetEventObject(frame_.get());
    // Vetoable, as the system's close button sends it. This lets the cancel case keep the window;
    // the cannot-be-refused test sends the same event with veto off.
    event.SetCanVeto(true);
    frame_->GetEventHandler()->ProcessEvent(event);
  }
};

TEST_F(OspreyTest, PanelsSitAtTheirPlacesOnTheScreenImage) {
  MainFrame* frame = Open();
  ASSERT_TRUE(frame);
  // Both images come from the theme archive. The screen image fixes the frame's size and the start
  // image fixes the start panel's size. When the start image is absent from the theme, the panel
  // is 0 by 0.
  wxBitmap screen = ImageUtil::LoadThemeBitmap("image/screen1.png", wxBITMAP_TYPE_PNG);
  wxBitmap start = ImageUtil::LoadThemeBitmap("image/start/start-normal.png", wxBITMAP_TYPE_PNG);
  ASSERT_TRUE(screen.IsOk());
  ASSERT_TRUE(start.IsOk());
  EXPECT_EQ(ID_MAIN_FRAME, frame->GetId());
  EXPECT_EQ("Tandrel Osprey", Text(frame->GetTitle()));
  EXPECT_EQ(frame, wxTheApp->GetTopWindow());
  EXPECT_TRUE(frame->IsShown());
  // Frame and client sizes both equal the screen image, so the frame adds no border or caption of
  // its own around the background.
  EXPECT_EQ(screen.GetSize(), frame->GetSize());
  EXPECT_EQ(screen.GetSize(), frame->GetClientSize());
  // The frame carries a non-empty window shape, not a plain rectangle.
  EXPECT_FALSE(guitest::WindowShape(frame).empty());

  // A null class skips the IsKindOf check. The tool bar, menu bar and radio bar are checked with
  // dynamic_cast after the loop instead. The rectangles stack down the left column: the menu bar
  // starts at y 32, under the 32-pixel title. The tool bar starts at 60 (32+28), the list at 94
  // (60+34), the radio bar at 378 (94+284) and the output panel at 447 (378+69).
  struct Case {
    int id;
    const wxClassInfo* kind;
    wxRect rect;
  } cases[] = {
      {ID_BACKGROUND, wxCLASSINFO(TuPieceWindow), wxRect(wxPoint(0, 0), screen.GetSize())},
      {ID_TITLE_WINDOW, wxCLASSINFO(TitleWindow), wxRect(0, 0, 756, 32)},
      {ID_MENU_BAR, nullptr, wxRect(7, 32, 742, 28)},
      {ID_TOOL_BAR, nullptr, wxRect(12, 60, 480, 34)},
      {ID_FILE_LIST, wxCLASSINFO(SelectWindowPDF), wxRect(10, 94, 480, 284)},
      {ID_RADIO_BAR, nullptr, wxRect(10, 378, 480, 69)},
      {ID_OUTPUT_WINDOW, wxCLASSINFO(OutputWindow), wxRect(10, 447, 620, 114)},
      {ID_PREVIEW_WINDOW, wxCLASSINFO(PreviewWindow), wxRect(492, 60, 256, 256)},
      {ID_PAGE_RANGE_WINDOW, wxCLASSINFO(TuPageRangeWindow), wxRect(492, 330, 256, 118)},
      {ID_START_WINDOW, wxCLASSINFO(StartWindow), wxRect(wxPoint(646, 460), start.GetSize())},
  };
  // The background is the only panel parented to the frame. Every other panel hangs from it.
  wxWindow* back = wxWindow::FindWindowById(ID_BACKGROUND, frame);
  ASSERT_TRUE(back);
  EXPECT_EQ(frame, back->GetParent());
  for (const Case& c : cases) {
    wxWindow* panel = wxWindow::FindWindowById(c.id, frame);
    ASSERT_TRUE(panel) << c.id;
    if (c.kind) {
      EXPECT_TRUE(panel->IsKindOf(c.kind)) << c.id;
    }
    EXPECT_EQ(c.rect, panel->GetRect()) << c.id;
    // The background itself is skipped here, since its parent is the frame, which was checked
    // above.
    if (c.id != ID_BACKGROUND) {
      EXPECT_EQ(back, panel->GetParent()) << c.id;
    }
  }
  EXPECT_TRUE(dynamic_cast<TuToolBar*>(wxWindow::FindWindowById(ID_TOOL_BAR)));
  EXPECT_TRUE(dynamic_cast<TuMenuBar*>(wxWindow::FindWindowById(ID_MENU_BAR)));
  EXPECT_TRUE(dynamic_cast<PdfRadioBar*>(wxWindow::FindWindowById(ID_RADIO_BAR)));
  // With no file listed there is nothing to preview, so the panel starts disabled.
  EXPECT_FALSE(wxWindow::FindWindowById(ID_PREVIEW_WINDOW)->IsEnabled());

  SelectWindowPDF* list = List();
  EXPECT_EQ(PDF_COL_STATUS, list->GetStatusColumn());
  // The list offers only the HTML type at start-up, matching the HTML tab that starts checked.
  EXPECT_EQ(wxArrayString(1, "HTML"), list->GetChoices());
  const char* labels[] = {"File Name", "Size", "Total Pages", "Output Type", "Selected Page", "Status"};
  const int widths[] = {101, 60, 70, 80, 80, 90};
  ASSERT_EQ(6, list->GetGrid()->GetNumberCols());
  for (int col = 0; col < 6; ++col) {
    EXPECT_EQ(labels[col], Text(list->GetGrid()->GetColLabelValue(col))) << col;
    EXPECT_EQ(widths[col], list->GetGrid()->GetColSize(col)) << col;
  }
  // The HTML kind's hooks, with no kind code until a tab is chosen.
  EXPECT_EQ(0, theProductHooks.kind);
  // The hooks are compared as function pointers. They already point at the HTML functions even
  // though the kind code is still 0.
  EXPECT_EQ(&RunPdfToHtml, theProductHooks.run);
  EXPECT_EQ(&GetPdfToHtmlRowInfo, theProductHooks.rowInfo);
  EXPECT_EQ(&GetPdfToHtmlExtension, theProductHooks.extension);
  EXPECT_TRUE(Tab(KIND_PDF_TO_HTML)->IsChecked());
  // Both services live as long as the frame. The close and start-failure tests check that they are
  // gone afterwards.
  EXPECT_TRUE(thePdfService);
  EXPECT_TRUE(theYarrowService);
  // The message after << is streamed only when the check fails, so front() is read only from a
  // non-empty list.
  EXPECT_TRUE(guitest::Asserts().empty()) << guitest::Asserts().front();
  EXPECT_TRUE(guitest::SaveScreenshot(frame, guitest::PictureDir() + "/main_frame_osprey_empty.png"));
}

TEST_F(OspreyTest, EachTabInstallsItsKindAndResetsEveryRow) {
  ASSERT_TRUE(Open());
  Add({frametest::CorpusPdf("report-libreoffice.pdf"), frametest::CorpusPdf("images-libreoffice.pdf")}, 2);
  struct Case {
    int kind;
    std::vector<std::string> types;
    const char* label;
    void (*run)(const wxArrayInt&);
    wxString (*extension)();
  } cases[] = {
      {KIND_PDF_TO_IMAGE, {"JPG", "TIF", "PNG", "BMP", "GIF"}, "Output Type", RunPdfToImage, GetPdfToImageExtension},
      {KIND_PDF_TO_EPUB, {"Text Mode", "Image Mode"}, "Conversion Mode", RunPdfToEpub, GetPdfToEpubExtension},
      {KIND_PDF_TO_WORD, {"Word"}, "Output Type", RunPdfToWord, GetPdfToWordExtension},
      {KIND_PDF_TO_TEXT, {"Text"}, "Output Type", RunPdfToText, GetPdfToTextExtension},
      {KIND_PDF_TO_HTML, {"HTML"}, "Output Type", RunPdfToHtml, GetPdfToHtmlExtension},
  };
  // The two arrow events are built once and reused on every pass.
  wxCommandEvent right(wxEVT_BUTTON, ID_RADIOBAR_RIGHT), left(wxEVT_BUTTON, ID_RADIOBAR_LEFT);
  // The order ends on HTML, so every tab is reached from a different kind, and the frame finishes
  // on the kind it started with. The rows are re-marked on each pass so that every tab's reset is
  // seen afresh.
  for (const Case& c : cases) {
    // Rows as the last run left them: one in progress, one failed.
    MarkRow(0, VoGridCellRenderCommandEvent::STATE_PROGRESS, 40);
    MarkRow(1, VoGridCellRenderCommandEvent::STATE_FAILED, 0);
    TuButton* tab = Tab(c.kind);
    ASSERT_TRUE(tab) << c.kind;
    // Four tabs show at a time: the strip scrolls to the one wanted.
    if (!tab->IsShown()) {
      wxWindow::FindWindowById(ID_RADIOBAR_RIGHT)->GetEventHandler()->ProcessEvent(right);
    }
    if (!tab->IsShown()) {
      wxWindow::FindWindowById(ID_RADIOBAR_LEFT)->GetEventHandler()->ProcessEvent(left);
    }
    ASSERT_TRUE(tab->IsShown()) << c.kind;
    // A real pointer sequence over the tab, so the tab's own mouse handling chooses the kind.
    guitest::PlayMouse(tab, "enter down up leave");
    EXPECT_TRUE(tab->IsChecked()) << c.kind;
    // The installed kind code equals the tab's id.
    EXPECT_EQ(c.kind, theProductHooks.kind);
    EXPECT_EQ(c.run, theProductHooks.run) << c.kind;
    EXPECT_EQ(c.extension, theProductHooks.extension) << c.kind;
    std::vector<std::string> choices;
    for (const wxString& choice : List()->GetChoices()) choices.push_back(Text(choice));
    EXPECT_EQ(c.types, choices) << c.kind;
    EXPECT_EQ(c.label, Text(List()->GetGrid()->GetColLabelValue(PDF_COL_OUTPUT_TYPE)));
    for (int row = 0; row < 2; ++row) {
      // Every row takes the first type of the new kind, for example JPG for images, and its status
      // goes back to "Not Converted".
      EXPECT_EQ(c.types.front(), Text(List()->GetCellValue(row, PDF_COL_OUTPUT_TYPE))) << c.kind << " " << row;
      EXPECT_EQ("Not Converted", Text(List()->GetCellValue(row, PDF_COL_STATUS))) << c.kind << " " << row;
      // The renderer's progress and text are cleared too, so the 40% and the failure marked above
      // leave no trace.
      EXPECT_EQ(0, Status(row)->percent) << c.kind << " " << row;
      EXPECT_EQ("", Text(Status(row)->GetText())) << c.kind << " " << row;
      // The status column stays read-only under every kind.
      EXPECT_TRUE(List()->GetGrid()->IsReadOnly(row, PDF_COL_STATUS));
    }
    // The row's editor offers the kind's types.
    List()->GetGrid()->SetGridCursor(0, PDF_COL_OUTPUT_TYPE);
    List()->GetGrid()->EnableCellEditControl();
    auto* editor = dynamic_cast<wxGridCellChoiceEditor*>(List()->GetGrid()->BorrowCellEditor(0, PDF_COL_OUTPUT_TYPE));
    ASSERT_TRUE(editor);
    auto* combo = dynamic_cast<wxComboBox*>(editor->GetControl());
    ASSERT_TRUE(combo) << c.kind;
    std::vector<std::string> offered;
    for (unsigned i = 0; i < combo->GetCount(); ++i) offered.push_back(Text(combo->GetString(i)));
    EXPECT_EQ(c.types, offered) << c.kind;
    // Editing is closed so that the next pass's marks and reset act on a grid with no open editor.
    List()->GetGrid()->DisableCellEditControl();
  }
  // Five tab changes keep both rows and raise no dialog.
  EXPECT_EQ(2, List()->GetRowCount());
  EXPECT_TRUE(guitest::Dialogs().empty());
}

TEST_F(OspreyTest, TabChangeWithAnEmptyListOnlyInstallsTheKind) {
  ASSERT_TRUE(Open());
  guitest::PlayMouse(Tab(KIND_PDF_TO_EPUB), "enter down up leave");
  EXPECT_EQ(KIND_PDF_TO_EPUB, theProductHooks.kind);
  EXPECT_EQ(0, List()->GetRowCount());
  // With no rows the grid is hidden, and a tab change leaves it so.
  EXPECT_FALSE(List()->GetGrid()->IsShown());
}

TEST_F(OspreyTest, RunStartAndEndSwitchThePanels) {
  ASSERT_TRUE(Open());
  Add({frametest::CorpusPdf("report-libreoffice.pdf")}, 1);
  auto* output = Find<OutputWindow>(ID_OUTPUT_WINDOW);
  auto* range = Find<TuPageRangeWindow>(ID_PAGE_RANGE_WINDOW);
  auto* preview = Find<PreviewWindow>(ID_PREVIEW_WINDOW);
  auto* start = Find<StartWindow>(ID_START_WINDOW);
  auto* tools = Find<TuToolBar>(ID_TOOL_BAR);
  auto* menus = Find<TuMenuBar>(ID_MENU_BAR);
  ASSERT_TRUE(output && range && preview && start && tools && menus);
  // A page shown, so the preview's page box is on outside a run.
  List()->GetGrid()->SelectRow(0);
  List()->GetGrid()->SetGridCursor(0, 1);
  ASSERT_TRUE(guitest::RunUntil([preview] { return preview->GetPageCount() == 8; }));
  EXPECT_TRUE(preview->GetPageBox()->IsEnabled());
  // Only two of the five tabs are sampled.
  auto tabsEnabled = [this] {
    return Tab(KIND_PDF_TO_HTML)->IsEnabled() && Tab(KIND_PDF_TO_EPUB)->IsEnabled();
  };
  // True only when every child of the tool bar is enabled, so one disabled tool is enough to count
  // as a run's state.
  auto toolsEnabled = [tools] {
    for (wxWindow* child : tools->GetChildren())
      if (!child->IsEnabled()) return false;
    return true;
  };
  EXPECT_TRUE(tabsEnabled());
  EXPECT_TRUE(toolsEnabled());

  wxCommandEvent started(EVT_CONVERSION_STARTED, ID_MAIN_FRAME);
  // Only the event is sent here; the conversion state global is left as it is while the run is
  // "on".
  frame_->GetEventHandler()->ProcessEvent(started);
  EXPECT_FALSE(Tab(KIND_PDF_TO_HTML)->IsEnabled());
  EXPECT_FALSE(Tab(KIND_PDF_TO_EPUB)->IsEnabled());
  EXPECT_FALSE(toolsEnabled());
  EXPECT_FALSE(output->GetSourceRadio()->IsEnabled());
  EXPECT_FALSE(output->GetBrowseButton()->IsEnabled());
  EXPECT_FALSE(range->GetAllRadio()->IsEnabled());
  EXPECT_FALSE(preview->GetPageBox()->IsEnabled());
  EXPECT_TRUE(List()->IsBusy());
  EXPECT_FALSE(menus->GetFileMenu()->FindItem(ID_MENU_ADD_FILES)->IsEnabled());
  EXPECT_FALSE(menus->GetEditMenu()->FindItem(ID_MENU_CLEAR_ALL)->IsEnabled());
  // Exit stays enabled, so the program can still be closed during a run.
  EXPECT_TRUE(menus->GetFileMenu()->FindItem(ID_MENU_EXIT)->IsEnabled());
  // The arrows stay usable during a run.
  EXPECT_TRUE(wxWindow::FindWindowById(ID_RADIOBAR_RIGHT)->IsEnabled());

  // The global is set to finished before the finished event is handled.
  theConversionState = CONVERSION_FINISHED;
  wxCommandEvent finished(EVT_CONVERSION_FINISHED, ID_MAIN_FRAME);
  frame_->GetEventHandler()->ProcessEvent(finished);
  EXPECT_TRUE(tabsEnabled());
  EXPECT_TRUE(toolsEnabled());
  EXPECT_TRUE(output->GetSourceRadio()->IsEnabled());
  EXPECT_TRUE(range->GetAllRadio()->IsEnabled());
  EXPECT_TRUE(preview->GetPageBox()->IsEnabled());
  EXPECT_FALSE(List()->IsBusy());
  EXPECT_TRUE(menus->GetFileMenu()->FindItem(ID_MENU_ADD_FILES)->IsEnabled());
  EXPECT_TRUE(menus->GetEditMenu()->FindItem(ID_MENU_CLEAR_ALL)->IsEnabled());
  // Start is shown again and Stop hidden, so the next run can begin.
  EXPECT_TRUE(start->GetStartButton()->IsShown());
  EXPECT_FALSE(start->GetStopButton()->IsShown());
}

// The exact question the frame asks when it is closed during a run.
const char kExitQuestion[] = "The file is converting, do you want to exit this program?";

TEST_F(OspreyTest, CloseWithoutARunEndsTheWindowAtOnce) {
  ASSERT_TRUE(Open());
  // State 0 stands for no run at all, and the other state for a finished one. Once the first frame
  // has gone, a fresh one is opened for the second state.
  for (int state : {0, static_cast<int>(CONVERSION_FINISHED)}) {
    if (!frame_) {
      ASSERT_TRUE(Open());
    }
    theConversionState = state;
    RequestClose();
    EXPECT_TRUE(WaitUntilGone()) << state;
    // No run is live, so nothing is asked to stop.
    EXPECT_FALSE(theAbortRequested);
  }
  EXPECT_TRUE(guitest::Dialogs().empty());
  // The edition's services went with it.
  EXPECT_FALSE(thePdfService);
  EXPECT_FALSE(theYarrowService);
}

TEST_F(OspreyTest, CaptionCloseButtonEndsTheIdleWindow) {
  ASSERT_TRUE(Open());
  wxWindow* close = wxWindow::FindWindowById(ID_TITLE_CLOSE, frame_.get());
  ASSERT_TRUE(close);
  // The caption's own close button, clicked with the pointer, takes the same path as a system
  // close.
  guitest::PlayMouse(close, "enter down up leave");
  EXPECT_TRUE(WaitUntilGone());
  EXPECT_TRUE(guitest::Dialogs().empty());
}

TEST_F(OspreyTest, CloseDuringARunAsksAndCancelKeepsEverything) {
  ASSERT_TRUE(Open());
  // A worker as the file list leaves it running.
  theConversionState = CONVERSION_RUNNING;
  theThreadFinished = 0;
  // The answer must be set before the close, because the box is shown and answered inside
  // RequestClose.
  guitest::AnswerMessageBox(wxID_CANCEL);
  RequestClose();
  ASSERT_EQ(1u, MessageBoxes().size());
  const guitest::DialogRecord box = MessageBoxes()[0];
  EXPECT_EQ(kExitQuestion, box.text);
  EXPECT_EQ("Tandrel Osprey", box.caption);
  // The style is masked to these five flags, so other bits do not matter. Leaving wxICON_QUESTION
  // out of the expected value asserts that it is absent.
  EXPECT_EQ(wxOK | wxCANCEL | wxCANCEL_DEFAULT | wxICON_INFORMATION,
            box.style & (wxOK | wxCANCEL | wxCANCEL_DEFAULT | wxICON_INFORMATION | wxICON_QUESTION));
  // The window stays, idle time included.
  ASSERT_FALSE(WaitUntilGone(150));
  EXPECT_FALSE(frame_->IsClosing());
  EXPECT_EQ(CONVERSION_RUNNING, theConversionState);
  EXPECT_FALSE(theAbortRequested);
  EXPECT_EQ(0, theThreadFinished);
  // The globals are put back to a finished run, so the running state does not carry on past the
  // test body.
  theConversionState = CONVERSION_FINISHED;
  theThreadFinished = 1;
}

TEST_F(OspreyTest, CloseDuringARunWithOkWaitsForTheWorkerThenGoesOnce) {
  ASSERT_TRUE(Open());
  theConversionState = CONVERSION_RUNNING;
  theThreadFinished = 0;
  int destroyed = 0;
  // Only the frame's own destroy event is counted. Skip lets the default handling go on.
  frame_->Bind(wxEVT_DESTROY, [&destroyed, this](wxWindowDestroyEvent& event) {
    if (event.GetEventObject() == frame_.get()) ++destroyed;
    event.Skip();
  });
  guitest::AnswerMessageBox(wxID_OK);
  RequestClose();
  // OK asks the worker to stop at once. The frame then stays, marked as closing, until the worker
  // ends.
  EXPECT_TRUE(theAbortRequested);
  ASSERT_TRUE(frame_);
  EXPECT_TRUE(frame_->IsClosing());
  // A second request while waiting asks nothing and changes nothing.
  RequestClose();
  // The window stays, idle time included.
  ASSERT_FALSE(WaitUntilGone(150));
  // The second request raised no second box.
  EXPECT_EQ(1u, MessageBoxes().size());
  // The worker's end: the frame goes.
  theConversionState = CONVERSION_FINISHED;
  theThreadFinished = 1;
  EXPECT_TRUE(WaitUntilGone());
  EXPECT_EQ(1, destroyed);
  // The PDF service is gone with the frame.
  EXPECT_FALSE(thePdfService);
}

TEST_F(OspreyTest, CloseThatCannotBeRefusedEndsTheRunAndWaitsForIt) {
  ASSERT_TRUE(Open());
  theConversionState = CONVERSION_RUNNING;
  theThreadFinished = 0;
  // The worker's end arrives while the frame waits inside the close.
  wxTheApp->CallAfter([] {
    // By the time the worker "ends", the close has already asked it to stop.
    EXPECT_TRUE(theAbortRequested);
    theConversionState = CONVERSION_FINISHED;
    theThreadFinished = 1;
  });
  wxCloseEvent event(wxEVT_CLOSE_WINDOW, frame_->GetId());
  event.SetEventObject(frame_.get());
  // Veto off: the frame may not keep itself, so it skips the question and goes straight to
  // stopping the run and waiting.
  event.SetCanVeto(false);
  frame_->GetEventHandler()->ProcessEvent(event);
  // Nothing is asked: the answer could not keep the window.
  EXPECT_TRUE(guitest::Dialogs().empty());
  // The worker had already ended when ProcessEvent returned, so the close waited for it inside the
  // handler.
  EXPECT_EQ(1, theThreadFinished);
  EXPECT_TRUE(theAbortRequested);
  EXPECT_TRUE(WaitUntilGone());
}

TEST_F(OspreyTest, NoRunStartsOnceTheProgramIsClosing) {
  ASSERT_TRUE(Open());
  Add({frametest::CorpusPdf("report-libreoffice.pdf")}, 1);
  auto* output = Find<OutputWindow>(ID_OUTPUT_WINDOW);
  // The custom-folder radio, clicked with the pointer, followed by a pump so that the panel takes
  // the choice before the folder is typed in.
  guitest::PlayMouse(output->GetCustomRadio(), "enter down up leave");
  guitest::Pump(30);
  ASSERT_TRUE(output->IsCustomDir());
  std::filesystem::create_directories(folder_ / "out");
  output->GetFolderBox()->SetValue(wxString::FromUTF8(folder_ / "out"));
  // The file a successful run writes for the report under the HTML kind.
  const std::string html = folder_ / "out/report-libreoffice.html";
  // The closing pass comes first, so that its check that the file is absent is not spoiled by the
  // second pass's output.
  for (bool closing : {true, false}) {
    // Setting the abort flag directly stands for a program that is already closing.
    theAbortRequested = closing;
    wxCommandEvent start(EVT_START_CONVERSION, ID_FILE_LIST);
    List()->GetEventHandler()->ProcessEvent(start);
    guitest::Pump(50);
    // In both passes the worker reports its end. The wait allows up to a minute.
    EXPECT_TRUE(guitest::RunUntil([] { return theThreadFinished == 1; }, 60000));
    guitest::Pump(50);
    // The output exists only when the program was not closing.
    EXPECT_EQ(!closing, std::filesystem::exists(html)) << closing;
    EXPECT_FALSE(List()->IsBusy());
  }
  // The last pass leaves row 0 fully converted.
  EXPECT_EQ("100%", Text(Status(0)->GetText()));
}

TEST_F(OspreyTest, CloseWhileStoppingAsksNothingAndWaits) {
  ASSERT_TRUE(Open());
  // Stopping is already under way, so the close asks nothing. It only waits for the worker to
  // finish.
  theConversionState = CONVERSION_STOPPING;
  theThreadFinished = 0;
  RequestClose();
  EXPECT_TRUE(guitest::Dialogs().empty());
  // The window stays, idle time included.
  ASSERT_FALSE(WaitUntilGone(150));
  theConversionState = CONVERSION_FINISHED;
  theThreadFinished = 1;
  EXPECT_TRUE(WaitUntilGone());
}

TEST_F(OspreyTest, CloseDuringAFolderScanOutlivesTheScanAndAddsNothing) {
  ASSERT_TRUE(Open());
  // Many files the kind does not take: the scan is still reading the folder
  // when the close comes, and would end with its nothing-added notice. A
  // loaded machine can hold this thread for a while between the two steps,
  // so the scan must outlast that by far.
  const std::string many = folder_ / "many";
  std::filesystem::create_directories(many);
  // Each temporary ofstream creates an empty .txt file and closes it at once. The result is 100000
  // files the kind will not take.
  for (int i = 0; i < 100000; ++i) std::ofstream(many + "/note" + std::to_string(i) + ".txt");
  bool scanGoneFirst = false;
  // Records whether no task thread was left alive at the moment the frame was destroyed.
  frame_->Bind(wxEVT_DESTROY, [&scanGoneFirst, this](wxWindowDestroyEvent& event) {
    if (event.GetEventObject() == frame_.get()) scanGoneFirst = !AnyTaskThreadLive();
    event.Skip();
  });
  // The folder answer is set first, because the dialog is shown inside the menu handler.
  guitest::AnswerDirDialog(wxID_OK, wxString::FromUTF8(many));
  wxCommandEvent addFolder(wxEVT_MENU, ID_ADD_FOLDER);
  List()->GetEventHandler()->ProcessEvent(addFolder);
  // The scan is still running after the handler returns, so the close below arrives during it.
  ASSERT_TRUE(AnyTaskThreadLive());
  RequestClose();
  // The frame may take up to a minute to go, since it outlives the scan.
  EXPECT_TRUE(WaitUntilGone(60000));
  EXPECT_TRUE(scanGoneFirst);
  guitest::Pump(50);
  // The folder dialog only: no exit question, no notice of the stopped scan.
  ASSERT_EQ(1u, guitest::Dialogs().size());
  // The one dialog recorded is the folder chooser. No exit question and no nothing-added notice
  // appeared.
  EXPECT_EQ("wxDirDialog", guitest::Dialogs()[0].kind);
  EXPECT_FALSE(theAbortRequested);
}

TEST_F(OspreyTest, WindowThatCannotBeMadeIsReportedAndLeavesNothing) {
  struct Case {
    const char* archive;
  } cases[] = {{"/nonexistent/Themes/default.zip"}, {CONVERTER_SOURCE_DIR "/README.md"}};
  for (const Case& c : cases) {
    ImageUtil::SetThemeArchive(c.archive);
    // The count of top-level windows before the attempt, to show that the failed start leaves no
    // extra window.
    size_t windows = wxTopLevelWindows.size();
    wxString error;
    MainFrame* frame = OpenMainWindow(kEditionClassName, GetWindowTitle(), &error);
    EXPECT_FALSE(frame) << c.archive;
    // The error names both the archive and the image it could not read.
    EXPECT_NE(wxString::npos, error.find(c.archive)) << Text(error);
    EXPECT_NE(wxString::npos, error.find("image/screen1.png")) << Text(error);
    // The pump lets deferred deletions run before the windows are counted.
    guitest::Pump(30);
    EXPECT_EQ(windows, wxTopLevelWindows.size()) << c.archive;
    EXPECT_EQ(nullptr, wxWindow::FindWindowById(ID_MAIN_FRAME));
    EXPECT_FALSE(thePdfService);
    EXPECT_FALSE(theYarrowService);
  }
  // Clears any asserts the failed starts recorded.
  guitest::ClearAsserts();
}

TEST_F(OspreyTest, StartPanelIsEmptyWhenItsImageIsMissing) {
  // The theme without the start button's image.
  const std::string theme = folder_ / "default.zip";
  // A copy of the staged theme, so removing an entry does not touch the original.
  std::filesystem::copy_file(CONVERTER_STAGE_DIR "/Themes/default.zip", theme);
  os::ProcessOptions quiet;
  quiet.timeoutMs = 30000;
  // zip -d deletes the one entry. The run must exit with 0 within 30 s.
  ASSERT_EQ(0, os::RunProcess({"zip", "-q", "-d", theme, "image/start/start-normal.png"}, quiet).exitCode);
  ImageUtil::SetThemeArchive(wxString::FromUTF8(theme));
  ASSERT_TRUE(Open());
  auto* start = Find<StartWindow>(ID_START_WINDOW);
  ASSERT_TRUE(start);
  // The panel keeps its position but has no size, because its size comes from the image.
  EXPECT_EQ(wxRect(646, 460, 0, 0), start->GetRect());
  EXPECT_FALSE(start->GetBackground());
  // Everything else is in place.
  EXPECT_EQ(wxRect(10, 94, 480, 284), List()->GetRect());
}

TEST_F(OspreyTest, UpdateAnswerTellsTheVersionOrOffersTheDownload) {
  ASSERT_TRUE(Open());
  struct Case {
    const char* latest;
    int answer;
    const char* text;
    long buttons;
    bool opened;
  } cases[] = {
      {"", wxID_OK, "Update failed!Please check if the network is available.", wxOK, false},
      {"2.1.6", wxID_OK, "This version of Tandrel Osprey(2.1.6) is the latest version.", wxOK, false},
      {"2.1.10", wxID_OK, "This version of Tandrel Osprey(2.1.6) is the latest version.", wxOK, false},
      {"2.1.7", wxID_NO, "A new version of Tandrel Osprey(2.1.7) is available. Click Yes to open download page.",
       wxYES_NO, false},
      {"2.1.7", wxID_YES, "A new version of Tandrel Osprey(2.1.7) is available. Click Yes to open download page.",
       wxYES_NO, true},
  };
  for (const Case& c : cases) {
    // Each case starts with cleared records, so box 0 is always this case's box.
    guitest::BeginTest();
    guitest::AnswerMessageBox(c.answer);
    wxCommandEvent event(EVT_UPDATE_CHECKED);
    event.SetString(c.latest);
    frame_->GetEventHandler()->ProcessEvent(event);
    ASSERT_EQ(1u, MessageBoxes().size()) << c.latest;
    EXPECT_EQ(c.text, MessageBoxes()[0].text);
    EXPECT_EQ("Tandrel Osprey", MessageBoxes()[0].caption);
    // Only the button flags are compared: OK alone for notices, Yes/No for an offer.
    EXPECT_EQ(c.buttons, MessageBoxes()[0].style & (wxOK | wxYES_NO)) << c.latest;
    if (c.buttons == wxYES_NO) {
      // The Yes/No box does not make No the default.
      EXPECT_FALSE(MessageBoxes()[0].style & wxNO_DEFAULT);
    }
    // The download page is opened only on Yes.
    EXPECT_EQ(c.opened ? 1u : 0u, guitest::OpenedUrls().size()) << c.latest;
    if (c.opened) {
      EXPECT_EQ("http://example.invalid/download", guitest::OpenedUrls()[0]);
    }
  }
}

TEST_F(OspreyTest, ModeQuestionStoresTheModeOnlyOnOkAndTheCheckboxAlways) {
  ASSERT_TRUE(Open());
  // The question is asked under the EPUB kind.
  guitest::PlayMouse(Tab(KIND_PDF_TO_EPUB), "enter down up leave");
  struct Case {
    int answer;
    const char* before;
    const char* after;
  } cases[] = {{ID_MODE_OK, "Image Mode", "Image Mode"}, {wxID_CANCEL, "Text Mode", "Text Mode"}};
  for (const Case& c : cases) {
    theConversionMode = c.before;
    // The checkbox global starts at 1, so that writing the dialog's unticked box back shows up as
    // a change to 0.
    theConversionModeForAll = 1;
    // The answer is set before the event, because the dialog is shown inside the handler.
    guitest::AnswerDialog("TuDialog", c.answer);
    wxCommandEvent ask(EVT_ASK_CONVERSION_MODE, ID_MAIN_FRAME);
    frame_->GetEventHandler()->ProcessEvent(ask);
    ASSERT_FALSE(guitest::Dialogs().empty());
    EXPECT_EQ("TuDialog", guitest::Dialogs().back().kind);
    EXPECT_EQ("Tandrel Osprey", guitest::Dialogs().back().caption);
    EXPECT_EQ(c.after, Text(theConversionMode)) << c.answer;
    // The box was not ticked.
    EXPECT_EQ(0, theConversionModeForAll) << c.answer;
  }
}

}  // namespace
