#include "jobs/conversion_loops.h"

#include <algorithm>
#include <map>
#include <vector>

#include <wx/filefn.h>
#include <wx/msgdlg.h>

#include "core/app_util.h"
#include "core/daily_log.h"
#include "core/domain_product.h"
#include "core/file_util.h"
#include "core/product_identity.h"
#include "core/work_folder.h"
#include "epub_service.h"
#include "foxglove_service.h"
#include "jobs/add_files.h"
#include "jobs/conversion_host.h"
#include "jobs/conversion_thread.h"
#include "jobs/process_values.h"
#include "jobs/work_folder_notice.h"
#include "pdf_service.h"

using namespace loop_cells;

const char* const LOG_OUTPUT_DIR = "Output Dir ";
const char* const LOG_CONVERTING = "Converting";
const char* const LOG_FINISHED = "Finished";
const char* const LOG_FAIL = "Fail";
const char* const LOG_STOP = "Stop";

namespace {

bool Stopping() { return theConversionState == CONVERSION_STOPPING; }

}  // namespace

void LogResult(int rc) {
  if (rc == 0) {
    WriteLogEntry(LOG_FINISHED, wxString(), 0);
  } else {
    WriteLogEntry(LOG_FAIL, wxString(), rc);
    NotifyRowFailed();
    TellUnusableFolders(rc);
  }
}

void LogRunStart(ConversionHost& host, const wxArrayInt& rows) {
  WriteLog(wxString());
  ResetWorkFolderNotice();
  RemoveDeadJobFolders();
  WriteLogEntry(LOG_OUTPUT_DIR, rows.empty() ? wxString() : host.GetOutputDir(rows[0]), 0);
}

wxString OutputPath(const wxString& dir, const wxString& name) {
  return dir + "/" + name + DomainProduct::GetExtension();
}

bool StopBeforeRow() {
  if (!Stopping()) return false;
  NotifyRowStopped();
  return true;
}

namespace {

// After a row's step: true when the run ends here (the exit was confirmed,
// or the step stopped by Stop returned); otherwise its result is logged, and
// with markDone a finished row shows 100 % (a step that reported nothing
// would leave it "Converting...").
bool EndAfterStep(int rc, bool markDone) {
  if (theAbortRequested) return true;
  if (rc == 0 && Stopping()) {
    NotifyRowStopped();
    return true;
  }
  LogResult(rc);
  if (rc == 0 && markDone) ReportProgress(1, 1);
  return false;
}

// A row of a merged book that was not written: stopped when finish
// returned 0 (a Stop), else failed with the book's code; the book's own
// failure is told once, with its last row.
void EndUnwrittenBookRow(int row, int rc, bool bookResult) {
  theCurrentRow = row;
  if (rc == 0) {
    WriteLogEntry(LOG_STOP, wxString(), 0);
    NotifyRowStopped();
  } else if (bookResult) {
    LogResult(rc);
  } else {
    WriteLogEntry(LOG_FAIL, wxString(), rc);
    NotifyRowFailed();
  }
}

void Release(const BookRelease& release) {
  if (release) release();
}

enum RowStart { ROW_GO, ROW_SKIP, ROW_END };

// A row of the PDF or the document loop, once its cells are read, up to its
// step: "Converting" logged, then Stop ends the run, a declined overwrite
// (of out, or of another entry the step would replace) skips the row, and
// otherwise the row is reported started.
RowStart StartRow(int row, const wxString& path, const wxString& out, const OtherOutputs& others = {}) {
  WriteLogEntry(LOG_CONVERTING, path, 0);
  if (StopBeforeRow()) return ROW_END;
  if (ConfirmOverwrite(out)) return ROW_SKIP;
  if (others)
    for (const wxString& other : others(out))
      if (ConfirmOverwrite(other)) return ROW_SKIP;
  NotifyRowStarted(row);
  return ROW_GO;
}

}  // namespace

int FailMissingService(const wxString& service, int code) {
  HostMessage message;
  message.text = "create " + service + " fail !";
  message.caption = "Message";
  message.style = wxOK | wxCENTRE;
  GetConversionHost().ShowMessage(message);
  return code;
}

bool CheckOutputDir() {
  ConversionHost& host = GetConversionHost();
  if (!host.IsCustomDir()) return false;
  wxString dir = host.GetCustomDir();
  HostMessage message;
  message.caption = GetMessageCaption();
  message.style = wxOK | wxCENTRE;
  if (dir.empty())
    message.text = "Please click [browse] button to choose an output directory.";
  // A regular file of that name is no folder to write into.
  else if (!wxDirExists(dir))
    message.text = "Output directory doesn't exist.";
  else
    return false;
  host.ShowMessage(message);
  return true;
}

