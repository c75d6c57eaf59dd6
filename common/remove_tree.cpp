#include "common/remove_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <new>
#include <vector>

namespace common {

namespace {

// An entry as getdents64 lays them out.
struct FolderEntry {
  uint64_t inode;
  int64_t offset;
  unsigned short length;
  unsigned char type;
  char name[1];
};

const size_t kListBlock = 256 * 1024;

bool IsDotOrDotDot(const char* name) { return name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2])); }

}  // namespace

bool RemoveTreeAt(int folderFd, const char* name) {
  int fd = openat(folderFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return true;
    return unlinkat(folderFd, name, 0) == 0 || errno == ENOENT;
  }
  bool ok = true;
  std::vector<std::string> folders;
  {
    std::unique_ptr<char[]> block(new (std::nothrow) char[kListBlock]);
    if (!block) ok = false;
    while (block) {
      long got = syscall(SYS_getdents64, fd, block.get(), kListBlock);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        if (got < 0) ok = false;
        break;
      }
      for (long at = 0; at < got;) {
        const auto* entry = reinterpret_cast<const FolderEntry*>(block.get() + at);
        at += entry->length;
        if (IsDotOrDotDot(entry->name)) continue;
        unsigned char type = entry->type;
        if (type == DT_UNKNOWN) {
          struct stat st;
          if (fstatat(fd, entry->name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) ok = false;
            continue;
          }
          type = S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
        }
        if (type != DT_DIR && (unlinkat(fd, entry->name, 0) == 0 || errno == ENOENT)) continue;
        // A folder, or one that took the place of what was listed.
        if (type == DT_DIR || errno == EISDIR) folders.emplace_back(entry->name);
        else ok = false;
      }
    }
  }
  for (const std::string& folder : folders) ok = RemoveTreeAt(fd, folder.c_str()) && ok;
  close(fd);
  return unlinkat(folderFd, name, AT_REMOVEDIR) == 0 && ok;
}

}  // namespace common
