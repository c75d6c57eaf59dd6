/* A test-only seam for the staging code's failures, preloaded into the test
 * programs (LD_PRELOAD) and so into every program they start; nothing of it
 * is in the staged program or libraries. It wraps the calls that make folders
 * and move entries and acts on the environment variable
 * STAGING_FAULTS_FOR_TESTS, a list of clauses separated by ";":
 *   no-exchange             renameat2 with RENAME_EXCHANGE fails with EINVAL,
 *                           as on exFAT, NFS and most FUSE file systems
 *   kill-before:N:FOLDER    SIGKILL just before the Nth move of an entry into
 *                           or out of FOLDER (counted in this process)
 *   kill-after:N:FOLDER     SIGKILL just after the Nth such move
 *   vanish:FOLDER           before the first such move, the staged entry of
 *                           that name is removed from its staging folder
 *   remove-folder:FOLDER    FOLDER is removed with all it holds once one of
 *                           our staging folders is made in it
 *   stall-create:NAME       a process that makes a file named NAME (openat
 *                           with O_CREAT) stops there for good, to hold a
 *                           helper at work
 *   mark:PATH               a kill first makes the file PATH, to tell the
 *                           test that it came
 *   hold-staging:FOLDER     once one of our staging folders is made in FOLDER,
 *                           makes the file held-staging beside FOLDER and
 *                           waits until it is removed: the test holds the
 *                           process there and lets it go
 *   hold-lock:N:FOLDER      before the Nth lock on FOLDER this process waits
 *                           for (a sweep's or a commit's turn: the first is
 *                           Begin's, the second the commit's), the same
 *                           wait, on the file held-lock
 *   clock-ahead:SECONDS     time() runs SECONDS ahead, as when that much
 *                           time has passed
 * A move is a rename whose source or target lies directly in FOLDER. */
#define _GNU_SOURCE
#include <dirent.h>
#include <stdarg.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#define EXPORTED __attribute__((visibility("default")))

static int theMoves;

/* The value of the clause `key` ("kill-before:" ...) or NULL. */
static const char* Clause(const char* key) {
  const char* all = getenv("STAGING_FAULTS_FOR_TESTS");
  size_t n = strlen(key);
  for (const char* at = all; at && *at;) {
    if (strncmp(at, key, n) == 0) return at + n;
    at = strchr(at, ';');
    if (at) ++at;
  }
  return NULL;
}

/* Copies a clause's value up to its ";" into out. */
static void ValueOf(const char* value, char* out, size_t size) {
  size_t n = strcspn(value, ";");
  if (n >= size) n = size - 1;
  memcpy(out, value, n);
  out[n] = 0;
}

/* The folder an entry `name` of the folder open as `fd` lies in, as a path
 * without links; empty when it cannot be told. */
static void ParentOf(int fd, const char* name, char* out, size_t size) {
  char base[PATH_MAX * 2];
  out[0] = 0;
  if (name[0] == '/') {
    base[0] = 0;
  } else if (fd == AT_FDCWD) {
    if (!getcwd(base, PATH_MAX)) return;
  } else {
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t got = readlink(link, base, PATH_MAX);
    if (got <= 0) return;
    base[got] = 0;
  }
  char whole[PATH_MAX * 3];
  snprintf(whole, sizeof whole, "%s/%s", base, name);
  char* slash = strrchr(whole, '/');
  *slash = 0;
  char* real = realpath(whole[0] ? whole : "/", NULL);
  if (!real) return;
  snprintf(out, size, "%s", real);
  free(real);
}

static int SameFolder(const char* path, const char* folder) {
  char* real = realpath(folder, NULL);
  int same = real && strcmp(real, path) == 0;
  free(real);
  return same;
}

/* The clause's move number and folder ("N:FOLDER"); 0 when it does not apply. */
static int Numbered(const char* key, char* folder, size_t size) {
  const char* value = Clause(key);
  if (!value) return 0;
  char* end;
  long n = strtol(value, &end, 10);
  if (*end != ':') return 0;
  ValueOf(end + 1, folder, size);
  return (int)n;
}

static void Kill(void) {
  const char* mark = Clause("mark:");
  if (mark) {
    char path[PATH_MAX];
    ValueOf(mark, path, sizeof path);
    int fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) close(fd);
  }
  kill(getpid(), SIGKILL);
}

