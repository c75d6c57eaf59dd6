// Conversion runs on a real TaskThread with the reports delivered through
// the real event loop to a stand-in main frame and file list.
#include "jobs/conversion_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include "core/domain_product.h"
#include "core/window_ids.h"
#include "gui_test_support.h"
#include "core/app_events.h"
#include "jobs/process_values.h"
#include "jobs/run_on_gui_thread.h"
#include "jobs/task_thread.h"
#include "service_progress.h"

namespace {

// What the receivers saw, one text per event.
struct Seen {
  // Each receiver appends one text per event as it is dispatched on the GUI thread, so the order
  // is the dispatch order.
  std::vector<std::string> events;
  // Exact match only; a longer or shorter text containing the same words does not count.
  bool Has(const std::string& text) const {
    for (const std::string& event : events)
      if (event == text) return true;
    return false;
  }
};

// The worker's side of a test: a gate it waits at until the test opens it.
struct Gate {
  std::mutex lock;
  std::condition_variable changed;
  bool reached = false;
  bool open = false;
  // Marks the gate reached and wakes any waiter before blocking. The predicate wait returns at
  // once if Open already ran and ignores spurious wake-ups.
  void Wait() {
    std::unique_lock<std::mutex> hold(lock);
    reached = true;
    changed.notify_all();
    changed.wait(hold, [this] { return open; });
  }
  void Open() {
    std::lock_guard<std::mutex> hold(lock);
    open = true;
    changed.notify_all();
  }
  // Read under the lock because the worker sets reached from another thread.
  bool Reached() {
    std::lock_guard<std::mutex> hold(lock);
    return reached;
  }
};

// The run hook is a plain function pointer that cannot capture, so the run functions find the
// test's gate through this global. TearDown clears it.
Gate* theGate = nullptr;
// The test reads this only after WaitForEnd, once the worker that appends to it has finished.
std::vector<int> theAnswers;  // ReportProgress results, worker only

class ConversionRun : public ::testing::Test {
 protected:
  // Creates a main frame with a file-list child, using the ids the conversion code posts to, and
  // records every started, finished, row and cell event they receive.
  void SetUp() override {
    saved_ = theProductHooks;
    theConversionState = 0;
    theAbortRequested = false;
    theThreadFinished = 1;
    theAnswers.clear();
    frame_ = new wxFrame(nullptr, ID_MAIN_FRAME, "run");
    list_ = new wxPanel(frame_, ID_FILE_LIST);
    wxTheApp->SetTopWindow(frame_);
    frame_->Bind(EVT_CONVERSION_STARTED, [this](wxCommandEvent& e) { Record("started " + Id(e)); });
    frame_->Bind(EVT_CONVERSION_FINISHED, [this](wxCommandEvent& e) {
      Record("finished " + Id(e));
      finishedSeen_ = true;
    });
    list_->Bind(EVT_ROW_STARTED, [this](wxCommandEvent& e) { Record("row " + std::to_string(e.GetInt())); });
    list_->Bind(EVT_GRID_CELL_RENDER, [this](VoGridCellRenderCommandEvent& e) {
      Record("cell " + std::to_string(e.row) + " " + std::to_string(e.column) + " " + std::to_string(e.state) +
             " " + std::to_string(e.GetInt()) + " " + Id(e));
    });
    // Cell events therefore carry column 5.
    SetStatusColumnSource([] { return 5; });
  }
  void TearDown() override {
    SetStatusColumnSource(nullptr);
    theProductHooks = saved_;
    theAbortRequested = false;
    theGate = nullptr;
    // Waits for this case's ending threads before the frame they report to is deleted.
    WaitForEndingTaskThreads();
    // At once: a frame left for idle time would keep its list, whose
    // handlers hold this case, into the next case.
    wxTheApp->SetTopWindow(nullptr);
    delete frame_;
  }
  static std::string Id(const wxEvent& e) { return "id=" + std::to_string(e.GetId()); }
  void Record(const std::string& text) { seen_.events.push_back(text); }

  // The file list's side of the start of a run.
  void StartRun(void (*run)(const wxArrayInt&)) {
    // Reproduces the list's start sequence: the hook, the started notice and the running state all
    // come before the thread. So "started" precedes every report.
    theProductHooks.run = run;
    NotifyConversionStarted();
    theConversionState = CONVERSION_RUNNING;
    // rows_ is the thread's data and must outlive it; it is a member, freed only with the fixture.
    StartTaskThread(new TaskThread(&rows_, ConversionThreadEntry, ConversionThreadInit, ConversionThreadExit));
  }
  bool WaitForEnd() {
    // Both conditions are needed: the finished event dispatched to the frame, and the thread
    // flagging itself finished.
    return guitest::RunUntil([this] { return finishedSeen_ && theThreadFinished == 1; }, 20000);
  }

