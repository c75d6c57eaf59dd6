// The worker thread of conversion runs and folder scans: detached, it runs
// an entry function on a user pointer, with an init callback at construction
// (on the constructing thread) and an exit callback at destruction (on the
// worker, the last thing it does).
#ifndef JOBS_TASK_THREAD_H
#define JOBS_TASK_THREAD_H

#include <wx/thread.h>

typedef int (*TaskEntry)(void* userData);
typedef void (*TaskCallback)(void* userData);

class TaskThread : public wxThread {
 public:
  TaskThread();
  TaskThread(void* userData, TaskEntry entry, TaskCallback init, TaskCallback exit);
  ~TaskThread() override;

  void SetEntry(TaskEntry function) { entry = function; }
  void SetInit(TaskCallback function) { init = function; }
  void SetExit(TaskCallback function) { exit = function; }

 protected:
  ExitCode Entry() override;

 private:
  void* userData;
  TaskEntry entry;
  TaskCallback init;
  TaskCallback exit;
  bool counted = false;  // among the live threads from StartTaskThread on
  bool entered = false;  // its entry was called

  friend void StartTaskThread(TaskThread* thread);
};

// Creates and runs the thread. A thread that cannot be created is deleted
// here, so its exit callback still runs (on the calling thread); one that
// cannot be run is told to end, and ends without its entry.
void StartTaskThread(TaskThread* thread);

// A detached thread still runs toolkit code for a moment after its exit
// callback; the process must not end under it. Waits until every thread
// whose entry has returned is really gone (threads still at work are not
// waited for). Called at exit, before the toolkit is cleaned up.
void WaitForEndingTaskThreads();

// Tests only: every later StartTaskThread fails the way a thread fails that
// the system cannot create (kCreate) or cannot run (kRun); kNone starts them
// for real again.
enum class TaskStartFailure { kNone, kCreate, kRun };
void SetTaskStartFailure(TaskStartFailure failure);

// Whether a thread started by StartTaskThread has not yet gone, at work or
// ending. A caller that waits for it keeps dispatching events: a worker may
// be waiting for the GUI thread.
bool AnyTaskThreadLive();

#endif
