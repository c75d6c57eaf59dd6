// A conversion run on a TaskThread: its three callbacks (user data: the
// run's rows, a wxArrayInt that stays untouched until the run ends) and the
// reports it sends to the file list and the main frame.
#ifndef JOBS_CONVERSION_THREAD_H
#define JOBS_CONVERSION_THREAD_H

#include <functional>

// GUI thread, inside the TaskThread constructor: theThreadFinished = 0, and
// the file list's status column is read for the run's reports.
void ConversionThreadInit(void* rows);
// Worker: the current kind's run hook on the rows.
int ConversionThreadEntry(void* rows);
// Worker, last: CONVERSION_FINISHED, EVT_CONVERSION_FINISHED queued, then
// theThreadFinished = 1.
void ConversionThreadExit(void* rows);

// How a run learns the file list's status column (the file list installs
// it); without one the column is 0.
void SetStatusColumnSource(std::function<int()> source);
// The column read when the current run started.
int GetRunStatusColumn();
// Back to no column read, as at start-up.
void ResetRunStatusColumn();

void NotifyConversionStarted();
void NotifyConversionFinished();
void NotifyRowStarted(int row);
void NotifyRowStopped();
// Queues the percentage current * 100 / total for theCurrentRow and returns
// 0, or returns PROGRESS_CANCEL and sends nothing once a stop or an exit was
// requested. A total of 0 or less reports 0 %.
int ReportProgress(int current, int total);
// The failure mark of theCurrentRow.
void NotifyRowFailed();

#endif