  ProductHooks saved_;
  wxFrame* frame_ = nullptr;
  wxPanel* list_ = nullptr;
  wxArrayInt rows_;
  Seen seen_;
  bool finishedSeen_ = false;
};

// Reports 0 to 3 thirds for each row, which arrive as 0, 33, 66 and 100 percent. Then 0 of 5 and 3
// of 0 both show as 0 on the last row, so a zero total does not fail. That makes ten reports, each
// answered 0.
void ReportThirds(const wxArrayInt& rows) {
  for (int row : rows) {
    theCurrentRow = row;
    NotifyRowStarted(row);
    for (int current = 0; current <= 3; ++current) theAnswers.push_back(ReportProgress(current, 3));
  }
  theAnswers.push_back(ReportProgress(0, 5));
  theAnswers.push_back(ReportProgress(3, 0));
}

TEST_F(ConversionRun, ReportsArriveInOrderWithTheirPercentages) {
  rows_.Add(0);
  rows_.Add(2);
  StartRun(ReportThirds);
  // The flag drops to 0 as soon as the thread is started, before any report arrives.
  EXPECT_EQ(theThreadFinished, 0);
  ASSERT_TRUE(WaitForEnd());
  const std::vector<std::string> expected = {
      "started id=2000",          "row 0",
      "cell 0 5 1 0 id=2006",     "cell 0 5 1 33 id=2006",
      "cell 0 5 1 66 id=2006",    "cell 0 5 1 100 id=2006",
      "row 2",                    "cell 2 5 1 0 id=2006",
      "cell 2 5 1 33 id=2006",    "cell 2 5 1 66 id=2006",
      "cell 2 5 1 100 id=2006",   "cell 2 5 1 0 id=2006",
      "cell 2 5 1 0 id=2006",     "finished id=2000",
  };
  EXPECT_EQ(seen_.events, expected);
  EXPECT_EQ(theAnswers, std::vector<int>(10, 0));
  EXPECT_EQ(theConversionState, CONVERSION_FINISHED);
}

// One report before the gate and two after it, so a stop or exit set while the worker waits
// affects only the later two.
void ReportAroundTheGate(const wxArrayInt&) {
  theCurrentRow = 1;
  theAnswers.push_back(ReportProgress(1, 4));
  theGate->Wait();
  theAnswers.push_back(ReportProgress(2, 4));
  theAnswers.push_back(ReportProgress(4, 4));
  NotifyRowStopped();
}

TEST_F(ConversionRun, StopMakesReportsCancelAndSendNothing) {
  Gate gate;
  theGate = &gate;
  rows_.Add(1);
  StartRun(ReportAroundTheGate);
  // The 25 percent cell must be dispatched before Stop is set, so it appears in the expected
  // events.
  ASSERT_TRUE(guitest::RunUntil([&] { return gate.Reached() && seen_.Has("cell 1 5 1 25 id=2006"); }));
  theConversionState = CONVERSION_STOPPING;  // the start panel's Stop
  gate.Open();
  ASSERT_TRUE(WaitForEnd());
  // After Stop neither later report produces a cell; only the stopped state from NotifyRowStopped
  // does.
  const std::vector<std::string> expected = {"started id=2000", "cell 1 5 1 25 id=2006", "cell 1 5 2 0 id=2006",
                                             "finished id=2000"};
  EXPECT_EQ(seen_.events, expected);
  EXPECT_EQ(theAnswers, (std::vector<int>{0, PROGRESS_CANCEL, PROGRESS_CANCEL}));
}

TEST_F(ConversionRun, ExitConfirmationMakesReportsCancelWhateverTheState) {
  Gate gate;
  theGate = &gate;
  rows_.Add(1);
  StartRun(ReportAroundTheGate);
  ASSERT_TRUE(guitest::RunUntil([&] { return gate.Reached(); }));
  // Only the abort flag is set, showing that it alone cancels the reports.
  theAbortRequested = true;  // the state stays CONVERSION_RUNNING
  gate.Open();
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(theAnswers, (std::vector<int>{0, PROGRESS_CANCEL, PROGRESS_CANCEL}));
  for (const std::string& event : seen_.events) EXPECT_EQ(event.find("cell 1 5 1 50"), std::string::npos);
  EXPECT_FALSE(seen_.Has("cell 1 5 1 100 id=2006"));
}

void WaitAtTheGate(const wxArrayInt&) { theGate->Wait(); }

// Polls the flag without dispatching events, so when it rises the finished event must already be
// queued. A reader that sees the flag can count on the event arriving.
TEST_F(ConversionRun, FinishedEventIsQueuedBeforeTheThreadCountsAsFinished) {
  Gate gate;
  theGate = &gate;
  rows_.Add(0);
  StartRun(WaitAtTheGate);
  ASSERT_TRUE(guitest::RunUntil([&] { return gate.Reached() && seen_.Has("started id=2000"); }));
  // Nothing is pending before the gate opens, so a pending event after the flag rises comes from
  // the run's end.
  ASSERT_FALSE(wxTheApp->HasPendingEvents());
  gate.Open();
  // Without dispatching anything: once the flag is up, the finished event
  // must already wait in the queue.
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (theThreadFinished == 0 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(theThreadFinished, 1);
  EXPECT_FALSE(finishedSeen_);
  EXPECT_TRUE(wxTheApp->HasPendingEvents());
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(seen_.events, (std::vector<std::string>{"started id=2000", "finished id=2000"}));
}

bool theRunCalled = false;
void MarkRun(const wxArrayInt&) { theRunCalled = true; }

// A run whose thread the system refuses to create or to run.
class RefusedConversionRun : public ConversionRun, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    ConversionRun::SetUp();
    theRunCalled = false;
    // The parameter picks which step of starting the thread fails.
    SetTaskStartFailure(std::string(GetParam()) == "create" ? TaskStartFailure::kCreate : TaskStartFailure::kRun);
  }
  void TearDown() override {
    SetTaskStartFailure(TaskStartFailure::kNone);
    ConversionRun::TearDown();
  }
};

