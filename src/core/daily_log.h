// The daily log: one plain-text file per day in the work folder's "Log"
// folder, a separator line per run and one line per event of the run.
#ifndef CORE_DAILY_LOG_H
#define CORE_DAILY_LOG_H

#include <mutex>
#include <string>

#include <wx/string.h>

class DailyLog {
 public:
  DailyLog() = delete;  // static members only
  // The one lock of the program: held from opening the log file to closing
  // it, so lines of the worker and the GUI thread never interleave.
  static std::mutex& Lock();
  // Appends bytes to the file (created when missing); false when it cannot.
  static bool Append(const wxString& path, const std::string& bytes);
};

// Today's file, work folder + "/Log/" + yyyymmdd + ".log"; creates "Log".
wxString GetLogFilePath();
// The Log folder is found again at the next line (the documents folder moved).
void ForgetLogFolder();
// An empty text writes the separator line; any other text is written after
// "# " and the time, and carries its own line end.
void WriteLog(const wxString& text);
// "label [text] [code]" as one line.
// The label and text with their control characters but the tab (a line feed
// in a file name) and the Unicode line separators written as escapes: "\n",
// "\r", "\xNN", "\u2028".
wxString EscapeLogText(const wxString& text);
void WriteLogEntry(const wxString& label, const wxString& text, int code);

#endif