/* Waits until the test removes the file `held` it makes beside FOLDER. */
static void Hold(const char* folder, const char* held) {
  char whole[PATH_MAX * 2], path[PATH_MAX * 3];
  snprintf(whole, sizeof whole, "%s/..", folder);
  char* real = realpath(whole, NULL);
  if (!real) return;
  snprintf(path, sizeof path, "%s/%s", real, held);
  free(real);
  int fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  close(fd);
  struct stat st;
  while (stat(path, &st) == 0) usleep(1000);
}

static void RemoveAll(const char* path) {
  struct stat st;
  if (lstat(path, &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    DIR* dir = opendir(path);
    if (dir) {
      struct dirent* entry;
      while ((entry = readdir(dir))) {
        if (!strcmp(entry->d_name, ".") || !strcmp(entry->d_name, "..")) continue;
        char child[PATH_MAX * 2];
        snprintf(child, sizeof child, "%s/%s", path, entry->d_name);
        RemoveAll(child);
      }
      closedir(dir);
    }
    rmdir(path);
  } else {
    unlink(path);
  }
}

/* The staged entry that a move's other side (a folder of ours, and the name
 * there) stands for: its path inside our staging folder, without the folder
 * that replaced entries are set aside in. It is removed. */
static void VanishStaged(const char* parent, const char* name) {
  const char* base = strrchr(name, '/');
  char whole[PATH_MAX * 2], staged[PATH_MAX * 2];
  snprintf(whole, sizeof whole, "%s/%s", parent, base ? base + 1 : name);
  const char* ours = strstr(whole, "/.cvtmp-");
  if (!ours) return;
  const char* rest = strchr(ours + 1, '/');
  if (!rest) return;
  size_t head = (size_t)(rest - whole);
  if (strncmp(rest, "/.cvold/", 8) == 0) rest += 7;
  snprintf(staged, sizeof staged, "%.*s%s", (int)head, whole, rest);
  RemoveAll(staged);
}

typedef int (*RenameAt2)(int, const char*, int, const char*, unsigned);

static int Move(int fromFd, const char* from, int toFd, const char* to, unsigned flags) {
  static RenameAt2 real;
  if (!real) real = (RenameAt2)dlsym(RTLD_NEXT, "renameat2");
  if (!getenv("STAGING_FAULTS_FOR_TESTS")) return real(fromFd, from, toFd, to, flags);
  if ((flags & RENAME_EXCHANGE) && Clause("no-exchange")) {
    errno = EINVAL;
    return -1;
  }
  char fromParent[PATH_MAX], toParent[PATH_MAX], folder[PATH_MAX];
  ParentOf(fromFd, from, fromParent, sizeof fromParent);
  ParentOf(toFd, to, toParent, sizeof toParent);
  int before = Numbered("kill-before:", folder, sizeof folder);
  int counted = 0;
  if (before) counted = SameFolder(fromParent, folder) || SameFolder(toParent, folder);
  int after = Numbered("kill-after:", folder, sizeof folder);
  if (after) counted = SameFolder(fromParent, folder) || SameFolder(toParent, folder);
  const char* vanish = Clause("vanish:");
  if (vanish) {
    ValueOf(vanish, folder, sizeof folder);
    int in = SameFolder(fromParent, folder), out = SameFolder(toParent, folder);
    if (in || out) {
      counted = 1;
      if (theMoves == 0) VanishStaged(in ? toParent : fromParent, in ? to : from);
    }
  }
  if (counted) ++theMoves;
  if (counted && before && theMoves == before) Kill();
  int rc = real(fromFd, from, toFd, to, flags);
  int cause = errno;
  if (counted && after && theMoves == after) Kill();
  errno = cause;
  return rc;
}

EXPORTED int renameat2(int fromFd, const char* from, int toFd, const char* to, unsigned flags) {
  return Move(fromFd, from, toFd, to, flags);
}
EXPORTED int renameat(int fromFd, const char* from, int toFd, const char* to) { return Move(fromFd, from, toFd, to, 0); }
EXPORTED int rename(const char* from, const char* to) { return Move(AT_FDCWD, from, AT_FDCWD, to, 0); }

typedef int (*MkdirAt)(int, const char*, mode_t);

EXPORTED int mkdirat(int fd, const char* name, mode_t mode) {
  static MkdirAt real;
  if (!real) real = (MkdirAt)dlsym(RTLD_NEXT, "mkdirat");
  int rc = real(fd, name, mode);
  const char* value = Clause("remove-folder:");
  if (rc == 0 && value) {
    const char* base = strrchr(name, '/');
    base = base ? base + 1 : name;
    char parent[PATH_MAX], folder[PATH_MAX];
    ValueOf(value, folder, sizeof folder);
    ParentOf(fd, name, parent, sizeof parent);
    if (strncmp(base, ".cvtmp-", 7) == 0 && SameFolder(parent, folder)) RemoveAll(folder);
  }
  const char* held = rc == 0 ? Clause("hold-staging:") : NULL;
  if (held) {
    const char* base = strrchr(name, '/');
    base = base ? base + 1 : name;
    char parent[PATH_MAX], folder[PATH_MAX];
    ValueOf(held, folder, sizeof folder);
    ParentOf(fd, name, parent, sizeof parent);
    if (strncmp(base, ".cvtmp-", 7) == 0 && SameFolder(parent, folder)) Hold(folder, "held-staging");
  }
  return rc;
}

EXPORTED int mkdir(const char* name, mode_t mode) { return mkdirat(AT_FDCWD, name, mode); }

typedef int (*OpenAt)(int, const char*, int, ...);

static int Open(const char* which, int fd, const char* name, int flags, mode_t mode) {
  static OpenAt real;
  if (!real) real = (OpenAt)dlsym(RTLD_NEXT, which);
  const char* stall = getenv("STAGING_FAULTS_FOR_TESTS") ? Clause("stall-create:") : NULL;
  if (stall && (flags & O_CREAT)) {
    char wanted[NAME_MAX + 1];
    ValueOf(stall, wanted, sizeof wanted);
    const char* base = strrchr(name, '/');
    if (strcmp(base ? base + 1 : name, wanted) == 0)
      for (;;) pause();
  }
  return real(fd, name, flags, mode);
}

/* The mode argument of an open that makes a file. */
#define MODE_OF(flags, mode)                    \
  do {                                          \
    if ((flags) & (O_CREAT | O_TMPFILE)) {      \
      va_list args;                             \
      va_start(args, flags);                    \
      (mode) = (mode_t)va_arg(args, int);       \
      va_end(args);                             \
    }                                           \
  } while (0)

EXPORTED int openat(int fd, const char* name, int flags, ...) {
  mode_t mode = 0;
  MODE_OF(flags, mode);
  return Open("openat", fd, name, flags, mode);
}

EXPORTED int openat64(int fd, const char* name, int flags, ...) {
  mode_t mode = 0;
  MODE_OF(flags, mode);
  return Open("openat64", fd, name, flags, mode);
}

typedef time_t (*Time)(time_t*);

EXPORTED time_t time(time_t* out) {
  static Time real;
  if (!real) real = (Time)dlsym(RTLD_NEXT, "time");
  time_t now = real(NULL);
  const char* ahead = getenv("STAGING_FAULTS_FOR_TESTS") ? Clause("clock-ahead:") : NULL;
  if (ahead) now += (time_t)strtol(ahead, NULL, 10);
  if (out) *out = now;
  return now;
}

typedef int (*Flock)(int, int);

static int theLocks;

/* A wait before the Nth lock taken with waiting (a commit's or a sweep's
 * turn on an output folder's lock) in this process. */
EXPORTED int flock(int fd, int operation) {
  static Flock real;
  if (!real) real = (Flock)dlsym(RTLD_NEXT, "flock");
  char folder[PATH_MAX];
  int hold = getenv("STAGING_FAULTS_FOR_TESTS") ? Numbered("hold-lock:", folder, sizeof folder) : 0;
  if (hold && (operation & LOCK_EX) && !(operation & LOCK_NB)) {
    char link[64], target[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t got = readlink(link, target, sizeof target - 1);
    if (got > 0) {
      target[got] = 0;
      if (SameFolder(target, folder) && ++theLocks == hold) Hold(folder, "held-lock");
    }
  }
  return real(fd, operation);
}
