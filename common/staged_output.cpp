#include "common/staged_output.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace common {

namespace {

const char kPrefix[] = ".cvtmp-";
const size_t kPrefixLength = sizeof kPrefix - 1;
// prefix, 8 hex, "-", 8 hex, "-", 8 hex
const size_t kNameLength = kPrefixLength + 8 + 1 + 8 + 1 + 8;

bool Fault(const std::string& which, const std::string& folder) {
  const char* fault = std::getenv("CONVERTER_STAGING_FAULT");
  return fault && fault == which + ":" + folder;
}

// A process's start time in clock ticks after boot (the 22nd field of its
// stat record), cut to 32 bits; false when the process does not exist.
bool StartOf(long pid, uint32_t* start) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[1024];
  ssize_t got = read(fd, text, sizeof text - 1);
  close(fd);
  if (got <= 0) return false;
  text[got] = 0;
  // The command name may hold anything; the fields start after its last ")".
  const char* p = std::strrchr(text, ')');
  if (!p) return false;
  // The state is field 3; the start time field 22.
  for (int field = 2; field < 22 && p; ++field) p = std::strchr(p + 1, ' ');
  if (!p) return false;
  *start = static_cast<uint32_t>(std::strtoull(p + 1, nullptr, 10));
  return true;
}

uint32_t OwnStart() {
  static const uint32_t start = [] {
    uint32_t value = 0;
    StartOf(static_cast<long>(getpid()), &value);
    return value;
  }();
  return start;
}

bool Hex(const char* text, size_t n, uint32_t* value) {
  uint32_t v = 0;
  for (size_t i = 0; i < n; ++i) {
    char c = text[i];
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (d < 0) return false;
    v = v << 4 | static_cast<uint32_t>(d);
  }
  *value = v;
  return true;
}

bool Parse(const char* name, uint32_t* pid, uint32_t* start) {
  uint32_t counter;
  return std::strlen(name) == kNameLength && std::strncmp(name, kPrefix, kPrefixLength) == 0 &&
         Hex(name + kPrefixLength, 8, pid) && name[kPrefixLength + 8] == '-' &&
         Hex(name + kPrefixLength + 9, 8, start) && name[kPrefixLength + 17] == '-' &&
         Hex(name + kPrefixLength + 18, 8, &counter);
}

// Whether the maker of a staging folder still runs: the same process id
// with the same start time (a process id is used again after its process
// ended). Without /proc the process id alone decides.
bool MakerLives(uint32_t pid, uint32_t start) {
  if (pid == static_cast<uint32_t>(getpid())) return true;
  uint32_t now = 0;
  if (StartOf(static_cast<long>(pid), &now)) return now == start;
  if (access("/proc/self/stat", F_OK) == 0) return false;
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

void Sweep(int folderFd) {
  int fd = openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    return;
  }
  std::vector<std::string> stale;
  while (dirent* entry = readdir(dir)) {
    uint32_t pid, start;
    if (Parse(entry->d_name, &pid, &start) && !MakerLives(pid, start)) stale.push_back(entry->d_name);
  }
  closedir(dir);
  for (const std::string& name : stale) RemoveTreeAt(folderFd, name.c_str());
}

// Makes a new staging folder in the folder; its name, or empty (errno set).
std::string MakeStagingFolder(int folderFd) {
  static std::atomic<uint32_t> counter{0};
  for (int attempt = 0; attempt < 1000; ++attempt) {
    char name[64];
    std::snprintf(name, sizeof name, "%s%08x-%08x-%08x", kPrefix, static_cast<unsigned>(getpid()),
                  static_cast<unsigned>(OwnStart()), static_cast<unsigned>(counter++));
    if (mkdirat(folderFd, name, 0777) == 0) return name;
    if (errno != EEXIST) break;
  }
  return "";
}

bool Exists(int folderFd, const std::string& name, bool* isFolder = nullptr) {
  struct stat st;
  if (fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (isFolder) *isFolder = S_ISDIR(st.st_mode);
  return true;
}

int RenameAt2(int fromFd, const char* from, int toFd, const char* to, unsigned flags) {
  return renameat2(fromFd, from, toFd, to, flags);
}

}  // namespace

bool IsTemporaryName(const std::string& name) {
  uint32_t pid, start;
  return Parse(name.c_str(), &pid, &start);
}

bool RemoveTreeAt(int folderFd, const char* name) {
  if (unlinkat(folderFd, name, 0) == 0 || errno == ENOENT) return true;
  if (errno != EISDIR && errno != EPERM) return false;
  int fd = openat(folderFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    return false;
  }
  bool ok = true;
  while (dirent* entry = readdir(dir)) {
    if (!std::strcmp(entry->d_name, ".") || !std::strcmp(entry->d_name, "..")) continue;
    ok = RemoveTreeAt(dirfd(dir), entry->d_name) && ok;
  }
  closedir(dir);
  return unlinkat(folderFd, name, AT_REMOVEDIR) == 0 && ok;
}

bool RemoveTree(const std::string& path) { return RemoveTreeAt(AT_FDCWD, path.c_str()); }

void RemoveDeadTemporaryFolders(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  Sweep(fd);
  close(fd);
}

std::string MakeTemporaryFolder(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return "";
  Sweep(fd);
  std::string name = MakeStagingFolder(fd);
  close(fd);
  if (name.empty()) return "";
  return folder + (!folder.empty() && folder.back() == '/' ? "" : "/") + name;
}

StagedOutput::~StagedOutput() { Discard(); }