// Even though no thread runs the run function, the run reaches the finished state, sends both the
// started and finished events, and leaves no thread live.
TEST_P(RefusedConversionRun, ThreadThatNeverStartsStillEndsTheRun) {
  rows_.Add(0);
  StartRun(MarkRun);
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(theConversionState, CONVERSION_FINISHED);
  EXPECT_EQ(seen_.events, (std::vector<std::string>{"started id=2000", "finished id=2000"}));
  EXPECT_FALSE(theRunCalled);
  EXPECT_TRUE(guitest::RunUntil([] { return !AnyTaskThreadLive(); }));
}

INSTANTIATE_TEST_SUITE_P(Steps, RefusedConversionRun, ::testing::Values("create", "run"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param) == "create" ? "CannotBeCreated" : "CannotRun";
                         });

// Init runs inside TaskThread's constructor on the calling thread, before StartTaskThread. Entry
// and exit then run on the worker, in that order.
TEST(TaskThreadCallbacks, InitOnTheCallerEntryAndExitOnTheWorker) {
  struct Record {
    std::atomic<int> order{0};
    int init = 0, entry = 0, exit = 0;
    // The thread flags start opposite to the expected results, so a callback that never ran fails
    // its check.
    bool initMain = false, entryMain = true, exitMain = true;
  } record;
  auto* thread = new TaskThread(
      &record,
      [](void* data) {
        auto* r = static_cast<Record*>(data);
        r->entry = ++r->order;
        r->entryMain = wxThread::IsMain();
        return 0;
      },
      [](void* data) {
        auto* r = static_cast<Record*>(data);
        r->init = ++r->order;
        r->initMain = wxThread::IsMain();
      },
      [](void* data) {
        auto* r = static_cast<Record*>(data);
        r->exitMain = wxThread::IsMain();
        // Written before the count moves on: the test reads it once the count is 3.
        r->exit = r->order + 1;
        ++r->order;
      });
  EXPECT_EQ(record.init, 1);
  StartTaskThread(thread);
  ASSERT_TRUE(guitest::RunUntil([&] { return record.order == 3; }));
  EXPECT_TRUE(record.initMain);
  EXPECT_FALSE(record.entryMain);
  EXPECT_FALSE(record.exitMain);
  EXPECT_EQ(record.entry, 2);
  EXPECT_EQ(record.exit, 3);
  // Empty callbacks are allowed.
  std::atomic<bool> done{false};
  // Null entry and init are accepted, and the exit callback still runs.
  StartTaskThread(new TaskThread(&done, nullptr, nullptr, [](void* d) { *static_cast<std::atomic<bool>*>(d) = true; }));
  ASSERT_TRUE(guitest::RunUntil([&] { return done.load(); }));
  WaitForEndingTaskThreads();
}

