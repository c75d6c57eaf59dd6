#include "common/staged_output.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "common/files.h"
#include "common/staged_place.h"

namespace common {

namespace {

const char kPrefix[] = ".cvtmp-";
const size_t kPrefixLength = sizeof kPrefix - 1;
// prefix, 8 hex, "-", 8 hex, "-", 8 hex
const size_t kNameLength = kPrefixLength + 8 + 1 + 8 + 1 + 8;

// In every staging or temporary folder of ours, written when it is made: the
// proof that it is ours, who made it, and a token of its own.
const char kMark[] = ".cvmark";
const char kMarkMagic[] = "cvmark 1\n";
// In a staging folder, during a commit: the journal (and the name it is
// written under first), and the folder the replaced entries are moved into.
const char kJournal[] = ".cvjournal";
const char kJournalNew[] = ".cvjournal-new";
const char kOld[] = ".cvold";
const char kJournalMagic[] = "cvjournal 2\n";
const char kGivenUpMagic[] = "cvjournal 2 given up\n";
const size_t kMaxJournal = 16 << 20;

// How old a folder of another machine's must be, with its lock free, before
// it is taken as left behind: that machine's locks may not reach this one.
const time_t kOtherHostAge = 24 * 60 * 60;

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

bool TakeLock(int fd, bool wait) {
  while (flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0)
    if (errno != EINTR) return false;
  return true;
}

// The output folder's lock, held for the moments of a commit or a sweep so
// that they take turns: no sweep runs inside another maker's commit. Taken
// on a descriptor of its own, so no child process keeps it.
class FolderLock {
 public:
  explicit FolderLock(int folderFd) : fd_(openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    // A file system without locks gets none; the makers of one machine then
    // rely on their staging folders' locks alone.
    if (fd_ >= 0) TakeLock(fd_, true);
  }
  ~FolderLock() {
    if (fd_ >= 0) close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_;
};

// Whether inode numbers name an entry for good on this file system. Not on
// FAT and exFAT, which have none, nor on FUSE, whose drivers may number an
// entry anew at a later look-up, nor on network file systems that may make
// them up.
bool InodesAreStable(int fd) {
  struct statfs fs;
  if (fstatfs(fd, &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x4D44UL:      // FAT
    case 0x2011BAB0UL:  // exFAT
    case 0x65735546UL:  // FUSE
    case 0x517BUL:      // SMB
    case 0xFF534D42UL:  // CIFS
    case 0xFE534D42UL:  // SMB2
    case 0x01021997UL:  // 9P
      return false;
    default:
      return true;
  }
}

std::string ReadSmallFileAt(int folderFd, const char* name, size_t limit) {
  std::string text;
  int fd = openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return text;
  char block[65536];
  ssize_t got;
  while (text.size() <= limit && ((got = read(fd, block, sizeof block)) > 0 || (got < 0 && errno == EINTR)))
    if (got > 0) text.append(block, static_cast<size_t>(got));
  close(fd);
  return text;
}

const std::string& ThisHost() {
  static const std::string host = [] {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0 || !name[0]) return std::string("?");
    return std::string(name);
  }();
  return host;
}

const std::string& ThisBoot() {
  static const std::string boot = [] {
    std::string id = ReadSmallFileAt(AT_FDCWD, "/proc/sys/kernel/random/boot_id", 64);
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    return id;
  }();
  return boot;
}

struct Mark {
  std::string host, boot, token;
};

// A mark's lines as "key=value"; false when the text is no mark of ours.
bool ReadMark(int stagingFd, Mark* mark) {
  std::string text = ReadSmallFileAt(stagingFd, kMark, 4096);
  const size_t magic = sizeof kMarkMagic - 1;
  if (text.size() > 4096 || text.compare(0, magic, kMarkMagic) != 0 || text.back() != '\n') return false;
  for (size_t at = magic; at < text.size();) {
    size_t end = text.find('\n', at);
    std::string line = text.substr(at, end - at);
    at = end + 1;
    size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    std::string key = line.substr(0, equals), value = line.substr(equals + 1);
    if (key == "host") mark->host = value;
    if (key == "boot") mark->boot = value;
    if (key == "token") mark->token = value;
  }
  return !mark->token.empty();
}

// Writes the mark, locked for the folder's whole life: its descriptor in
// *lock, or -1 (errno set). The lock is taken before the mark says anything,
// so no sweeper ever takes the folder for dead; it is on the mark and not on
// the folder itself, so a commit or a sweep inside the folder (which locks
// the folder) never waits for the folder's maker.
bool WriteMark(int stagingFd, const std::string& token, int* lock) {
  std::string text = std::string(kMarkMagic) + "host=" + ThisHost() + "\nboot=" + ThisBoot() + "\ntoken=" + token + "\n";
  int fd = openat(stagingFd, kMark, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // Where the file system has no locks the folder is still ours: a sweeper
  // that cannot lock it takes it as live.
  TakeLock(fd, true);
  if (!WriteAll(fd, text.data(), text.size())) {
    int cause = errno;
    close(fd);
    errno = cause;
    return false;
  }
  *lock = fd;
  return true;
}

// Whether the folder `name` of the folder open as `folderFd` is the staging
// folder whose mark holds `token`: a test that needs no inode numbers.
bool HoldsToken(int folderFd, const std::string& name, const std::string& token) {
  int fd = openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  Mark mark;
  bool ours = ReadMark(fd, &mark) && mark.token == token;
  close(fd);
  return ours;
}

// Makes a new folder of ours in the folder, with its mark and lock. The
// folder, open (its name in `name`, its token in `token`, the lock's
// descriptor in `lock`), or -1 (errno set).
int MakeLockedFolder(int folderFd, std::string* name, std::string* token, int* lock) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string hex = RandomHex(12);
    *name = kPrefix + hex.substr(0, 8) + "-" + hex.substr(8, 8) + "-" + hex.substr(16, 8);
    if (mkdirat(folderFd, name->c_str(), 0777) != 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    int fd = openat(folderFd, name->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT) continue;
      return -1;
    }
    *token = RandomHex(16);
    if (WriteMark(fd, *token, lock)) return fd;
    int cause = errno;
    close(fd);
    RemoveTreeAt(folderFd, name->c_str());
    errno = cause;
    return -1;
  }
  errno = EEXIST;
  return -1;
}

// Removes a folder of ours whose mark's lock `*lock` holds: all but the mark
// while the lock is held (so no sweeper takes it half removed), then, with
// the mark closed, the mark and the folder. A FUSE driver keeps an open file
// it is told to remove under another name, which would keep the folder.
bool RemoveMarkedFolder(int parentFd, const char* name, int* lock) {
  bool ok = true;
  int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    for (const std::string& entry : EntriesAt(fd))
      if (entry != kMark) ok = RemoveTreeAt(fd, entry.c_str()) && ok;
    close(fd);
  }
  if (*lock >= 0) close(*lock);
  *lock = -1;
  return RemoveTreeAt(parentFd, name) && ok;
}

// What identifies an entry at a name: its type, size and modification time,
// and where the file system keeps them, its device and inode numbers. An
// edit in place changes the size or the time; a newer output or a user's
// own file at the name is another entry.
struct Identity {
  bool exists = false;
  unsigned type = 0;
  long long size = 0, seconds = 0, nanoseconds = 0;
  unsigned long long device = 0, inode = 0;
};

Identity Identify(int folderFd, const std::string& name, bool inodes) {
  Identity id;
  struct stat st;
  if (fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return id;
  id.exists = true;
  id.type = st.st_mode & S_IFMT;
  id.size = st.st_size;
  id.seconds = st.st_mtim.tv_sec;
  id.nanoseconds = st.st_mtim.tv_nsec;
  if (inodes) {
    id.device = st.st_dev;
    id.inode = st.st_ino;
  }
  return id;
}

bool Same(const Identity& a, const Identity& b) {
  return a.exists == b.exists && (!a.exists || (a.type == b.type && a.size == b.size && a.seconds == b.seconds &&
                                                a.nanoseconds == b.nanoseconds && a.device == b.device &&
                                                a.inode == b.inode));
}

std::string Encode(const Identity& id) {
  char text[160];
  std::snprintf(text, sizeof text, "%d %u %lld %lld %lld %llu %llu", id.exists ? 1 : 0, id.type, id.size, id.seconds,
                id.nanoseconds, id.device, id.inode);
  return text;
}

bool Decode(const std::string& text, Identity* id) {
  int exists = 0;
  if (std::sscanf(text.c_str(), "%d %u %lld %lld %lld %llu %llu", &exists, &id->type, &id->size, &id->seconds,
                  &id->nanoseconds, &id->device, &id->inode) != 7)
    return false;
  id->exists = exists != 0;
  return true;
}

// One entry of a commit: a name to put in place ("name", or "folder/name"
// inside a folder that stands in the output folder), or one to take away,
// with what stood at the name when the commit began.
struct Step {
  bool place = true;
  std::string name;
  Identity was;
};

struct Journal {
  bool givenUp = false;
  bool inodes = true;
  std::vector<Step> steps;
};

bool WriteJournal(int stagingFd, const Journal& journal) {
  std::string text = journal.givenUp ? kGivenUpMagic : kJournalMagic;
  text += journal.inodes ? "I\n" : "N\n";
  for (const Step& step : journal.steps)
    text += std::string(step.place ? "P" : "R") + step.name + '\0' + Encode(step.was) + '\0';
  int fd = openat(stagingFd, kJournalNew, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, text.data(), text.size());
  ok = close(fd) == 0 && ok;
  return ok && renameat(stagingFd, kJournalNew, stagingFd, kJournal) == 0;
}

enum class JournalState { kNone, kRead, kUnreadable };

JournalState ReadJournal(int stagingFd, Journal* journal) {
  struct stat st;
  if (fstatat(stagingFd, kJournal, &st, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? JournalState::kNone : JournalState::kUnreadable;
  std::string text = ReadSmallFileAt(stagingFd, kJournal, kMaxJournal);
  size_t at;
  if (text.compare(0, sizeof kJournalMagic - 1, kJournalMagic) == 0) {
    at = sizeof kJournalMagic - 1;
  } else if (text.compare(0, sizeof kGivenUpMagic - 1, kGivenUpMagic) == 0) {
    at = sizeof kGivenUpMagic - 1;
    journal->givenUp = true;
  } else {
    return JournalState::kUnreadable;
  }
  if (text.size() > kMaxJournal || text.size() < at + 2 || text[at + 1] != '\n') return JournalState::kUnreadable;
  journal->inodes = text[at] == 'I';
  for (at += 2; at < text.size();) {
    size_t end = text.find('\0', at);
    if (end == std::string::npos || end == at + 1 || (text[at] != 'P' && text[at] != 'R'))
      return JournalState::kUnreadable;
    Step step;
    step.place = text[at] == 'P';
    step.name = text.substr(at + 1, end - at - 1);
    size_t idEnd = text.find('\0', end + 1);
    if (idEnd == std::string::npos || !Decode(text.substr(end + 1, idEnd - end - 1), &step.was))
      return JournalState::kUnreadable;
    journal->steps.push_back(step);
    at = idEnd + 1;
  }
  return JournalState::kRead;
}

bool IsReserved(const std::string& name) {
  return name == kJournal || name == kJournalNew || name == kOld || name == kMark || name == "." || name == "..";
}

// A name of a commit: "name", or "folder/name" one level down; false for
// anything else (an empty part, a reserved name, "..").
bool SplitName(const std::string& name, std::string* folder, std::string* base) {
  size_t slash = name.find('/');
  if (slash == std::string::npos) {
    folder->clear();
    *base = name;
  } else {
    *folder = name.substr(0, slash);
    *base = name.substr(slash + 1);
    if (folder->empty() || IsReserved(*folder) || base->find('/') != std::string::npos) return false;
  }
  return !base->empty() && !IsReserved(*base);
}

// The folder open as `fd`, or a real folder in it named `sub` (never a link),
// newly open; -1 when there is none.
int OpenPart(int fd, const std::string& sub, bool make = false) {
  if (sub.empty()) return openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (make) mkdirat(fd, sub.c_str(), 0700);
  return openat(fd, sub.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int* address() { return &fd_; }
  void Reset(int fd) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

enum class Outcome {
  kFinished,  // every new entry in place
  kGivenUp,   // something else won a name; what was set aside went back
  kStuck,     // something set aside could not go back: the journal stays
};

// Takes a journaled commit to its end, the commit's own and a sweep's alike.
// It goes forward only, and only where each name still holds what stood
// there when the commit began (or nothing, once that entry was set aside
// into the staging folder): the new entry takes the name and the replaced
// one goes aside. Anything else at a name (a newer output, the user's edit
// or own file) wins: the commit is given up, nothing at the names is
// touched, and an entry set aside goes back only to a name that stands
// empty. Unless stuck, the staging folder may then go. errno tells why a
// commit was given up.
Outcome Finish(int folderFd, int stagingFd, Journal& journal) {
  Fd old(OpenPart(stagingFd, kOld, true));
  if (old.get() < 0) return Outcome::kStuck;
  // The open folders the names lie in, and their places in the staging
  // folder's set-aside folder, by their name in the output folder.
  std::map<std::string, std::unique_ptr<Fd>> parents, asides;
  auto parentOf = [&](const std::string& sub) -> int {
    auto& fd = parents[sub];
    if (!fd) fd.reset(new Fd(OpenPart(folderFd, sub)));
    return fd->get();
  };
  auto asideOf = [&](const std::string& sub) -> int {
    auto& fd = asides[sub];
    if (!fd) fd.reset(new Fd(OpenPart(old.get(), sub, true)));
    return fd->get();
  };
  int cause = EEXIST;
  bool conflict = journal.givenUp;
  std::vector<char> clear(journal.steps.size(), 0);
  for (size_t i = 0; !conflict && i < journal.steps.size(); ++i) {
    const Step& step = journal.steps[i];
    std::string sub, base;
    int parent = SplitName(step.name, &sub, &base) ? parentOf(sub) : -1;
    // The folder the name lies in is gone or no longer a folder.
    if (parent < 0 || asideOf(sub) < 0) {
      conflict = true;
      break;
    }
    bool staged = Identify(stagingFd, step.name, false).exists;
    if (step.place && !staged) continue;  // in place already
    Identity now = Identify(parent, base, journal.inodes);
    bool aside = Identify(asideOf(sub), base, false).exists;
    if (Same(now, step.was) || (!now.exists && (!step.was.exists || aside)))
      clear[i] = 1;
    else if (step.place || now.exists)
      conflict = true;
  }
  bool moved = true;
  for (size_t i = 0; !conflict && moved && i < journal.steps.size(); ++i) {
    if (!clear[i]) continue;
    const Step& step = journal.steps[i];
    std::string sub, base;
    SplitName(step.name, &sub, &base);
    int parent = parentOf(sub), aside = asideOf(sub);
    if (Identify(parent, base, false).exists) moved = renameat(parent, base.c_str(), aside, base.c_str()) == 0;
    if (moved && step.place) moved = renameat(stagingFd, step.name.c_str(), parent, base.c_str()) == 0;
    if (!moved) cause = errno;
  }
  if (!conflict && moved) {
    unlinkat(stagingFd, kJournal, 0);
    return Outcome::kFinished;
  }
  // Given up, for good: a later look goes no further forward.
  if (!journal.givenUp) {
    journal.givenUp = true;
    if (!WriteJournal(stagingFd, journal)) return Outcome::kStuck;
  }
  bool back = true;
  for (const Step& step : journal.steps) {
    std::string sub, base;
    if (!SplitName(step.name, &sub, &base)) continue;
    int parent = parentOf(sub), aside = asideOf(sub);
    if (parent < 0 || aside < 0 || !Identify(aside, base, false).exists || Identify(parent, base, false).exists)
      continue;
    if (renameat(aside, base.c_str(), parent, base.c_str()) != 0 && errno != ENOENT) back = false;
  }
  if (!back) return Outcome::kStuck;
  unlinkat(stagingFd, kJournal, 0);
  errno = cause;
  return Outcome::kGivenUp;
}

// Takes a dead maker's interrupted commit to its end; true when its staging
// folder may then go.
bool Recover(int folderFd, int stagingFd) {
  Journal journal;
  JournalState state = ReadJournal(stagingFd, &journal);
  if (state == JournalState::kNone) return true;
  if (state == JournalState::kUnreadable) return false;
  return Finish(folderFd, stagingFd, journal) != Outcome::kStuck;
}

// Whether the marked folder open as `fd` is one whose maker is gone: the
// lock of its mark is free (and then held in *lock), and it was made on this
// machine (in this boot or one before) or, where another machine's locks
// may not reach, it is a day old.
bool IsDead(int fd, const Mark& mark, Fd* lock) {
  lock->Reset(openat(fd, kMark, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (lock->get() < 0 || !TakeLock(lock->get(), false)) return false;
  if (mark.host == ThisHost() && !mark.boot.empty() && !ThisBoot().empty()) return true;
  struct stat st;
  return fstat(lock->get(), &st) == 0 && time(nullptr) - st.st_mtime >= kOtherHostAge;
}

// Removes the folders of ours in the folder that have no maker, each once
// its interrupted commit is finished or given up; the folder's lock is held.
// A folder is ours only when its mark says so: an entry that merely fits
// the pattern of our names stays.
void SweepLocked(int folderFd) {
  for (const std::string& name : EntriesAt(folderFd)) {
    if (!Parse(name.c_str())) continue;
    Fd staging(openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    Mark mark;
    if (staging.get() < 0 || !ReadMark(staging.get(), &mark)) continue;
    Fd lock;
    if (!IsDead(staging.get(), mark, &lock)) continue;
    if (Recover(folderFd, staging.get())) RemoveMarkedFolder(folderFd, name.c_str(), lock.address());
  }
}

void Sweep(int folderFd) {
  FolderLock lock(folderFd);
  SweepLocked(folderFd);
}

// The temporary folders MakeTemporaryFolder made, by path, each open with
// its lock held until RemoveTree removes it. One for the whole process,
// whichever library linked this code: the dynamic linker binds every
// library's calls to the first definition.
struct Held {
  std::mutex lock;
  std::map<std::string, TemporaryFolder> folders;
};

}  // namespace

}  // namespace common

extern "C" __attribute__((visibility("default"), weak)) void* common_temporary_folders_v1() {
  static auto* held = new common::Held;
  return held;
}

namespace common {

namespace {

Held& TheHeld() { return *static_cast<Held*>(common_temporary_folders_v1()); }

}  // namespace

bool IsTemporaryName(const std::string& name) { return Parse(name.c_str()); }

std::string MakeTemporaryFolder(const std::string& folder) {
  TemporaryFolder made;
  if (!made.Make(folder)) return "";
  std::string path = made.path();
  Held& held = TheHeld();
  std::lock_guard<std::mutex> hold(held.lock);
  held.folders[path] = std::move(made);
  return path;
}

bool RemoveTree(const std::string& path) {
  Held& held = TheHeld();
  {
    std::lock_guard<std::mutex> hold(held.lock);
    auto found = held.folders.find(path);
    if (found != held.folders.end()) {
      bool removed = found->second.Remove();
      held.folders.erase(found);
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

TemporaryFolder::TemporaryFolder(TemporaryFolder&& other) noexcept
    : fd_(other.fd_), lock_(other.lock_), path_(std::move(other.path_)) {
  other.fd_ = other.lock_ = -1;
  other.path_.clear();
}

TemporaryFolder& TemporaryFolder::operator=(TemporaryFolder&& other) noexcept {
  if (this != &other) {
    Remove();
    fd_ = other.fd_;
    lock_ = other.lock_;
    path_ = std::move(other.path_);
    other.fd_ = other.lock_ = -1;
    other.path_.clear();
  }
  return *this;
}

bool TemporaryFolder::Make(const std::string& folder) {
  Remove();
  int folderFd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) return false;
  Sweep(folderFd);
  std::string name, token;
  fd_ = MakeLockedFolder(folderFd, &name, &token, &lock_);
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
  bool ok = RemoveMarkedFolder(AT_FDCWD, path_.c_str(), &lock_);
  close(fd_);
  fd_ = -1;
  path_.clear();
  return ok;
}

StagedOutput::~StagedOutput() { Discard(); }

void StagedOutput::Close() {
  if (stagingFd_ >= 0) close(stagingFd_);
  if (lockFd_ >= 0) close(lockFd_);
  if (folderFd_ >= 0) close(folderFd_);
  stagingFd_ = lockFd_ = folderFd_ = -1;
  name_.clear();
  token_.clear();
  via_.clear();
  whole_.clear();
}

bool StagedOutput::Begin(const std::string& folder) {
  Discard();
  folderFd_ = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd_ < 0) return false;
  Sweep(folderFd_);
  stagingFd_ = MakeLockedFolder(folderFd_, &name_, &token_, &lockFd_);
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
  if (stagingFd_ < 0 || !HoldsToken(folderFd_, name_, token_)) return false;
  // The folder's path still leads to the staging folder; a path too long to
  // look up is taken as it stands.
  int named = open(folder_.empty() ? "." : folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (named < 0) return errno == ENAMETOOLONG;
  bool same = HoldsToken(named, name_, token_);
  close(named);
  return same;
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
  FolderLock lock(folderFd_);
  // A commit that a dead maker left here goes to its end first: no journal
  // then names what this one is about to replace.
  SweepLocked(folderFd_);
  // Checks before anything moves: every name staged (one that vanished is
  // no new output, and the old one stays), the folder of a name one level
  // down a real folder, and, as with a rename, no file over a folder nor a
  // folder over a file (a link there is replaced). The output goes to the
  // folder the user chose or nowhere: never to the name that folder was
  // moved or renamed to meanwhile.
  if (!InPlace()) return fail(ENOENT);
  Journal journal;
  journal.inodes = InodesAreStable(folderFd_);
  bool folders = false, deep = false;
  for (const std::string& name : staged) {
    std::string sub, base;
    if (!SplitName(name, &sub, &base)) return fail(EINVAL);
    deep = deep || !sub.empty();
    Fd parent(OpenPart(folderFd_, sub));
    if (parent.get() < 0) return fail(errno == ENOENT || errno == ENOTDIR || errno == ELOOP ? ENOENT : errno);
    struct stat st, was;
    if (fstatat(stagingFd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return fail(ENOENT);
    folders = folders || S_ISDIR(st.st_mode);
    if (fstatat(parent.get(), base.c_str(), &was, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISLNK(was.st_mode)) {
      if (S_ISDIR(st.st_mode) != S_ISDIR(was.st_mode)) return fail(S_ISDIR(was.st_mode) ? EISDIR : ENOTDIR);
      // The new output keeps the mode of the one it replaces.
      fchmodat(stagingFd_, name.c_str(), was.st_mode & 07777, 0);
    }
    journal.steps.push_back({true, name, Identify(parent.get(), base, journal.inodes)});
  }
  for (const std::string& name : remove) {
    std::string sub, base;
    if (!SplitName(name, &sub, &base)) return fail(EINVAL);
    if (std::find(staged.begin(), staged.end(), name) != staged.end()) continue;
    Fd parent(OpenPart(folderFd_, sub));
    Identity was = parent.get() >= 0 ? Identify(parent.get(), base, journal.inodes) : Identity();
    if (was.exists) journal.steps.push_back({false, name, was});
  }

  // One entry in one step: a file by a rename over what stands there, a
  // folder by an exchange, or by a rename where nothing stands.
  if (staged.size() == 1 && journal.steps.size() == 1 && !deep) {
    const char* n = staged[0].c_str();
    if (!folders || !journal.steps[0].was.exists) {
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

  // A group: the journal first, then each entry through the one path that
  // also finishes a dead maker's commit.
  if (!WriteJournal(stagingFd_, journal)) return fail(errno);
  Outcome outcome = Finish(folderFd_, stagingFd_, journal);
  if (outcome == Outcome::kFinished) {
    Discard();
    return true;
  }
  if (outcome == Outcome::kGivenUp) return fail(errno);
  // Something set aside could not go back: the staging folder keeps it, with
  // the journal, for the next maker here once this one lets go of it.
  int cause = errno;
  Close();
  errno = cause;
  return false;
}

void StagedOutput::Discard() {
  if (stagingFd_ >= 0 && folderFd_ >= 0) RemoveMarkedFolder(folderFd_, name_.c_str(), &lockFd_);
  Close();
}

}  // namespace common
