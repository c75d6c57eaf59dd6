#include "common/remove_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "common/staged_place.h"

namespace common {

namespace {

// Folders deeper than this are entered with their parent closed, and the
// parent is opened again through ".." (checked to be the same folder), so a
// tree of any depth holds this many descriptors at most.
const int kOpenLevels = 16;

bool SameFolder(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Removes what the folder open as `fd` holds. Where the folder is entered
// with its parent closed, `fd` may come back as a new descriptor of the same
// folder, or -1 when it cannot be found again.
bool Empty(int& fd, int depth) {
  bool ok = true;
  for (const std::string& name : EntriesAt(fd)) {
    if (unlinkat(fd, name.c_str(), 0) == 0 || errno == ENOENT) continue;
    if (errno != EISDIR && errno != EPERM) {
      ok = false;
      continue;
    }
    int child = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (child < 0) {
      if (errno != ENOENT) ok = false;
      continue;
    }
    if (depth < kOpenLevels) {
      ok = Empty(child, depth + 1) && ok;
      if (child >= 0) close(child);
    } else {
      struct stat was, back;
      if (fstat(fd, &was) != 0) {
        close(child);
        return false;
      }
      close(fd);
      fd = -1;
      ok = Empty(child, 0) && ok;
      if (child < 0) return false;
      fd = openat(child, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      close(child);
      if (fd < 0 || fstat(fd, &back) != 0 || !SameFolder(was, back)) {
        if (fd >= 0) close(fd);
        fd = -1;
        return false;
      }
    }
    ok = (unlinkat(fd, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT) && ok;
  }
  return ok;
}

}  // namespace

bool RemoveTreeAt(int folderFd, const char* name) {
  int fd = openat(folderFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return true;
    return unlinkat(folderFd, name, 0) == 0 || errno == ENOENT;
  }
  bool ok = Empty(fd, 0);
  if (fd >= 0) close(fd);
  return ok && (unlinkat(folderFd, name, AT_REMOVEDIR) == 0 || errno == ENOENT);
}

}  // namespace common
