/*
 * Maps an archive object's path onto folders below an open output-folder descriptor.
 * ObjectPathParts splits and vets the path, and MakeDirForPath walks the parts with mkdirat and
 * openat relative to a descriptor, so no absolute path is built.
 */
#include "object_path.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool ObjectPathParts(const char* path, std::vector<std::string>& parts) {
  parts.clear();
  if (!path || path[0] != '/') return false;
  const char* p = path;
  while (*p) {
    while (*p == '/') ++p;
    const char* start = p;
    while (*p && *p != '/') ++p;
    std::string part(start, static_cast<size_t>(p - start));
    // "//a/./b" gives {"a", "b"}.
    if (part.empty() || part == ".") continue;
    if (part == ".." || part.find('\\') != std::string::npos) return false;
    parts.push_back(std::move(part));
  }
  return true;
}

int MakeDirForPath(int rootFd, const std::vector<std::string>& parts, size_t count) {
  // Works on a duplicate so that rootFd stays open for the caller.
  int fd = fcntl(rootFd, F_DUPFD_CLOEXEC, 0);
  for (size_t i = 0; i < count && fd >= 0; ++i) {
    const char* name = parts[i].c_str();
    if (mkdirat(fd, name, 0777) != 0 && errno != EEXIST) {
      close(fd);
      return -1;
    }
    // O_NOFOLLOW makes a link at a part's name fail the open, giving -1.
    int next = openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    close(fd);
    fd = next;
  }
  return fd;
}
