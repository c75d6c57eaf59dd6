#include "common/staged_place.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "common/paths.h"

namespace common {

namespace {

bool Same(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

bool StagingInPlace(const StagedOutput& staged, const std::string& folder) {
  if (!staged.begun()) return false;
  struct stat open, named, staging, inFolder;
  if (fstat(staged.folderFd(), &open) != 0 || stat(folder.empty() ? "." : folder.c_str(), &named) != 0 ||
      !Same(open, named))
    return false;
  // The staging folder's name is the last part of the child's path to it.
  std::string whole = staged.PathForChildProcess("");
  whole.pop_back();
  return fstat(staged.stagingFd(), &staging) == 0 &&
         fstatat(staged.folderFd(), NameOf(whole).c_str(), &inFolder, AT_SYMLINK_NOFOLLOW) == 0 &&
         Same(staging, inFolder);
}

std::vector<std::string> EntriesAt(int fd) {
  std::vector<std::string> names;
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
