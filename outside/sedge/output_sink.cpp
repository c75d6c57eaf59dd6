#include "output_sink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "common/paths.h"
#include "common/staged_output.h"

namespace {

// The archive's file, as libzip's file source writes it, with two changes:
// it is made as one of common's staged outputs beside the output (a short
// name of a fixed length, removed by a later run when a killed one left it,
// and no random generator of the crypto library that libzip would load for
// its own name, a few megabytes for one name), and it keeps the last stretch written in memory. libzip goes back to every
// entry's header once its data is written; inside the stretch that is no
// call to the kernel, where a seek on a stdio stream would flush and seek.
class OutputSink {
 public:
  explicit OutputSink(const char* path) : path_(path) { zip_error_init(&error_); }
  ~OutputSink() {
    Rollback();
    zip_error_fini(&error_);
  }

  static zip_int64_t Callback(void* user, void* data, zip_uint64_t length, zip_source_cmd_t command);

 private:
  static const size_t kStretch = 256 * 1024;

  bool Begin();
  bool Write(const void* data, size_t length);
  bool Seek(zip_int64_t offset, int whence);
  bool Flush();
  bool Put(const char* data, size_t length, off_t at);
  bool Commit();
  void Rollback();
  bool Fail(int code) {
    zip_error_set(&error_, code, errno);
    return false;
  }

  std::string path_;
  std::string name_;  // the output's name in its folder
  common::StagedOutput staged_;
  int fd_ = -1;
  std::unique_ptr<char[]> buffer_;
  off_t base_ = 0;    // where the buffer's first byte goes in the file
  size_t held_ = 0;   // bytes in the buffer
  off_t at_ = 0;      // the write position
  off_t end_ = 0;     // the file's length as written so far
  zip_error_t error_;
};

bool OutputSink::Begin() {
  name_ = common::NameOf(path_);
  if (name_.empty() || !staged_.Begin(common::FolderOrCurrent(path_))) return Fail(ZIP_ER_TMPOPEN);
  // A file replaced keeps its mode; a link in its place is replaced, so its
  // target's mode is not taken.
  struct stat st;
  const bool replaces =
      fstatat(staged_.folderFd(), name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
  const mode_t mode = replaces ? (st.st_mode & 07777) : 0666;
  fd_ = openat(staged_.stagingFd(), name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd_ < 0) {
    staged_.Discard();
    return Fail(ZIP_ER_TMPOPEN);
  }
  if (replaces) fchmod(fd_, mode);  // the output keeps its own mode, as libzip's own source keeps it
  buffer_.reset(new char[kStretch]);
  base_ = at_ = end_ = 0;
  held_ = 0;
  return true;
}

bool OutputSink::Put(const char* data, size_t length, off_t at) {
  while (length > 0) {
    ssize_t put = pwrite(fd_, data, length, at);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      if (put == 0) errno = ENOSPC;
      return Fail(ZIP_ER_WRITE);
    }
    data += put;
    length -= static_cast<size_t>(put);
    at += put;
  }
  return true;
}

bool OutputSink::Flush() {
  bool ok = Put(buffer_.get(), held_, base_);
  base_ = at_;
  held_ = 0;
  return ok;
}

bool OutputSink::Write(const void* data, size_t length) {
  const off_t into = at_ - base_;
  if (into < 0 || static_cast<size_t>(into) > held_ || static_cast<size_t>(into) + length > kStretch) {
    if (!Flush()) return false;
    if (length >= kStretch) {
      if (!Put(static_cast<const char*>(data), length, at_)) return false;
      at_ += static_cast<off_t>(length);
      base_ = at_;
      end_ = std::max(end_, at_);
      return true;
    }
  }
  std::memcpy(buffer_.get() + (at_ - base_), data, length);
  at_ += static_cast<off_t>(length);
  held_ = std::max(held_, static_cast<size_t>(at_ - base_));
  end_ = std::max(end_, at_);
  return true;
}

bool OutputSink::Seek(zip_int64_t offset, int whence) {
  off_t to = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? at_ : end_;
  to += static_cast<off_t>(offset);
  if (to < 0 || (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END)) {
    errno = EINVAL;
    return Fail(ZIP_ER_SEEK);
  }
  // Within the stretch held the buffer just moves its position; elsewhere it
  // is written out first and starts again at the new place.
  if (to < base_ || to > base_ + static_cast<off_t>(held_)) {
    if (!Flush()) return false;
    base_ = to;
  }
  at_ = to;
  return true;
}

bool OutputSink::Commit() {
  bool ok = Flush();
  ok = close(fd_) == 0 && ok;
  fd_ = -1;
  buffer_.reset();
  if (ok && staged_.Commit({name_})) return true;
  int cause = errno;
  staged_.Discard();
  errno = cause;
  return Fail(ok ? ZIP_ER_RENAME : ZIP_ER_WRITE);
}

void OutputSink::Rollback() {
  if (fd_ < 0) return;
  close(fd_);
  fd_ = -1;
  buffer_.reset();
  staged_.Discard();
}

zip_int64_t OutputSink::Callback(void* user, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto* self = static_cast<OutputSink*>(user);
  switch (command) {
    case ZIP_SOURCE_STAT:
      // Always a new archive: there is nothing to read back.
      zip_error_set(&self->error_, ZIP_ER_READ, ENOENT);
      return -1;
    case ZIP_SOURCE_BEGIN_WRITE:
      return self->Begin() ? 0 : -1;
    case ZIP_SOURCE_WRITE:
      return self->Write(data, static_cast<size_t>(length)) ? static_cast<zip_int64_t>(length) : -1;
    case ZIP_SOURCE_SEEK_WRITE: {
      auto* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &self->error_);
      if (!args) return -1;
      return self->Seek(args->offset, args->whence) ? 0 : -1;
    }
    case ZIP_SOURCE_TELL_WRITE:
      return static_cast<zip_int64_t>(self->at_);
    case ZIP_SOURCE_COMMIT_WRITE:
      return self->Commit() ? 0 : -1;
    case ZIP_SOURCE_ROLLBACK_WRITE:
      self->Rollback();
      return 0;
    case ZIP_SOURCE_REMOVE:
      if (unlink(self->path_.c_str()) == 0 || errno == ENOENT) return 0;
      self->Fail(ZIP_ER_REMOVE);
      return -1;
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&self->error_, data, length);
    case ZIP_SOURCE_FREE:
      delete self;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      // Reading is claimed only because libzip asks it of every archive source.
      return zip_source_make_command_bitmap(
          ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_STAT,
          ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_WRITE,
          ZIP_SOURCE_SEEK_WRITE, ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE,
          ZIP_SOURCE_REMOVE, -1);
    default:
      zip_error_set(&self->error_, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

}  // namespace

zip_t* OpenOutputArchive(const char* path) {
  auto* sink = new OutputSink(path);
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_function_create(OutputSink::Callback, sink, &error);
  zip_t* archive = nullptr;
  if (!source) {
    delete sink;
  } else if (!(archive = zip_open_from_source(source, ZIP_CREATE | ZIP_TRUNCATE, &error))) {
    zip_source_free(source);
  }
  zip_error_fini(&error);
  return archive;
}