void AskConversionMode(int count, const wxArrayInt& rows, int column) {
  if (count <= 0 || theProductHooks.kind != KIND_PDF_TO_EPUB || theConversionModeForAll) return;
  ConversionHost& host = GetConversionHost();
  host.AskConversionMode();
  if (theConversionMode.empty()) return;
  for (int i = 0; i < count && static_cast<size_t>(i) < rows.size(); ++i)
    host.SetCellValue(rows[static_cast<size_t>(i)], column, theConversionMode);
}

bool ConfirmOverwrite(const wxString& out) {
  if (!FileUtil::FileOrDirExists(out)) return false;
  HostMessage message;
  message.text = " This file or directory " + out + " already exists.\n Are you sure you want to replace it? ";
  message.caption = GetMessageCaption();
  message.style = wxYES_NO | wxICON_INFORMATION;
  message.parent = MessageParent::TopWindow;
  return GetConversionHost().ShowMessage(message) == wxNO;
}

wxString MakePageRange(const wxString& range) { return range == "All Pages" ? wxString("-1") : range; }

namespace {

// How many rows of a merged book, from its first, its service has reported
// on; worker only.
size_t theBookRowsReached = 0;
// The rows of the merged book under way whose files its service left out of
// it, with their codes; worker only.
std::map<int, int> theBookRowFailures;

}  // namespace

void BookRowFailed(int row, int code) { theBookRowFailures[row] = code; }

int OnBookProgress(void* user, int current, int total, int index) {
  if (theMergeOutput && user) {
    const wxArrayInt& rows = *static_cast<const wxArrayInt*>(user);
    if (index >= 1 && static_cast<size_t>(index) <= rows.size()) {
      theBookRowsReached = std::max(theBookRowsReached, static_cast<size_t>(index));
      theCurrentRow = rows[static_cast<size_t>(index) - 1];
      NotifyRowStarted(theCurrentRow);
    }
  }
  return ReportProgress(current, total);
}

wxArrayString GetFileRowInfo(const wxString& path) {
  wxArrayString info;
  if (RefuseNonRegularFile(path)) return info;
  info.Add(path);
  info.Add(path.AfterLast('/'));
  int64_t length = FileUtil::GetFileLength(path);
  info.Add(FormatFileSize(length > 0 ? static_cast<uint64_t>(length) : 0));
  info.Add(AppUtil::CutBeforeLastSlash(path));
  return info;
}

void ConvertPdfRows(const wxArrayInt& rows, const PdfStep& step, const OtherOutputs& others) {
  ConversionHost& host = GetConversionHost();
  LogRunStart(host, rows);
  for (int row : rows) {
    theCurrentRow = row;
    // Paths go to the step as the list holds them: "\" is a name character
    // here, and another letter case names another file.
    wxString path = host.GetRowPath(row);
    wxString dir = host.GetOutputDir(row);
    wxString range = host.GetCellValue(row, PDF_COL_PAGE_RANGE);
    wxString name = host.GetCellValue(row, PDF_COL_FILE_NAME);
    wxString type = host.GetCellValue(row, PDF_COL_OUTPUT_TYPE);
    wxString base = name.Contains(".") ? name.BeforeLast('.') : name;
    wxString out = OutputPath(dir, base);
    const RowStart start = StartRow(row, path, out, others);
    if (start == ROW_END) return;
    if (start == ROW_SKIP) continue;
    int rc = step(path, out, MakePageRange(range), type);
    if (EndAfterStep(rc == PDF_CANCELLED ? 0 : rc, true)) return;
  }
}

void ConvertRows(const wxArrayInt& rows, const RowStep& step, const OtherOutputs& others) {
  ConversionHost& host = GetConversionHost();
  LogRunStart(host, rows);
  for (int row : rows) {
    theCurrentRow = row;
    wxString path = host.GetRowPath(row);
    wxString type = host.GetCellValue(row, EPUB_COL_OUTPUT_TYPE);
    wxString name = host.GetCellValue(row, EPUB_COL_OUTPUT_NAME);
    wxString dir = host.GetOutputDir(row);
    wxString out = OutputPath(dir, name);
    const RowStart start = StartRow(row, path, out, others);
    if (start == ROW_END) return;
    if (start == ROW_SKIP) continue;
    int rc = step(rows, path, out, type);
    if (theAbortRequested) return;
    // The failures that say why in a notice of their own.
    const char* why = rc == FOXGLOVE_ERR_OPEN   ? ". It may be invalid, or the file is openning "
                      : rc == EPUB_ERR_KF8_TEXT ? ". Its Kindle (KF8) text cannot be read, so no book was made."
                                                : nullptr;
    if (why) {
      HostMessage message;
      message.text = "Fail to convert file " + path + why;
      message.caption = GetMessageCaption();
      message.style = wxOK | wxICON_INFORMATION;
      message.parent = MessageParent::TopWindow;
      host.ShowMessage(message);
    }
    if (EndAfterStep(rc, true)) return;
  }
}

