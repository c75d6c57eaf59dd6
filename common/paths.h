// Paths as text ("/" separated) and what a path names on disk.
#ifndef COMMON_PATHS_H
#define COMMON_PATHS_H

#include <string>
#include <string_view>

namespace common {

// The folder part of a path: the text before its last "/", without the run
// of "/" in front of it; "/" for a name at the root; "" when the path has no
// "/" (a bare name, in the current folder).
std::string FolderOf(std::string_view path);
// The folder a path's file is in: FolderOf, or "." for a bare name.
std::string FolderOrCurrent(std::string_view path);

// The text after the last "/" (the whole path when it has none).
std::string NameOf(std::string_view path);

// Whether the path names a folder, or a regular file (links followed).
bool IsFolder(const char* path);
inline bool IsFolder(const std::string& path) { return IsFolder(path.c_str()); }
bool IsFile(const char* path);
inline bool IsFile(const std::string& path) { return IsFile(path.c_str()); }

}  // namespace common

#endif
