/*
 * POSIX file helpers behind a class with static members only. Each converts the wxString path to
 * narrow text with ToServiceText and fails on an empty result. The readers stat a path before
 * opening it, so only regular files are opened, then recheck through fstat on the open descriptor.
 * ReplaceFile writes a whole new file in a staging folder beside the target and commits it by
 * name.
 */
#include "core/file_util.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "common/files.h"
#include "common/paths.h"
#include "common/staged_output.h"
#include "core/service_text.h"

// Negative, zero or positive as *a is below, equal to or above *b: 3 and 5 give -2.
int FileUtil::CompareInts(int* a, int* b) { return *a - *b; }

bool FileUtil::FileOrDirExists(const wxString& path) {
  struct stat st;
  std::string narrow = ToServiceText(path);
  return !narrow.empty() && stat(narrow.c_str(), &st) == 0;
}

int64_t FileUtil::GetFileLength(const wxString& path) {
  std::string narrow = ToServiceText(path);
  struct stat st;
  // Opening a FIFO waits for its writer and a device may act on the open, so
  // only a regular file is opened; O_NONBLOCK covers one swapped in since.
  if (narrow.empty() || stat(narrow.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  int fd = open(narrow.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  int64_t length = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : -1;
  close(fd);
  return length;
}

bool FileUtil::IsNonRegularFile(const wxString& path) {
  std::string narrow = ToServiceText(path);
  struct stat st;
  return !narrow.empty() && stat(narrow.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

bool FileUtil::ReadSmallFile(const wxString& path, int64_t limit, std::string* bytes) {
  std::string narrow = ToServiceText(path);
  struct stat st;
  // A file larger than limit is refused before it is opened. On this path *bytes is left as it
  // was; it is cleared only once the file is open.
  if (narrow.empty() || stat(narrow.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > limit) return false;
  int fd = open(narrow.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  bytes->clear();
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  char block[16384];
  while (ok) {
    ssize_t got = read(fd, block, sizeof block);
    // A read cut short by a signal is retried. A return of 0 is end of file and the only success;
    // any other error fails.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    bytes->append(block, static_cast<size_t>(got));
    // It may have grown since the stat.
    ok = static_cast<int64_t>(bytes->size()) <= limit;
  }
  close(fd);
  return ok;
}

bool FileUtil::ReplaceFile(const wxString& path, const std::string& bytes) {
  std::string target = ToServiceText(path);
  if (target.empty()) return false;
  struct stat st;
  char resolved[PATH_MAX];
  // A symbolic link is replaced by its target path, so the link stays and the file it points to
  // gets the new content. If realpath fails, the link's own path is kept.
  if (lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && realpath(target.c_str(), resolved)) target = resolved;
  const bool exists = stat(target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return false;
  // Written whole in a staging folder of ours beside it, then moved over it.
  common::StagedOutput staged;
  const std::string name = common::NameOf(target);
  if (!staged.Begin(common::FolderOrCurrent(target))) return false;
  int fd = openat(staged.stagingFd(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  // Permission bits of an existing regular file carry over; a new file gets 0666 less the umask.
  if (exists && S_ISREG(st.st_mode)) fchmod(fd, st.st_mode & 07777);
  bool ok = common::WriteAll(fd, bytes.data(), bytes.size()) && fsync(fd) == 0;
  // Close is checked even after a failed write, and its failure fails the replace too. Commit runs
  // only when the data is fully written and synced.
  ok = close(fd) == 0 && ok;
  return ok && staged.Commit({name});
}

void FileUtil::MakeDir(const wxString& path) {
  std::string narrow = ToServiceText(path);
  if (!narrow.empty()) mkdir(narrow.c_str(), 0777);
}

void FileUtil::FindFiles(const wxString& folder, wxArrayString& out, const wxString& wildcard) {
  int dot = wildcard.Find('.', true);
  // "*.pdf" yields "pdf"; a wildcard without a dot is compared whole.
  wxString want = dot == wxNOT_FOUND ? wildcard : wildcard.Mid(static_cast<size_t>(dot) + 1);
  std::string narrow = ToServiceText(folder);
  DIR* dir = narrow.empty() ? nullptr : opendir(narrow.c_str());
  if (!dir) return;
  int dirFd = dirfd(dir);
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;  // hidden files, "." and ".."
    struct stat st;
    // fstatat with flags 0 follows links, so a link to a regular file is listed and a link to a
    // folder is not.
    if (fstatat(dirFd, entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    // A name that is not UTF-8 is kept, so that adding it refuses it by name.
    wxString name = FromFileNameBytes(entry->d_name);
    int nameDot = name.Find('.', true);
    wxString ext = nameDot == wxNOT_FOUND ? name : name.Mid(static_cast<size_t>(nameDot) + 1);
    if (ext.Lower() == want) out.Add(folder + "/" + name);
  }
  closedir(dir);
}
