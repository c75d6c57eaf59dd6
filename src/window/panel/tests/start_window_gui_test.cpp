// The start panel: Start asks the list to convert, Stop takes its place for
// the run and stops it once.
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "core/daily_log.h"
#include "mouse_script.h"
#include "panel_test_frame.h"
#include "window/base/vo_bitmap_button.h"
#include "window/panel/select_window_epub.h"
#include "window/panel/start_window.h"

namespace {

std::atomic<bool> theRunMayEnd{true};

// Lasts until the test lets it end.
void WaitingRun(const wxArrayInt&) {
  while (!theRunMayEnd) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

class StartPanelTest : public paneltest::PanelTest {
 protected:
  // Shows the frame before the panel is built, then pumps events so the layout settles. A zero
  // stop guard lets a Stop click act as soon as Stop appears; the double-click test raises it.
  void SetUp() override {
    PanelTest::SetUp();
    UseWordKind();
    theRunMayEnd = true;
    frame_->Show();
    const wxRect& r = paneltest::kStartRect;
    start_ = new StartWindow(paneltest::Piece(r), frame_, ID_START_WINDOW, r.GetPosition(), r.GetSize());
    // Each finished run has the panel recompute its buttons, so Start returns in place of Stop
    // once a run ends.
    frame_->onFinished = [this] { start_->UpdateButtons(); };
    StartWindow::SetStopGuard(std::chrono::milliseconds(0));
    guitest::Pump(20);
  }
  // Sets the flag again so any WaitingRun still looping can return, and puts the guard back to
  // zero for the next test.
  void TearDown() override {
    theRunMayEnd = true;
    StartWindow::SetStopGuard(std::chrono::milliseconds(0));
    PanelTest::TearDown();
  }
  // Builds an EPUB list with the id ID_FILE_LIST, which is where Start sends its event. The probe
  // gives a row for any path, so added files are accepted without real content.
  SelectWindowEPUB* MakeList() {
    const wxRect& r = paneltest::kFileListRect;
    auto* list = new SelectWindowEPUB(paneltest::Piece(r), frame_, ID_FILE_LIST, r.GetPosition(), r.GetSize(),
                                      wxTAB_TRAVERSAL | wxBORDER_NONE);
    list->SetStatusColumn(EPUB_COL_STATUS);
    list->AddChoice("EPUB");
    list->SetFileProbe([](const wxString& path) { return paneltest::ProbeRow(path, false, ""); });
    for (const char* label : {"File Name", "Size", "Output Type", "Output Name", "Status"}) list->AddColumn(label, 90);
    return list;
  }
  // Counts each " Stop [] [0]" entry in the log file. The next search starts one past the last
  // match, so every entry is counted once; tests use this to prove a Stop was logged exactly once
  // or not at all.
  int StopLines() {
    std::string log = ReadFile(std::string(GetLogFilePath().utf8_str()));
    int count = 0;
    for (size_t at = log.find(" Stop [] [0]"); at != std::string::npos; at = log.find(" Stop [] [0]", at + 1))
      ++count;
    return count;
  }
  bool Shows(VoBitmapButton* button) { return button->IsShown(); }

  StartWindow* start_ = nullptr;
};

// Both buttons take the panel's whole 93x90 area at its origin, and only Start is visible at
// first.
TEST_F(StartPanelTest, StartAndStopShareOnePlaceAndStartShowsFirst) {
  EXPECT_EQ(wxSize(93, 90), start_->GetButtonSize());
  EXPECT_TRUE(Shows(start_->GetStartButton()));
  EXPECT_FALSE(Shows(start_->GetStopButton()));
  EXPECT_EQ(start_->GetStartButton()->GetRect(), start_->GetStopButton()->GetRect());
  EXPECT_EQ(wxRect(0, 0, 93, 90), start_->GetStartButton()->GetRect());
  EXPECT_EQ(ID_START, start_->GetStartButton()->GetId());
  EXPECT_EQ(ID_STOP, start_->GetStopButton()->GetId());
  EXPECT_TRUE(guitest::SaveScreenshot(start_, guitest::PictureDir() + "/start_panel_start.png"));
}

// A plain window with the list's id stands in as the receiver. One click must deliver
// EVT_START_CONVERSION once with int 1, although no files were added.
TEST_F(StartPanelTest, StartReachesTheListAtOnceEvenWhenItIsEmpty) {
  auto* list = new wxWindow(frame_, ID_FILE_LIST, wxPoint(0, 0), wxSize(10, 10));
  std::vector<int> received;
  list->Bind(EVT_START_CONVERSION, [&](wxCommandEvent& e) { received.push_back(e.GetInt()); });
  guitest::PlayMouse(start_->GetStartButton(), "enter down up");
  EXPECT_EQ(std::vector<int>{1}, received);
}

// WaitingRun keeps the run alive until the flag is set again. The first Stop click moves the state
// to CONVERSION_STOPPING, disables Stop and writes one log line. The second click writes nothing.
// After release, the run counts as done only when finished is 1 and the list is no longer busy.
TEST_F(StartPanelTest, ARunSwapsTheButtonsAndStopEndsItOnce) {
  theProductHooks.run = WaitingRun;
  theRunMayEnd = false;
  SelectWindowEPUB* list = MakeList();
  list->AddFiles(Make("book.docx") + "|");
  guitest::PlayMouse(start_->GetStartButton(), "enter down up");
  EXPECT_EQ(CONVERSION_RUNNING, theConversionState);
  EXPECT_TRUE(list->IsBusy());
  EXPECT_FALSE(Shows(start_->GetStartButton()));
  EXPECT_TRUE(Shows(start_->GetStopButton()));
  EXPECT_TRUE(start_->GetStopButton()->IsEnabled());
  guitest::Pump(30);
  EXPECT_TRUE(guitest::SaveScreenshot(start_, guitest::PictureDir() + "/start_panel_stop.png"));

  guitest::PlayMouse(start_->GetStopButton(), "enter down up");
  EXPECT_EQ(CONVERSION_STOPPING, theConversionState);
  EXPECT_TRUE(Shows(start_->GetStopButton()));
  EXPECT_FALSE(start_->GetStopButton()->IsEnabled());
  EXPECT_EQ(1, StopLines());
  guitest::PlayMouse(start_->GetStopButton(), "enter down up");  // disabled, and no longer running
  EXPECT_EQ(1, StopLines());

  theRunMayEnd = true;
  EXPECT_TRUE(guitest::RunUntil([&] { return frame_->finished == 1 && !list->IsBusy(); }));
  EXPECT_EQ(CONVERSION_FINISHED, theConversionState);
  EXPECT_TRUE(Shows(start_->GetStartButton()));
  EXPECT_FALSE(Shows(start_->GetStopButton()));

  // The next run enables Stop again.
  theRunMayEnd = false;
  // Stop was disabled by the first run, so it must be enabled again for this run.
  guitest::PlayMouse(start_->GetStartButton(), "enter down up");
  EXPECT_TRUE(Shows(start_->GetStopButton()));
  EXPECT_TRUE(start_->GetStopButton()->IsEnabled());
  theRunMayEnd = true;
  EXPECT_TRUE(guitest::RunUntil([&] { return frame_->finished == 2 && !list->IsBusy(); }));
}

// With the guard at one hour, the double-click on Stop must leave the run going, keep Stop enabled
// and log nothing.
TEST_F(StartPanelTest, TheSecondClickOfADoubleClickOnStartStopsNothing) {
  theProductHooks.run = WaitingRun;
  theRunMayEnd = false;
  StartWindow::SetStopGuard(std::chrono::hours(1));
  SelectWindowEPUB* list = MakeList();
  list->AddFiles(Make("book.docx") + "|");
  guitest::PlayMouse(start_->GetStartButton(), "enter down up");
  ASSERT_TRUE(Shows(start_->GetStopButton()));
  guitest::PlayMouse(start_->GetStopButton(), "enter dclick up");
  EXPECT_EQ(CONVERSION_RUNNING, theConversionState);
  EXPECT_TRUE(start_->GetStopButton()->IsEnabled());
  EXPECT_EQ(0, StopLines());
  theRunMayEnd = true;
  EXPECT_TRUE(guitest::RunUntil([&] { return frame_->finished == 1 && !list->IsBusy(); }));
}

TEST_F(StartPanelTest, StopWithoutARunChangesNothing) {
  // For each state that is not a run in progress, a Stop button event sent straight to the panel
  // must leave the state unchanged.
  for (int state : {0, int(CONVERSION_FINISHED), int(CONVERSION_STOPPING)}) {
    theConversionState = state;
    wxCommandEvent click(wxEVT_BUTTON, ID_STOP);
    start_->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(state, theConversionState);
  }
  EXPECT_EQ(0, StopLines());
  // With no run going, recomputing the buttons shows Start.
  start_->UpdateButtons();
  EXPECT_TRUE(Shows(start_->GetStartButton()));
}

}  // namespace
