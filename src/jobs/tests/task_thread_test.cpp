// A TaskThread that the system refuses to create or to run: its entry never
// runs, its exit callback still does (so what it owns is freed), and it
// counts as live until it is gone. Without a display, so the sanitizer build
// runs it and its leak check sees what a refused thread leaves.
#include "jobs/task_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <wx/init.h>

#include "jobs/add_files.h"

namespace {

// StartTaskThread fails one way for one case.
class RefusedThread : public ::testing::TestWithParam<const char*> {
 protected:
  static void SetUpTestSuite() { init_ = new wxInitializer; }
  static void TearDownTestSuite() {
    delete init_;
    init_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(init_->IsOk());
    SetTaskStartFailure(std::string(GetParam()) == "create" ? TaskStartFailure::kCreate : TaskStartFailure::kRun);
  }
  void TearDown() override { SetTaskStartFailure(TaskStartFailure::kNone); }
  // Until no started thread is left (a refused run ends on its own thread).
  static bool AllGone() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (AnyTaskThreadLive() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return !AnyTaskThreadLive();
  }

  static wxInitializer* init_;
};
wxInitializer* RefusedThread::init_ = nullptr;

// Owned by the thread and freed by its exit callback; the leak check of the
// sanitizer build sees one that is not.
struct Work {
  std::atomic<int>* entries;
  std::atomic<int>* exits;
  std::atomic<bool>* exitOnMain;
};

TEST_P(RefusedThread, RunsNoEntryButItsExitAndIsGoneAfterwards) {
  std::atomic<int> entries{0}, exits{0};
  std::atomic<bool> exitOnMain{false};
  StartTaskThread(new TaskThread(
      new Work{&entries, &exits, &exitOnMain},
      [](void* data) {
        ++*static_cast<Work*>(data)->entries;
        return 0;
      },
      nullptr,
      [](void* data) {
        Work* work = static_cast<Work*>(data);
        *work->exitOnMain = wxThread::IsMain();
        ++*work->exits;
        delete work;
      }));
  // A thread refused its run ends on its own thread, soon after.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (exits == 0 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(AllGone());
  WaitForEndingTaskThreads();
  EXPECT_EQ(0, entries.load());
  EXPECT_EQ(1, exits.load());
  // A thread never created is deleted by the caller; a created one that is
  // refused its run ends on itself.
  EXPECT_EQ(std::string(GetParam()) == "create", exitOnMain.load());
}

TEST_P(RefusedThread, AFolderScanThatNeverRunsLeavesNothing) {
  // Its scan description is freed by the thread's exit.
  StartFolderScan("/nonexistent-folder-of-a-refused-scan");
  ASSERT_TRUE(AllGone());
  WaitForEndingTaskThreads();
}

INSTANTIATE_TEST_SUITE_P(Steps, RefusedThread, ::testing::Values("create", "run"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param) == "create" ? "CannotBeCreated" : "CannotRun";
                         });

}  // namespace
