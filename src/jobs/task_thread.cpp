#include "jobs/task_thread.h"

#include <condition_variable>
#include <mutex>

namespace {

std::mutex theEndingLock;
std::condition_variable theEndingChanged;
int theEndingThreads = 0;

// Destroyed with the thread's own storage, after the toolkit's code on the
// thread has unwound.
struct EndingWatch {
  bool armed = false;
  ~EndingWatch() {
    if (!armed) return;
    std::lock_guard<std::mutex> hold(theEndingLock);
    --theEndingThreads;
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
}

wxThread::ExitCode TaskThread::Entry() {
  if (entry) entry(userData);
  {
    std::lock_guard<std::mutex> hold(theEndingLock);
    ++theEndingThreads;
  }
  theEndingWatch.armed = true;
  return 0;
}

void StartTaskThread(TaskThread* thread) {
  if (thread->Create() != wxTHREAD_NO_ERROR) {
    delete thread;
    return;
  }
  if (thread->Run() != wxTHREAD_NO_ERROR) thread->Delete();
}

void WaitForEndingTaskThreads() {
  std::unique_lock<std::mutex> hold(theEndingLock);
  theEndingChanged.wait(hold, [] { return theEndingThreads == 0; });
}
