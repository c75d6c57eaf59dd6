#include "files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "paths.h"

namespace common {

bool ReadWholeFile(const char* path, std::string* bytes) {
  FILE* in = path ? std::fopen(path, "rb") : nullptr;
  if (!in) return false;
  bytes->clear();
  char block[65536];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, in)) > 0) bytes->append(block, got);
  bool ok = !std::ferror(in);
  std::fclose(in);
  return ok;
}

FILE* OpenForWriting(const char* path) {
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  FILE* file = fdopen(fd, "wb");
  if (!file) close(fd);
  return file;
}

bool WriteAll(int fd, const void* data, size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t put = write(fd, bytes, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes += put;
    size -= static_cast<size_t>(put);
  }
  return true;
}

bool WriteFileAt(int folderFd, const char* name, const char* bytes, size_t size) {
  int fd = openat(folderFd, name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes, size);
  ok = close(fd) == 0 && ok;
  if (!ok) unlinkat(folderFd, name, 0);
  return ok;
}

CopyResult CopyFileTo(const char* source, const char* target) {
  if (!IsFile(source)) return CopyResult::kNoSource;
  if (!target || !*target) return CopyResult::kOpenFailed;
  FILE* in = std::fopen(source, "rb");
  if (!in) return CopyResult::kOpenFailed;
  FILE* out = OpenForWriting(target);
  if (!out) {
    std::fclose(in);
    return CopyResult::kOpenFailed;
  }
  std::vector<char> block(64 * 1024);
  bool written = true;
  size_t got;
  while (written && (got = std::fread(block.data(), 1, block.size(), in)) > 0)
    written = std::fwrite(block.data(), 1, got, out) == got;
  bool read = !std::ferror(in);
  std::fclose(in);
  written = std::fclose(out) == 0 && written;
  if (read && written) return CopyResult::kCopied;
  struct stat st;
  if (lstat(target, &st) == 0 && S_ISREG(st.st_mode)) std::remove(target);
  return read ? CopyResult::kWriteFailed : CopyResult::kReadFailed;
}

}  // namespace common