void StagedOutput::Close() {
  if (stagingFd_ >= 0) close(stagingFd_);
  if (folderFd_ >= 0) close(folderFd_);
  stagingFd_ = folderFd_ = -1;
  name_.clear();
  via_.clear();
  whole_.clear();
}

bool StagedOutput::Begin(const std::string& folder) {
  Discard();
  folderFd_ = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd_ < 0) return false;
  Sweep(folderFd_);
  name_ = MakeStagingFolder(folderFd_);
  if (!name_.empty()) stagingFd_ = openat(folderFd_, name_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (stagingFd_ < 0) {
    int cause = errno;
    if (!name_.empty()) unlinkat(folderFd_, name_.c_str(), AT_REMOVEDIR);
    Close();
    errno = cause;
    return false;
  }
  // Through the open folder, the writers' paths stay short however deep
  // the output folder lies; without /proc, the whole path.
  whole_ = (folder.empty() ? std::string() : folder + (folder.back() == '/' ? "" : "/")) + name_ + "/";
  std::string viaFd = "/proc/self/fd/" + std::to_string(stagingFd_);
  struct stat st;
  via_ = stat(viaFd.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? viaFd + "/" : whole_;
  folder_ = folder;
  if (Fault("remove-folder", folder_)) RemoveTree(folder_);
  return true;
}

std::string StagedOutput::PathInThisProcess(const std::string& name) const { return via_ + name; }
std::string StagedOutput::PathForChildProcess(const std::string& name) const { return whole_ + name; }

bool StagedOutput::Commit(const std::vector<std::string>& staged, const std::vector<std::string>& remove) {
  if (stagingFd_ < 0) {
    errno = EBADF;
    return false;
  }
  // A staged entry that vanished is no new output: the old one stays.
  for (const std::string& name : staged) {
    if (!Exists(stagingFd_, name)) {
      Discard();
      errno = ENOENT;
      return false;
    }
  }
  std::vector<std::string> names = staged;
  for (const std::string& name : remove)
    if (!Exists(stagingFd_, name)) names.push_back(name);
  if (Fault("kill-before-commit", folder_)) kill(getpid(), SIGKILL);
  // What was done for each name, to undo it.
  enum Move { kPlaced, kExchanged, kOldIn, kNothing };
  std::vector<Move> done;
  int aside = -1;  // a second staging folder, where exchange is not supported
  std::string asideName;
  bool ok = true;
  for (const std::string& name : names) {
    const char* n = name.c_str();
    bool stagedFolder = false, standingFolder = false, standingLink = false;
    bool staged = Exists(stagingFd_, name, &stagedFolder), standing = Exists(folderFd_, name, &standingFolder);
    if (standing) {
      struct stat st;
      standingLink = fstatat(folderFd_, n, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
    }
    Move move = kNothing;
    // As a rename: a file does not replace a folder, nor a folder a file.
    if (staged && standing && !standingLink && stagedFolder != standingFolder) {
      errno = standingFolder ? EISDIR : ENOTDIR;
      ok = false;
      break;
    }
    if (staged && !standing) {
      if (RenameAt2(stagingFd_, n, folderFd_, n, RENAME_NOREPLACE) == 0 ||
          (errno == EINVAL && !Exists(folderFd_, name) && renameat(stagingFd_, n, folderFd_, n) == 0))
        move = kPlaced;
      else
        ok = false;
    } else if (staged) {
      if (RenameAt2(stagingFd_, n, folderFd_, n, RENAME_EXCHANGE) == 0) {
        move = kExchanged;
      } else if (errno == EINVAL) {
        // No exchange on this file system: the old entry goes aside first.
        if (aside < 0) {
          asideName = MakeStagingFolder(folderFd_);
          if (!asideName.empty()) aside = openat(folderFd_, asideName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        }
        if (aside >= 0 && renameat(folderFd_, n, aside, n) == 0) {
          if (renameat(stagingFd_, n, folderFd_, n) == 0) {
            // The staging folder takes the old entry, as after an exchange.
            renameat(aside, n, stagingFd_, n);
            move = kExchanged;
          } else {
            renameat(aside, n, folderFd_, n);
            ok = false;
          }
        } else {
          ok = false;
        }
      } else {
        ok = false;
      }
    } else if (standing) {
      // Nothing new of this name: what stood there is the old output's.
      if (renameat(folderFd_, n, stagingFd_, n) == 0) move = kOldIn;
      else ok = false;
    }
    if (!ok) break;
    done.push_back(move);
  }
  int cause = errno;
  if (!ok) {
    for (size_t i = done.size(); i-- > 0;) {
      const char* n = names[i].c_str();
      switch (done[i]) {
        case kPlaced: renameat(folderFd_, n, stagingFd_, n); break;
        case kExchanged:
          if (RenameAt2(stagingFd_, n, folderFd_, n, RENAME_EXCHANGE) != 0 && aside >= 0 &&
              renameat(folderFd_, n, aside, n) == 0 && renameat(stagingFd_, n, folderFd_, n) == 0)
            renameat(aside, n, stagingFd_, n);
          break;
        case kOldIn: renameat(stagingFd_, n, folderFd_, n); break;
        case kNothing: break;
      }
    }
  }
  if (aside >= 0) {
    close(aside);
    RemoveTreeAt(folderFd_, asideName.c_str());
  }
  // The staging folder now holds the old entries (or, after a failure, the
  // new ones): either way it goes.
  Discard();
  errno = cause;
  return ok;
}

void StagedOutput::Discard() {
  if (stagingFd_ >= 0 && folderFd_ >= 0) RemoveTreeAt(folderFd_, name_.c_str());
  Close();
}

}  // namespace common
