/*
 * Hands a call to the GUI thread through the application's CallAfter and blocks the worker on a
 * condition variable until the queued lambda marks it done. An exception from the call is stored
 * and rethrown on the waiting thread.
 */
#include "jobs/run_on_gui_thread.h"

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

#include <wx/app.h>
#include <wx/thread.h>

namespace {

struct PendingCall {
  std::mutex lock;
  std::condition_variable finished;
  bool done = false;
  std::exception_ptr error;
};

}  // namespace

void RunCallOnGuiThread(const std::function<void()>& call) {
  // On the main thread, waiting for its own queue would block forever, so the call runs at once.
  if (wxThread::IsMain() || !wxTheApp) {
    call();
    return;
  }
  auto pending = std::make_shared<PendingCall>();
  // The caller waits below, so the call outlives the queued lambda's use of it.
  wxTheApp->CallAfter([pending, &call] {
    try {
      call();
    } catch (...) {
      pending->error = std::current_exception();
    }
    // done is set under the lock so the waiter cannot miss the notification between its check and
    // its wait.
    std::lock_guard<std::mutex> hold(pending->lock);
    pending->done = true;
    pending->finished.notify_all();
  });
  std::unique_lock<std::mutex> hold(pending->lock);
  pending->finished.wait(hold, [&pending] { return pending->done; });
  if (pending->error) std::rethrow_exception(pending->error);
}
