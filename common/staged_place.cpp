/*
 * Lists the names in a folder that is open as a descriptor, skipping "." and "..".
 */
#include "common/staged_place.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace common {

std::vector<std::string> EntriesAt(int fd) {
  std::vector<std::string> names;
  // A fresh descriptor for closedir to own, so the caller's fd stays open and its read position
  // unmoved.
  int own = openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = own >= 0 ? fdopendir(own) : nullptr;
  if (!dir) {
    if (own >= 0) close(own);
    return names;
  }
  while (dirent* entry = readdir(dir))
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
      names.push_back(entry->d_name);
  closedir(dir);
  return names;
}

}  // namespace common
