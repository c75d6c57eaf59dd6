// The MOBI-to-PDF kind's loop: ferrule once per row, each row's real result
// logged and marked.
#include "core/domain_product.h"
#include "core/daily_log.h"
#include "jobs/conversion_host.h"
#include "jobs/conversion_loops.h"
#include "jobs/conversion_thread.h"
#include "jobs/ferrule_process.h"
#include "jobs/kind_hooks.h"
#include "jobs/process_values.h"

void RunMobiPdf(const wxArrayInt& rows) {
  ConversionHost& host = GetConversionHost();
  LogRunStart(host, rows);
  for (int row : rows) {
    theCurrentRow = row;
    if (theAbortRequested) return;
    if (StopBeforeRow()) return;
    // The path as the list holds it, and the output in the row's own folder.
    wxString path = host.GetRowPath(row);
    wxString out = OutputPath(host.GetOutputDir(row), host.GetCellValue(row, loop_cells::EPUB_COL_OUTPUT_NAME));
    WriteLogEntry(LOG_CONVERTING, path, 0);
    if (ConfirmOverwrite(out)) continue;
    ReportProgress(1, 2);
    int rc = RunFerrule(path, out);
    // A close ended the program: nothing more is logged or marked.
    if (theAbortRequested) return;
    // Stop ended it: the row is stopped and the run ends, as after any step.
    if (rc == FERRULE_STOPPED) {
      NotifyRowStopped();
      return;
    }
    if (rc == 0) ReportProgress(2, 2);
    LogResult(rc);
  }
}

wxArrayString GetMobiPdfRowInfo(const wxString& path) { return GetFileRowInfo(path); }
