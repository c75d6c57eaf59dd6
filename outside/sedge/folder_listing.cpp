/*
 * Lists a folder tree's regular files through directory descriptors rather than full paths. Read
 * opens the root and keeps it for the listing's lifetime; List then recurses depth first, reading
 * one directory's names, sorting them, and stat-ing each without following links. Regular files
 * land in names_ with their folder prefix; any failure aborts the whole listing.
 */
#include "folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

FolderListing::~FolderListing() {
  if (root_ >= 0) close(root_);
}

bool FolderListing::Read(const std::string& folder, const char* skip) {
  root_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root_ < 0) return false;
  std::string prefix;
  if (!List(root_, prefix, skip)) return false;
  names_.shrink_to_fit();
  files_.shrink_to_fit();
  return true;
}

bool FolderListing::List(int dir, std::string& prefix, const char* skip) {
  // Sorted so that the same folder always gives the same container.
  std::string pool;
  std::vector<uint32_t> at;
  {
    // fdopendir takes ownership of its descriptor and closedir closes it, so a fresh one keeps dir
    // open for the fstatat calls below.
    int fd = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* stream = fd >= 0 ? fdopendir(fd) : nullptr;
    if (!stream) {
      if (fd >= 0) close(fd);
      return false;
    }
    while (dirent* entry = readdir(stream)) {
      const char* name = entry->d_name;
      if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
      if (skip && std::strcmp(name, skip) == 0) continue;
      // Offsets rather than pointers, since pool reallocates as it grows; each name keeps its NUL
      // so strcmp can compare in place.
      at.push_back(static_cast<uint32_t>(pool.size()));
      pool.append(name, std::strlen(name) + 1);
    }
    closedir(stream);
  }
  const char* base = pool.data();
  std::sort(at.begin(), at.end(), [base](uint32_t a, uint32_t b) { return std::strcmp(base + a, base + b) < 0; });
  for (uint32_t offset : at) {
    const char* name = base + offset;
    struct stat st;
    if (fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISDIR(st.st_mode)) {
      int sub = openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub < 0) return false;
      const size_t length = prefix.size();
      prefix.append(name).push_back('/');
      // skip applies only at the top level.
      bool ok = List(sub, prefix, nullptr);
      close(sub);
      prefix.resize(length);
      if (!ok) return false;
    } else if (S_ISREG(st.st_mode)) {
      // The offset is taken before appending, so prefix "OEBPS/" and "a.png" give "OEBPS/a.png".
      files_.push_back({static_cast<uint32_t>(names_.size()), st.st_size, st.st_mtime});
      names_.append(prefix).append(name, std::strlen(name) + 1);
    }
  }
  return true;
}
