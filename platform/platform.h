// Our counterparts of the Windows calls the program and the services use:
// the documents folder, opening a folder, starting a process and waiting for
// it, the Word test and the legacy code page. Plain C++ on POSIX, no toolkit.
#ifndef PLATFORM_PLATFORM_H
#define PLATFORM_PLATFORM_H

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace os {

// The user's documents folder: XDG_DOCUMENTS_DIR from the XDG user-dirs file,
// else the home folder. Never ends with "/" (except the root).
std::string DocumentsDir();

// The real path of the running executable (/proc/self/exe), "" when unknown.
std::string ExecutablePath();

// Shows a folder in the desktop's file manager, without waiting; false when
// the desktop has no opener (xdg-open on PATH) or it could not be started.
// Tests replace the opener to see what would be opened.
using FolderOpener = std::function<bool(const std::string& path)>;
bool OpenFolder(const std::string& path);
FolderOpener SetFolderOpener(FolderOpener opener);
// Opens a web address in the default browser, the same way.
bool OpenUrl(const std::string& url);

struct ProcessOptions {
  int timeoutMs = -1;              // -1 waits for ever
  std::string workDir;             // "" keeps the current folder
  std::string outputFile;          // stdout and stderr go here; "" discards them
  std::vector<std::string> env;    // extra NAME=value entries
  // The child gets SIGTERM when the thread that started it ends (the whole
  // program killed included), so it never outlives its caller.
  bool endWithParent = false;
  // The child's file mode creation mask (-1: ours), so what it makes (a
  // socket, a profile) is as private as the caller needs.
  int umask = -1;
};

struct ProcessResult {
  bool started = false;
  bool timedOut = false;
  bool stopped = false;            // ended because the caller asked it to
  int exitCode = -1;               // -1 when killed or not started
};

// Starts argv[0] (searched on PATH when it holds no "/") with the argument
// vector as given, no shell, standard input closed, in a process group of its
// own, and waits for it; on time-out the whole group is killed.
ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});

// Starts a program the same way as RunProcess and returns its process id
// (-1 when it could not start); WaitProcess waits for it, killing its group on
// time-out.
int StartProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});
ProcessResult WaitProcess(int pid, int timeoutMs);

// Waits for a started process while polling stop (every few milliseconds);
// once stop answers true its group gets SIGTERM, and SIGKILL when it is
// still there graceMs later. Whatever the group holds when its leader has
// ended is killed too.
ProcessResult WaitProcessUnlessStopped(int pid, const std::function<bool()>& stop,
                                       int graceMs = 2000);

// Starts a program and does not wait (the child is reaped in the background).
bool StartDetached(const std::vector<std::string>& argv);

// Finds a program on PATH, "" when not there.
std::string FindProgram(const std::string& name);

// The office suite's headless converter (LibreOffice's soffice), "" when it is
// not installed. Stands in for the test for Word.
std::string FindOfficeConverter();
bool IsOfficeConverterInstalled();

// Legacy 8-bit text (windows-1252) to UTF-8, byte by byte.
std::string Windows1252ToUtf8(const char* bytes, size_t size);
inline std::string Windows1252ToUtf8(const std::string& bytes) {
  return Windows1252ToUtf8(bytes.data(), bytes.size());
}

// The process's character type is UTF-8 (falls back to C.UTF-8 when the
// environment's locale is C/POSIX or not UTF-8). Returns true when it is.
bool EnsureUtf8Locale();

}  // namespace os

#endif
