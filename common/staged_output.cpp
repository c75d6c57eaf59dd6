#include "common/staged_output.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>

#include "common/files.h"

namespace common {

namespace {

const char kPrefix[] = ".cvtmp-";
const size_t kPrefixLength = sizeof kPrefix - 1;
// prefix, 8 hex, "-", 8 hex, "-", 8 hex
const size_t kNameLength = kPrefixLength + 8 + 1 + 8 + 1 + 8;

// In a staging folder, during a commit: the journal (and the name it is
// written under first), and the folder the old entries are moved into.
const char kJournal[] = ".cvjournal";
const char kJournalNew[] = ".cvjournal-new";
const char kOld[] = ".cvold";
const char kJournalMark[] = "cvjournal 1\n";
const size_t kMaxJournal = 1 << 20;

// How old a folder without a maker's lock that this machine can trust must
// be before it is taken as left behind.
const time_t kUnlockedAge = 24 * 60 * 60;

bool IsHex(const char* text, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (!((text[i] >= '0' && text[i] <= '9') || (text[i] >= 'a' && text[i] <= 'f'))) return false;
  return true;
}

bool Parse(const char* name) {
  return std::strlen(name) == kNameLength && std::strncmp(name, kPrefix, kPrefixLength) == 0 &&
         IsHex(name + kPrefixLength, 8) && name[kPrefixLength + 8] == '-' && IsHex(name + kPrefixLength + 9, 8) &&
         name[kPrefixLength + 17] == '-' && IsHex(name + kPrefixLength + 18, 8);
}

// Whether locks taken on this file system are seen by every process that
// may use it: not on network file systems, nor on FUSE, which may be one.
bool LocksReachEveryUser(int fd) {
  struct statfs fs;
  if (fstatfs(fd, &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x6969UL:      // NFS
    case 0x517BUL:      // SMB
    case 0xFF534D42UL:  // CIFS
    case 0xFE534D42UL:  // SMB2
    case 0x65735546UL:  // FUSE
    case 0x01021997UL:  // 9P
    case 0x00C36400UL:  // Ceph
    case 0x6B414653UL:  // AFS
    case 0x5346414FUL:  // OpenAFS
    case 0x73757245UL:  // Coda
    case 0x7461636FUL:  // OCFS2
    case 0x01161970UL:  // GFS2
    case 0x0BD00BD0UL:  // Lustre
    case 0x20030528UL:  // OrangeFS
      return false;
    default:
      return true;
  }
}

bool TakeLock(int fd) {
  while (flock(fd, LOCK_EX | LOCK_NB) != 0)
    if (errno != EINTR) return false;
  return true;
}

bool Exists(int folderFd, const std::string& name, struct stat* st = nullptr) {
  struct stat own;
  return fstatat(folderFd, name.c_str(), st ? st : &own, AT_SYMLINK_NOFOLLOW) == 0;
}

bool SameEntry(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

std::string NewName() {
  static std::atomic<uint32_t> counter{0};
  uint32_t parts[3];
  if (getrandom(parts, sizeof parts, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof parts)) {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    parts[0] = static_cast<uint32_t>(getpid());
    parts[1] = static_cast<uint32_t>(now.tv_nsec);
    parts[2] = counter++;
  }
  char name[64];
  std::snprintf(name, sizeof name, "%s%08x-%08x-%08x", kPrefix, static_cast<unsigned>(parts[0]),
                static_cast<unsigned>(parts[1]), static_cast<unsigned>(parts[2]));
  return name;
}

// Makes a new folder of ours in the folder and takes its lock; the folder,
// open (its name in `name`), or -1 (errno set). A sweeper may take the lock
// of a folder just made before its maker does, and remove it: the maker
// then makes another.
int MakeLockedFolder(int folderFd, std::string* name) {
  for (int attempt = 0; attempt < 1000; ++attempt) {
    *name = NewName();
    if (mkdirat(folderFd, name->c_str(), 0777) != 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    int fd = openat(folderFd, name->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT) continue;
      return -1;
    }
    struct stat own, standing;
    bool locked = TakeLock(fd) || !LocksReachEveryUser(fd);
    if (locked && fstat(fd, &own) == 0 && Exists(folderFd, *name, &standing) && SameEntry(own, standing))
      return fd;
    close(fd);
  }
  errno = EEXIST;
  return -1;
}

bool WriteJournal(int stagingFd, const std::vector<std::string>& places, const std::vector<std::string>& removes) {
  std::string text = kJournalMark;
  for (const std::string& name : places) text += "P" + name + '\0';
  for (const std::string& name : removes) text += "R" + name + '\0';
  int fd = openat(stagingFd, kJournalNew, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, text.data(), text.size()) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  return ok && renameat(stagingFd, kJournalNew, stagingFd, kJournal) == 0;
}

enum class Journal { kNone, kRead, kUnreadable };

Journal ReadJournal(int stagingFd, std::vector<std::string>* places, std::vector<std::string>* removes) {
  int fd = openat(stagingFd, kJournal, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? Journal::kNone : Journal::kUnreadable;
  std::string text;
  char block[65536];
  ssize_t got;
  while (text.size() <= kMaxJournal && ((got = read(fd, block, sizeof block)) > 0 || (got < 0 && errno == EINTR)))
    if (got > 0) text.append(block, static_cast<size_t>(got));
  close(fd);
  const size_t mark = sizeof kJournalMark - 1;
  if (text.size() > kMaxJournal || text.compare(0, mark, kJournalMark) != 0) return Journal::kUnreadable;
  for (size_t at = mark; at < text.size();) {
    size_t end = text.find('\0', at);
    if (end == std::string::npos || end == at + 1 || (text[at] != 'P' && text[at] != 'R'))
      return Journal::kUnreadable;
    (text[at] == 'P' ? places : removes)->push_back(text.substr(at + 1, end - at - 1));
    at = end + 1;
  }
  return Journal::kRead;
}

// Moves `from` of one folder to `to` of another; true also when nothing
// stands at `from` (already moved).
bool MoveIfThere(int fromFd, const std::string& from, int toFd, const std::string& to) {
  if (renameat(fromFd, from.c_str(), toFd, to.c_str()) == 0) return true;
  return errno == ENOENT && !Exists(fromFd, from);
}

// Takes a journaled commit in the staging folder to its end: forward when
// every new entry is in place (then only removals may be left), else back,
// so that every name holds what it held before. True when the staging folder
// no longer holds anything of the output folder's.
bool FinishOrUndo(int folderFd, int stagingFd, const std::vector<std::string>& places,
                  const std::vector<std::string>& removes) {
  int oldFd = openat(stagingFd, kOld, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  bool placed = true;
  for (const std::string& name : places) placed = placed && !Exists(stagingFd, name);
  bool ok = true;
  if (placed) {
    if (oldFd < 0 && !removes.empty()) {
      if (mkdirat(stagingFd, kOld, 0700) != 0 && errno != EEXIST) ok = false;
      oldFd = openat(stagingFd, kOld, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    for (const std::string& name : removes) ok = oldFd >= 0 && MoveIfThere(folderFd, name, oldFd, name) && ok;
  } else {
    for (size_t i = places.size(); i-- > 0;) {
      const std::string& name = places[i];
      if (!Exists(stagingFd, name)) ok = MoveIfThere(folderFd, name, stagingFd, name) && ok;
      if (oldFd >= 0) ok = MoveIfThere(oldFd, name, folderFd, name) && ok;
    }
    for (const std::string& name : removes)
      if (oldFd >= 0) ok = MoveIfThere(oldFd, name, folderFd, name) && ok;
  }
  if (oldFd >= 0) close(oldFd);
  // Without the journal the folder is only ours: it may then go.
  return ok && (unlinkat(stagingFd, kJournal, 0) == 0 || errno == ENOENT);
}

// Removes the folders of ours in the folder that have no maker, each once
// its interrupted commit is finished or undone.
void Sweep(int folderFd) {
  int fd = openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    return;
  }
  std::vector<std::string> ours;
  while (dirent* entry = readdir(dir))
    if (Parse(entry->d_name)) ours.push_back(entry->d_name);
  closedir(dir);
  for (const std::string& name : ours) {
    int staging = openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (staging < 0) continue;
    bool trusted = LocksReachEveryUser(staging);
    bool free = TakeLock(staging);
    struct stat st;
    if (!free && (trusted || errno == EWOULDBLOCK)) {
      close(staging);
      continue;
    }
    if (!trusted && (fstat(staging, &st) != 0 || time(nullptr) - st.st_mtime < kUnlockedAge)) {
      close(staging);
      continue;
    }
    std::vector<std::string> places, removes;
    Journal journal = ReadJournal(staging, &places, &removes);
    bool done = journal == Journal::kNone ||
                (journal == Journal::kRead && FinishOrUndo(folderFd, staging, places, removes));
    if (done) RemoveTreeAt(folderFd, name.c_str());
    close(staging);
  }
}

bool IsReserved(const std::string& name) { return name == kJournal || name == kJournalNew || name == kOld; }

}  // namespace

bool IsTemporaryName(const std::string& name) { return Parse(name.c_str()); }

namespace {

// The temporary folders MakeTemporaryFolder made, by path, each open with
// its lock held until RemoveTree removes it.
std::mutex theHeldLock;
std::map<std::string, TemporaryFolder>& Held() {
  static auto* held = new std::map<std::string, TemporaryFolder>;
  return *held;
}

}  // namespace

std::string MakeTemporaryFolder(const std::string& folder) {
  TemporaryFolder made;
  if (!made.Make(folder)) return "";
  std::string path = made.path();
  std::lock_guard<std::mutex> hold(theHeldLock);
  Held()[path] = std::move(made);
  return path;
}

bool RemoveTree(const std::string& path) {
  {
    std::lock_guard<std::mutex> hold(theHeldLock);
    auto held = Held().find(path);
    if (held != Held().end()) {
      bool removed = held->second.Remove();
      Held().erase(held);
      return removed;
    }
  }
  return RemoveTreeAt(AT_FDCWD, path.c_str());
}

void RemoveDeadTemporaryFolders(const std::string& folder) {
  int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  Sweep(fd);
  close(fd);
}

TemporaryFolder::~TemporaryFolder() { Remove(); }

TemporaryFolder::TemporaryFolder(TemporaryFolder&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) {
  other.fd_ = -1;
  other.path_.clear();
}

TemporaryFolder& TemporaryFolder::operator=(TemporaryFolder&& other) noexcept {
  if (this != &other) {
    Remove();
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    other.fd_ = -1;
    other.path_.clear();
  }
  return *this;
}

bool TemporaryFolder::Make(const std::string& folder) {
  Remove();
  int folderFd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) return false;
  Sweep(folderFd);
  std::string name;
  fd_ = MakeLockedFolder(folderFd, &name);
  int cause = errno;
  close(folderFd);
  if (fd_ < 0) {
    errno = cause;
    return false;
  }
  path_ = folder + (!folder.empty() && folder.back() == '/' ? "" : "/") + name;
  return true;
}

bool TemporaryFolder::Remove() {
  if (fd_ < 0) return true;
  // Removed while its lock is held, so no sweeper takes it half removed.
  bool ok = RemoveTreeAt(AT_FDCWD, path_.c_str());
  close(fd_);
  fd_ = -1;
  path_.clear();
  return ok;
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
  stagingFd_ = MakeLockedFolder(folderFd_, &name_);
  if (stagingFd_ < 0) {
    int cause = errno;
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
  return true;
}

bool StagedOutput::InPlace() const {
  if (stagingFd_ < 0) return false;
  struct stat held, named, staging, inFolder;
  if (fstat(folderFd_, &held) != 0) return false;
  // A path too long to look up is taken as it stands.
  if (stat(folder_.empty() ? "." : folder_.c_str(), &named) != 0 ? errno != ENAMETOOLONG : !SameEntry(held, named))
    return false;
  return fstat(stagingFd_, &staging) == 0 && Exists(folderFd_, name_, &inFolder) && SameEntry(staging, inFolder);
}

std::string StagedOutput::PathInThisProcess(const std::string& name) const { return via_ + name; }
std::string StagedOutput::PathForChildProcess(const std::string& name) const { return whole_ + name; }

bool StagedOutput::Commit(const std::vector<std::string>& staged, const std::vector<std::string>& remove) {
  if (stagingFd_ < 0) {
    errno = EBADF;
    return false;
  }
  auto fail = [this](int cause) {
    Discard();
    errno = cause;
    return false;
  };
  // Checks before anything moves: every name staged (one that vanished is
  // no new output, and the old one stays), and, as with a rename, no file
  // over a folder nor a folder over a file (a link there is replaced).
  // The output goes to the folder the user chose or nowhere: never to the
  // name that folder was moved or renamed to meanwhile.
  if (!InPlace()) return fail(ENOENT);
  std::vector<std::string> removes;
  bool folders = false;
  struct stat was;
  for (const std::string& name : staged) {
    struct stat st;
    if (name.empty() || IsReserved(name)) return fail(EINVAL);
    if (!Exists(stagingFd_, name, &st)) return fail(ENOENT);
    folders = folders || S_ISDIR(st.st_mode);
    if (Exists(folderFd_, name, &was) && !S_ISLNK(was.st_mode)) {
      if (S_ISDIR(st.st_mode) != S_ISDIR(was.st_mode)) return fail(S_ISDIR(was.st_mode) ? EISDIR : ENOTDIR);
      // The new output keeps the mode of the one it replaces.
      fchmodat(stagingFd_, name.c_str(), was.st_mode & 07777, 0);
    }
  }
  for (const std::string& name : remove) {
    if (IsReserved(name)) return fail(EINVAL);
    bool listed = false;
    for (const std::string& other : staged) listed = listed || other == name;
    if (!listed && Exists(folderFd_, name)) removes.push_back(name);
  }

  // One entry in one step: a file by a rename over what stands there, a
  // folder by an exchange, or by a rename where nothing stands.
  if (staged.size() == 1 && removes.empty()) {
    const char* n = staged[0].c_str();
    bool standing = Exists(folderFd_, staged[0]);
    if (!folders || !standing) {
      if (renameat(stagingFd_, n, folderFd_, n) != 0) return fail(errno);
      Discard();
      return true;
    }
    if (renameat2(stagingFd_, n, folderFd_, n, RENAME_EXCHANGE) == 0) {
      Discard();
      return true;
    }
    if (errno != EINVAL) return fail(errno);
    // No exchange on this file system: as a group of one.
  }

  // A group: the journal first, then each old entry aside into the staging
  // folder and the new one in its place, then the removals.
  if (!WriteJournal(stagingFd_, staged, removes)) return fail(errno);
  bool ok = mkdirat(stagingFd_, kOld, 0700) == 0;
  int oldFd = ok ? openat(stagingFd_, kOld, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) : -1;
  ok = oldFd >= 0;
  // What was done, to undo it exactly on a failure.
  std::vector<bool> aside, placed, removed;
  for (size_t i = 0; ok && i < staged.size(); ++i) {
    const char* n = staged[i].c_str();
    bool standing = Exists(folderFd_, staged[i]);
    ok = !standing || renameat(folderFd_, n, oldFd, n) == 0;
    aside.push_back(ok && standing);
    ok = ok && renameat(stagingFd_, n, folderFd_, n) == 0;
    placed.push_back(ok);
  }
  for (size_t i = 0; ok && i < removes.size(); ++i) {
    ok = renameat(folderFd_, removes[i].c_str(), oldFd, removes[i].c_str()) == 0;
    removed.push_back(ok);
  }
  int cause = errno;
  if (ok) {
    close(oldFd);
    unlinkat(stagingFd_, kJournal, 0);
    Discard();
    return true;
  }
  bool back = true;
  for (size_t i = removed.size(); i-- > 0;)
    if (removed[i]) back = renameat(oldFd, removes[i].c_str(), folderFd_, removes[i].c_str()) == 0 && back;
  for (size_t i = placed.size(); i-- > 0;) {
    const char* n = staged[i].c_str();
    if (placed[i]) back = renameat(folderFd_, n, stagingFd_, n) == 0 && back;
    if (aside[i]) back = renameat(oldFd, n, folderFd_, n) == 0 && back;
  }
  if (oldFd >= 0) close(oldFd);
  if (!back || unlinkat(stagingFd_, kJournal, 0) != 0) {
    // Something could not go back: the staging folder keeps it, with the
    // journal, for the next maker here once this one lets go of it.
    Close();
    errno = cause;
    return false;
  }
  return fail(cause);
}

void StagedOutput::Discard() {
  if (stagingFd_ >= 0 && folderFd_ >= 0) RemoveTreeAt(folderFd_, name_.c_str());
  Close();
}

}  // namespace common