void ConvertRowsEach(const wxArrayInt& rows, const BookFinish& finish, const BookBegin& begin, const BookAdd& add,
                     const BookRelease& release, bool markRows) {
  ConversionHost& host = GetConversionHost();
  LogRunStart(host, rows);
  for (int row : rows) {
    theCurrentRow = row;
    wxString path = host.GetRowPath(row);
    wxString dir = host.GetOutputDir(row);
    WriteLogEntry(LOG_CONVERTING, path, 0);
    // A book that cannot begin (its work folder unusable) fails the row.
    int rc = begin ? begin() : 0;
    if (rc != 0) {
      Release(release);
      LogResult(rc);
      continue;
    }
    if (Stopping()) {
      Release(release);
      NotifyRowStopped();
      return;
    }
    wxString out = OutputPath(dir, host.GetCellValue(row, EPUB_COL_OUTPUT_NAME));
    if (ConfirmOverwrite(out)) {
      Release(release);
      continue;
    }
    NotifyRowStarted(row);
    // A file the book refuses fails its row; no empty book is written.
    rc = add ? add(path) : 0;
    if (rc == 0) rc = finish(rows, wxString(), out, wxString());
    Release(release);
    if (EndAfterStep(rc, markRows)) return;
  }
}

void ConvertRowsToBook(const wxArrayInt& rows, const BookFinish& finish, const BookBegin& begin,
                       const BookAdd& add, const BookRelease& release, bool markRows) {
  if (rows.empty()) return;
  ConversionHost& host = GetConversionHost();
  int rc = begin ? begin() : 0;
  if (rc != 0) {
    LogRunStart(host, rows);
    theCurrentRow = rows.back();
    LogResult(rc);
    Release(release);
    return;
  }
  LogRunStart(host, rows);
  // The rows whose files went into the book, in book order: the services
  // number their files by it. A row in the book is logged only once the book
  // is written or given up; a refused file ends its row at once.
  wxArrayInt bookRows;
  for (int row : rows) {
    theCurrentRow = row;
    wxString path = host.GetRowPath(row);
    WriteLogEntry(LOG_CONVERTING, path, 0);
    int added = add ? add(path) : 0;
    if (added == 0) {
      bookRows.push_back(row);
      continue;
    }
    // Started first, so its mark replaces "Not Converted".
    NotifyRowStarted(row);
    LogResult(added);
  }
  if (bookRows.empty()) {
    Release(release);
    return;
  }
  wxString dir = host.GetOutputDir(rows[0]);
  wxString name = host.GetMergedName();
  if (name.empty()) {
    Release(release);
    return;
  }
  wxString out = OutputPath(dir, name);
  if (ConfirmOverwrite(out)) {
    Release(release);
    return;
  }
  // The book's reports name its last row, never one left out of it (a Word
  // book's progress may have moved the current row).
  theCurrentRow = bookRows.back();
  theBookRowsReached = 0;
  theBookRowFailures.clear();
  rc = finish(bookRows, wxString(), out, wxString());
  if (theAbortRequested) {
    Release(release);
    return;
  }
  theCurrentRow = bookRows.back();
  if (rc == 0 && !Stopping()) {
    // A row whose file the written book left out fails alone, with its code.
    for (int row : bookRows) {
      auto failed = theBookRowFailures.find(row);
      if (failed == theBookRowFailures.end()) {
        WriteLogEntry(LOG_FINISHED, wxString(), 0);
        continue;
      }
      theCurrentRow = row;
      LogResult(failed->second);
    }
    theCurrentRow = bookRows.back();
    if (markRows) {
      for (int row : bookRows) {
        if (theBookRowFailures.count(row)) continue;
        NotifyRowStarted(row);
        theCurrentRow = row;
        ReportProgress(1, 1);
      }
    }
    Release(release);
    return;
  }
  // No book was written: every row the service had reached ends with the
  // run's mark and a log line that says the same (none keeps a percentage
  // of the book); the last of them, or the book's last row when the service
  // told of none, carries the book's result. Rows it never reached keep
  // theirs.
  const size_t reached = std::min(theBookRowsReached, bookRows.size());
  const int last = reached > 0 ? bookRows[reached - 1] : bookRows.back();
  for (size_t i = 0; i + 1 < reached; ++i) EndUnwrittenBookRow(bookRows[i], rc, false);
  EndUnwrittenBookRow(last, rc, true);
  Release(release);
}
