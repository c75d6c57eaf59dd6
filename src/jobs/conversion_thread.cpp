/*
 * Runs one conversion on a worker thread: init clears the finished flag and snapshots the status
 * column, entry hands the rows to the current kind's run hook, and exit marks the run finished.
 * Every row report goes through the conversion host, tagged with theCurrentRow and that column.
 */
#include "jobs/conversion_thread.h"

#include <climits>

#include <wx/dynarray.h>

#include "core/domain_product.h"
#include "core/app_events.h"
#include "jobs/conversion_host.h"
#include "jobs/process_values.h"
#include "service_progress.h"

namespace {

std::function<int()>& StatusColumnSource() {
  static std::function<int()> source;
  return source;
}

// Written on the GUI thread before the worker exists, read by the worker.
int theStatusColumn = 0;

void QueueRowStatus(int state, int percent) {
  GetConversionHost().RowStatus(theCurrentRow, theStatusColumn, state, percent);
}

}  // namespace

void SetStatusColumnSource(std::function<int()> source) { StatusColumnSource() = std::move(source); }

int GetRunStatusColumn() { return theStatusColumn; }

void ResetRunStatusColumn() { theStatusColumn = 0; }

void ConversionThreadInit(void* /*rows*/) {
  theThreadFinished = 0;
  // Read here on the GUI thread so the worker never calls the source; the whole run reports in
  // this column.
  theStatusColumn = StatusColumnSource() ? StatusColumnSource()() : 0;
}

int ConversionThreadEntry(void* rows) {
  if (theProductHooks.run && rows) theProductHooks.run(*static_cast<const wxArrayInt*>(rows));
  return 0;
}

void ConversionThreadExit(void* /*rows*/) {
  theConversionState = CONVERSION_FINISHED;
  NotifyConversionFinished();
  // Set after the finished report is sent, so whoever sees 1 knows both already happened.
  theThreadFinished = 1;
}

void NotifyConversionStarted() { GetConversionHost().ConversionStarted(); }

void NotifyConversionFinished() { GetConversionHost().ConversionFinished(); }

void NotifyRowStarted(int row) { GetConversionHost().RowStarted(row); }

void NotifyRowStopped() { QueueRowStatus(VoGridCellRenderCommandEvent::STATE_STOPPED, 0); }

void NotifyRowFailed() { QueueRowStatus(VoGridCellRenderCommandEvent::STATE_FAILED, 0); }

int ReportProgress(int current, int total) {
  if (theAbortRequested || theConversionState == CONVERSION_STOPPING) return PROGRESS_CANCEL;
  // The 64-bit product cannot overflow: current 3 of total 4 gives 75. The clamps catch results
  // beyond int range.
  long long percent = total > 0 ? static_cast<long long>(current) * 100 / total : 0;
  if (percent > INT_MAX) percent = INT_MAX;
  if (percent < INT_MIN) percent = INT_MIN;
  QueueRowStatus(VoGridCellRenderCommandEvent::STATE_PROGRESS, static_cast<int>(percent));
  return 0;
}
