// File and string utilities for the service libraries (C interface).
#include "nettle.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <new>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#include <dirent.h>

#include "common/paths.h"
#include "common/staged_output.h"

namespace {

// Returns a malloc'ed copy of text including its terminator, or null when malloc fails; the caller
// frees it with free.
char* DupString(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

}  // namespace

int MVIsStrNullOrEmpty(const char* text) { return text == nullptr || *text == '\0'; }

int MVIsFileExists(const char* path) {
  struct stat st;
  // An empty path gives 0 without calling stat; stat follows symbolic links, so a link to a
  // regular file also counts.
  return path && *path && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

int MVIsFileOrDirExists(const char* path) {
  struct stat st;
  return path && *path && stat(path, &st) == 0;
}

void MVMkdir(const char* path) {
  // The 0777 mode is reduced by the process umask; every mkdir error, including an existing
  // folder, is ignored.
  if (path && *path) mkdir(path, 0777);
}

int MVDeleteDir(const char* path) {
  if (MVIsStrNullOrEmpty(path)) return -1;
  struct stat st;
  // lstat does not follow a link, so a symbolic link named by path fails the S_ISDIR test and
  // gives -1 rather than deleting its target; ENOENT is success, any other lstat error -1.
  if (lstat(path, &st) != 0) return errno == ENOENT ? 0 : -1;
  if (!S_ISDIR(st.st_mode)) return -1;
  // A true result from common::RemoveTree becomes 0, anything else -1.
  return common::RemoveTree(path) ? 0 : -1;
}

char* MVGetRunDirectory(const char* path) {
  // A null path yields a malloc'ed empty string, not null; the result is null only when malloc
  // fails.
  return DupString(path ? common::FolderOf(path) : std::string());
}

char* MVGetLocalCurrentTime(const char* pattern, int size) {
  // size counts the terminator: "%Y%m%d%H%M%S" with size 16 leaves room for its 14 digits plus the
  // terminator.
  if (!pattern || size <= 0) return nullptr;
  char* out = static_cast<char*>(std::malloc(static_cast<size_t>(size)));
  if (!out) return nullptr;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // strftime returns 0 when the text and its terminator do not fit, and the buffer is then
  // unspecified, so it is cut to an empty string.
  if (std::strftime(out, static_cast<size_t>(size), pattern, &local) == 0) out[0] = '\0';
  return out;
}

MVFileStream* MVFileStreamOpen(char** paths, int count, const char* mode) {
  // calloc zeroes the struct, and the calloc of the table zeroes every entry, so an entry never
  // opened stays null.
  auto* stream = static_cast<MVFileStream*>(std::calloc(1, sizeof(MVFileStream)));
  if (!stream) return nullptr;
  // At least one slot is made so files[0] exists for StreamFile and Close even when count is zero
  // or less; only paths[0] is ever opened.
  int slots = count > 0 ? count : 1;
  stream->files = static_cast<void**>(std::calloc(static_cast<size_t>(slots), sizeof(void*)));
  stream->count = slots;
  if (!stream->files) {
    std::free(stream);
    return nullptr;
  }
  // Missing paths, path or mode leave files[0] null but still return the stream.
  if (paths && count > 0 && paths[0] && mode) {
    stream->files[0] = std::fopen(paths[0], mode);
    struct stat st;
    // A folder opens under fopen on Linux; it is no file to read.
    if (stream->files[0] && (fstat(fileno(static_cast<FILE*>(stream->files[0])), &st) != 0 ||
                             S_ISDIR(st.st_mode))) {
      std::fclose(static_cast<FILE*>(stream->files[0]));
      stream->files[0] = nullptr;
    }
  }
  return stream;
}

static FILE* StreamFile(MVFileStream* stream) {
  // A null stream or table gives null, so each stream call then returns its failure value (0 or
  // -1).
  return stream && stream->files ? static_cast<FILE*>(stream->files[0]) : nullptr;
}

int MVFileStreamRead(void* buffer, int size, int count, MVFileStream* stream) {
  FILE* file = StreamFile(stream);
  if (!file || !buffer || size <= 0 || count <= 0) return 0;
  // The product is taken in size_t so two large ints do not overflow; fread with element size 1
  // returns bytes, partial counts included.
  size_t bytes = static_cast<size_t>(size) * static_cast<size_t>(count);
  return static_cast<int>(std::fread(buffer, 1, bytes, file));
}

int MVFileStreamSeek(MVFileStream* stream, int64_t offset, int whence) {
  FILE* file = StreamFile(stream);
  if (!file) return -1;
  // Any whence other than 1 or 2 counts from the start; the result is fseeko's, 0 or -1.
  int origin = whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : SEEK_SET;
  return fseeko(file, static_cast<off_t>(offset), origin);
}

int64_t MVFileStreamTell(MVFileStream* stream) {
  FILE* file = StreamFile(stream);
  return file ? static_cast<int64_t>(ftello(file)) : -1;
}

int64_t MVFileStreamSize(MVFileStream* stream) {
  FILE* file = StreamFile(stream);
  struct stat st;
  // fstat gives the length on disk now, whatever the stream's position.
  if (!file || fstat(fileno(file), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

void MVFileStreamClose(MVFileStream* stream) {
  if (!stream) return;
  // Only files[0] is ever opened, so it is the only entry closed.
  if (FILE* file = StreamFile(stream)) std::fclose(file);
  std::free(stream->files);
  std::free(stream);
}
