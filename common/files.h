// Whole files: reading one into memory, copying one.
#ifndef COMMON_FILES_H
#define COMMON_FILES_H

#include <cstdio>
#include <string>

namespace common {

// The whole file into `bytes`; false when it cannot be opened or read.
bool ReadWholeFile(const char* path, std::string* bytes);

// Opens a file for writing in binary mode, truncating it; a symbolic link in
// its place is not followed. Null when it cannot be opened.
FILE* OpenForWriting(const char* path);

enum class CopyResult {
  kCopied,
  kNoSource,     // the source is not a regular file
  kOpenFailed,   // the source or the target cannot be opened
  kReadFailed,
  kWriteFailed,  // a short write (a full disk)
};

// Copies the regular file `source` to the file `target` in large blocks.
// A copy that fails part way is removed, so no half file stays behind.
CopyResult CopyFileTo(const char* source, const char* target);

}  // namespace common

#endif
