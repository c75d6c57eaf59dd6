/*
 * Splits "/"-separated paths into folder and name as text, and asks stat whether a path names a
 * folder or a regular file.
 */
#include "paths.h"

#include <sys/stat.h>

namespace common {

std::string FolderOf(std::string_view path) {
  size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return std::string();
  size_t end = slash;
  while (end > 0 && path[end - 1] == '/') --end;
  return end == 0 ? std::string("/") : std::string(path.substr(0, end));
}

std::string FolderOrCurrent(std::string_view path) {
  std::string folder = FolderOf(path);
  return folder.empty() ? std::string(".") : folder;
}

std::string NameOf(std::string_view path) {
  size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool IsFolder(const char* path) {
  struct stat st;
  // A null or empty path is refused before stat is called.
  return path && *path && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const char* path) {
  struct stat st;
  return path && *path && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace common
