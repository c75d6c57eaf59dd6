#include "core/daily_log.h"

#include <cstdio>
#include <ctime>

#include "core/app_util.h"
#include "core/file_util.h"
#include "core/service_text.h"

namespace {

// Local time in a strftime format; localtime_r because the worker logs too.
std::string LocalTime(const char* format) {
  std::time_t now = std::time(nullptr);
  std::tm local;
  char text[32] = "";
  if (localtime_r(&now, &local)) std::strftime(text, sizeof text, format, &local);
  return text;
}

}  // namespace

std::mutex& DailyLog::Lock() {
  static std::mutex lock;
  return lock;
}

bool DailyLog::Append(const wxString& path, const std::string& bytes) {
  std::string narrow = ToServiceText(path);
  if (narrow.empty()) return false;
  std::FILE* file = std::fopen(narrow.c_str(), "ab");
  if (!file) return false;
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

namespace {

// The Log folder of the day: finding the documents folder reads the user's
// settings and makes folders, too slow for every line under the lock. It is
// found again when the date changes or the folder has gone. Callers hold
// DailyLog::Lock().
std::string theLogDay;
wxString theLogDir;

wxString LogFilePathLocked() {
  std::string& day = theLogDay;
  wxString& dir = theLogDir;
  const std::string today = LocalTime("%Y%m%d");
  if (today != day || dir.empty() || !FileUtil::FileOrDirExists(dir)) {
    dir = GetWorkDir() + "/Log";
    if (!FileUtil::FileOrDirExists(dir)) FileUtil::MakeDir(dir);
    day = today;
  }
  return dir + "/" + wxString::FromAscii(today.c_str()) + ".log";
}

}  // namespace

wxString GetLogFilePath() {
  std::lock_guard<std::mutex> hold(DailyLog::Lock());
  return LogFilePathLocked();
}

void ForgetLogFolder() {
  std::lock_guard<std::mutex> hold(DailyLog::Lock());
  theLogDay.clear();
  theLogDir.clear();
}

void WriteLog(const wxString& text) {
  std::string line = "# ";
  if (text.empty()) line += std::string(45, '.') + "\n";
  else line += LocalTime("%H:%M:%S") + " " + ToServiceText(text);
  std::lock_guard<std::mutex> hold(DailyLog::Lock());
  DailyLog::Append(LogFilePathLocked(), line);
}

wxString EscapeLogText(const wxString& text) {
  wxString out;
  out.reserve(text.length());
  for (wxUniChar c : text) {
    const wxUint32 value = c.GetValue();
    // A line end or another control character in a name would split or
    // garble the entry's line: written as an escape instead (a tab stays).
    if (value == '\n') out += "\\n";
    else if (value == '\r') out += "\\r";
    else if ((value < 0x20 && value != '\t') || value == 0x7f || (value >= 0x80 && value < 0xa0) || value == 0x2028 || value == 0x2029)
      out += wxString::Format(value > 0xff ? "\\u%04x" : "\\x%02x", static_cast<unsigned>(value));
    else out += c;
  }
  return out;
}

void WriteLogEntry(const wxString& label, const wxString& text, int code) {
  WriteLog(EscapeLogText(label) + " [" + EscapeLogText(text) + "] [" + wxString::Format("%d", code) + "]\n");
}