TEST(TaskThreadCallbacks, AThreadIsLiveFromItsStartUntilItIsGone) {
  struct Gate {
    std::mutex lock;
    std::condition_variable opened;
    bool open = false;
    std::atomic<bool> entered{false};
  } gate;
  EXPECT_FALSE(AnyTaskThreadLive());
  StartTaskThread(new TaskThread(
      &gate,
      [](void* data) {
        auto* g = static_cast<Gate*>(data);
        g->entered = true;
        std::unique_lock<std::mutex> hold(g->lock);
        g->opened.wait(hold, [g] { return g->open; });
        return 0;
      },
      nullptr, nullptr));
  EXPECT_TRUE(AnyTaskThreadLive());  // before its entry has even begun
  ASSERT_TRUE(guitest::RunUntil([&] { return gate.entered.load(); }));
  // At work: the exit wait does not wait for it, but it is live.
  WaitForEndingTaskThreads();
  EXPECT_TRUE(AnyTaskThreadLive());
  {
    std::lock_guard<std::mutex> hold(gate.lock);
    gate.open = true;
  }
  gate.opened.notify_all();
  // Once the entry returns, the thread stops being live with no further call from the test.
  EXPECT_TRUE(guitest::RunUntil([] { return !AnyTaskThreadLive(); }));
}

TEST(RunOnGuiThread, ReturnsTheResultOfTheCallMadeOnTheGuiThread) {
  std::atomic<bool> done{false};
  int number = 0;
  std::string text;
  bool ranOnMain = false, voidRan = false, rethrown = false;
  // The worker's calls run only while RunUntil pumps the GUI thread's events, so the test thread
  // keeps dispatching until done is set.
  std::thread worker([&] {
    number = RunOnGuiThread([&] {
      ranOnMain = wxThread::IsMain();
      return 42;
    });
    text = RunOnGuiThread([] { return std::string("from the GUI"); });
    RunOnGuiThread([&] { voidRan = wxThread::IsMain(); });
    try {
      // An exception thrown by the call on the GUI thread is expected to reach the worker's catch.
      RunOnGuiThread([]() -> int { throw std::runtime_error("x"); });
    } catch (const std::runtime_error&) {
      rethrown = true;
    }
    done = true;
  });
  bool finished = guitest::RunUntil([&] { return done.load(); }, 20000);
  // Joined whether or not RunUntil timed out, so the std::thread is never destroyed while still
  // joinable.
  worker.join();
  ASSERT_TRUE(finished);
  EXPECT_EQ(number, 42);
  EXPECT_TRUE(ranOnMain);
  EXPECT_EQ(text, "from the GUI");
  EXPECT_TRUE(voidRan);
  EXPECT_TRUE(rethrown);
  // On the GUI thread itself the call simply runs.
  EXPECT_EQ(RunOnGuiThread([] { return 7; }), 7);
}

// The worker starts from CallAfter, so it begins only once ShowModal's loop runs, and that modal
// loop must serve its calls.
TEST(RunOnGuiThread, RunsWhileTheGuiThreadIsInAModalDialog) {
  wxDialog dialog(nullptr, wxID_ANY, "modal");
  std::atomic<bool> done{false};
  int answer = 0;
  bool wasModal = false;
  std::thread worker;
  // A guard, not a measurement: should the call never run, the dialog still ends.
  wxTimer guard;
  // Ends the dialog with cancel if the worker's second call never runs, so ShowModal cannot block
  // the suite.
  guard.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { dialog.EndModal(wxID_CANCEL); });
  guard.StartOnce(30000);
  wxTheApp->CallAfter([&] {
    worker = std::thread([&] {
      answer = RunOnGuiThread([&] {
        wasModal = dialog.IsModal();
        return 42;
      });
      // Ends the modal loop from the worker through the GUI thread, which makes wxID_OK the
      // dialog's result.
      RunOnGuiThread([&] { dialog.EndModal(wxID_OK); });
      done = true;
    });
  });
  int result = dialog.ShowModal();
  guard.Stop();
  guitest::RunUntil([&] { return done.load(); }, 20000);
  // joinable covers the case where CallAfter never ran and the worker was never started.
  if (worker.joinable()) worker.join();
  EXPECT_EQ(result, wxID_OK);
  EXPECT_EQ(answer, 42);
  EXPECT_TRUE(wasModal);
}

}  // namespace
