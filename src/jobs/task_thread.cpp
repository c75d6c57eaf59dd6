#include "jobs/task_thread.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

std::mutex theEndingLock;
std::condition_variable theEndingChanged;
// Started and not yet gone; of those, the ones whose entry has returned.
int theLiveThreads = 0;
int theEndingThreads = 0;
std::atomic<TaskStartFailure> theStartFailure{TaskStartFailure::kNone};

// Destroyed with the thread's own storage, after the toolkit's code on the
// thread has unwound.
struct EndingWatch {
  bool live = false;
  bool ending = false;
  ~EndingWatch() {
    if (!live && !ending) return;
    std::lock_guard<std::mutex> hold(theEndingLock);
    if (live) --theLiveThreads;
    if (ending) --theEndingThreads;
    theEndingChanged.notify_all();
  }
};
thread_local EndingWatch theEndingWatch;

}  // namespace

TaskThread::TaskThread() : TaskThread(nullptr, nullptr, nullptr, nullptr) {}

TaskThread::TaskThread(void* data, TaskEntry entryFunction, TaskCallback initFunction, TaskCallback exitFunction)
    : wxThread(wxTHREAD_DETACHED), userData(data), entry(entryFunction), init(initFunction), exit(exitFunction) {
  if (init) init(userData);
}

TaskThread::~TaskThread() {
  if (exit) exit(userData);
  // Refused its run, the thread is deleted without its entry: it stays
  // counted, live and ending, until it is really gone.
  if (counted && !entered) {
    if (wxThread::IsMain()) {
      std::lock_guard<std::mutex> hold(theEndingLock);
      --theLiveThreads;
      --theEndingThreads;
      theEndingChanged.notify_all();
    } else {
      theEndingWatch.live = true;
      theEndingWatch.ending = true;
    }
  }
}

wxThread::ExitCode TaskThread::Entry() {
  // Uncounted when the thread is gone.
  entered = true;
  theEndingWatch.live = counted;
  if (entry) entry(userData);
  {
    std::lock_guard<std::mutex> hold(theEndingLock);
    ++theEndingThreads;
  }
  theEndingWatch.ending = true;
  return 0;
}

void SetTaskStartFailure(TaskStartFailure failure) { theStartFailure = failure; }

void StartTaskThread(TaskThread* thread) {
  const TaskStartFailure failure = theStartFailure;
  if (failure == TaskStartFailure::kCreate || thread->Create() != wxTHREAD_NO_ERROR) {
    delete thread;
    return;
  }
  {
    std::lock_guard<std::mutex> hold(theEndingLock);
    ++theLiveThreads;
  }
  thread->counted = true;
  if (failure != TaskStartFailure::kRun && thread->Run() == wxTHREAD_NO_ERROR) return;
  // Told to end, it still ends on its own thread a moment later, and the
  // process must not end under it.
  {
    std::lock_guard<std::mutex> hold(theEndingLock);
    ++theEndingThreads;
  }
  thread->Delete();
}

bool AnyTaskThreadLive() {
  std::lock_guard<std::mutex> hold(theEndingLock);
  return theLiveThreads > 0;
}

void WaitForEndingTaskThreads() {
  std::unique_lock<std::mutex> hold(theEndingLock);
  theEndingChanged.wait(hold, [] { return theEndingThreads == 0; });
}
