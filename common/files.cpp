/*
 * Whole-file helpers on stdio and POSIX descriptors: reading a file into a string, opening or
 * writing a file without following a symbolic link at its name, hex text from the kernel's random
 * generator, and copying. CopyFileTo checks its source with IsFile, opens its target through
 * OpenForWriting, and removes a target it could not fill.
 */
#include "files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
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
  // fread returns 0 both at end of file and on an error, so ferror is what tells a failed read
  // from a finished one.
  bool ok = !std::ferror(in);
  std::fclose(in);
  return ok;
}

FILE* OpenForWriting(const char* path) {
  // The 0666 mode is narrowed by the process umask; O_NOFOLLOW makes the open fail when the last
  // part of the path is a symbolic link.
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  FILE* file = fdopen(fd, "wb");
  // When fdopen fails, the descriptor is still ours, so it is closed here.
  if (!file) close(fd);
  return file;
}

bool WriteAll(int fd, const void* data, size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t put = write(fd, bytes, size);
    if (put < 0 && errno == EINTR) continue;
    // A write that returns 0 is taken as failure, since retrying it could loop forever.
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
  // close runs first and always; its error counts too, because a file system may report a failed
  // write only at close.
  ok = close(fd) == 0 && ok;
  if (!ok) unlinkat(folderFd, name, 0);
  return ok;
}

std::string RandomHex(size_t bytes) {
  static std::atomic<uint64_t> counter{0};
  std::vector<unsigned char> raw(bytes);
  size_t got = 0;
  while (got < bytes) {
    // With GRND_NONBLOCK the call fails instead of waiting when the generator is not ready yet;
    // the loop then breaks and the rest is filled below.
    ssize_t n = getrandom(raw.data() + got, bytes - got, GRND_NONBLOCK);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  if (got < bytes) {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    uint64_t mix[3] = {static_cast<uint64_t>(getpid()), static_cast<uint64_t>(now.tv_sec) * 1000000000ULL +
                                                             static_cast<uint64_t>(now.tv_nsec),
                       counter++};
    // Byte i takes mix[i % 3] shifted by 8 * (i / 3 % 8): byte 0 is the pid's low byte, byte 1 the
    // time's, byte 2 the counter's, byte 3 the pid's second byte. The counter makes two calls
    // within one clock tick differ.
    for (size_t i = got; i < bytes; ++i) raw[i] = static_cast<unsigned char>(mix[i % 3] >> (8 * (i / 3 % 8)));
  }
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned char b : raw) {
    text += kHex[b >> 4];
    text += kHex[b & 15];
  }
  return text;
}

CopyResult CopyFileTo(const char* source, const char* target) {
  // IsFile follows links, so a link to a regular file is a valid source.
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
  // fclose flushes what is still buffered, so its failure is a write failure.
  written = std::fclose(out) == 0 && written;
  if (read && written) return CopyResult::kCopied;
  struct stat st;
  // Only a regular file at the target is removed, never a folder or link that stands there by now.
  if (lstat(target, &st) == 0 && S_ISREG(st.st_mode)) std::remove(target);
  // A read error is reported ahead of a write error.
  return read ? CopyResult::kWriteFailed : CopyResult::kReadFailed;
}

}  // namespace common
