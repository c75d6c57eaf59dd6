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

// Writes all `size` bytes to `fd`, again after an interrupted write; false
// on a failed or short write.
bool WriteAll(int fd, const void* data, size_t size);

// Writes the bytes as the whole file `name` of the folder open as `folderFd`,
// with one open, one write and one close: for the thousands of small files a
// book is made of. A symbolic link in its place is not followed; a file that
// cannot be written whole is removed. False on failure.
bool WriteFileAt(int folderFd, const char* name, const char* bytes, size_t size);

// `bytes` random bytes as lower-case hex (twice as many characters), from
// the kernel's generator; from the clock, the process and a counter where it
// has none to give. The one maker of the random parts of our names.
std::string RandomHex(size_t bytes);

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
