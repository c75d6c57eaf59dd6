#include "chm_extract.h"

#include <cerrno>
#include <chm_lib.h>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const size_t kPiece = 32768;

// Writes all of size bytes; false on a failed or short write.
bool WriteAll(int fd, const unsigned char* data, size_t size) {
  while (size > 0) {
    ssize_t done = write(fd, data, size);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    data += done;
    size -= static_cast<size_t>(done);
  }
  return true;
}

bool WriteObject(chmFile* chm, chmUnitInfo* object, int fd, ExtractContext& ctx) {
  ctx.buffer.resize(kPiece);
  LONGUINT64 offset = 0;
  while (offset < object->length) {
    LONGUINT64 left = object->length - offset;
    LONGINT64 want = static_cast<LONGINT64>(left < kPiece ? left : kPiece);
    LONGINT64 got = chm_retrieve_object(chm, object, ctx.buffer.data(), offset, want);
    // An object that ends before its listed length is a damaged archive.
    if (got <= 0) return false;
    if (!WriteAll(fd, ctx.buffer.data(), static_cast<size_t>(got))) return false;
    offset += static_cast<LONGUINT64>(got);
  }
  return true;
}

}  // namespace

ExtractContext::~ExtractContext() {
  if (lastDirFd >= 0) close(lastDirFd);
  if (rootFd >= 0) close(rootFd);
  std::free(root);
}

bool ObjectPathParts(const char* path, std::vector<std::string>& parts) {
  parts.clear();
  if (!path || path[0] != '/') return false;
  const char* p = path;
  while (*p) {
    while (*p == '/') ++p;
    const char* start = p;
    while (*p && *p != '/') ++p;
    std::string part(start, static_cast<size_t>(p - start));
    if (part.empty() || part == ".") continue;
    if (part == ".." || part.find('\\') != std::string::npos) return false;
    parts.push_back(std::move(part));
  }
  return true;
}

int MakeDirForPath(int rootFd, const std::vector<std::string>& parts, size_t count) {
  int fd = fcntl(rootFd, F_DUPFD_CLOEXEC, 0);
  for (size_t i = 0; i < count && fd >= 0; ++i) {
    const char* name = parts[i].c_str();
    if (mkdirat(fd, name, 0777) != 0 && errno != EEXIST) {
      close(fd);
      return -1;
    }
    int next = openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    close(fd);
    fd = next;
  }
  return fd;
}

int ExtractCallback(chmFile* chm, chmUnitInfo* object, void* context) {
  auto& ctx = *static_cast<ExtractContext*>(context);
  std::vector<std::string> parts;
  if (!ObjectPathParts(object->path, parts)) return CHM_ENUMERATOR_CONTINUE;
  size_t length = std::strlen(object->path);
  bool isFolder = object->path[length - 1] == '/';
  if (isFolder || parts.empty()) {
    // A folder entry makes its folders; nothing an archive names is deleted.
    int fd = MakeDirForPath(ctx.rootFd, parts, parts.size());
    if (fd < 0) {
      ctx.failed = true;
      return CHM_ENUMERATOR_FAILURE;
    }
    close(fd);
    return CHM_ENUMERATOR_CONTINUE;
  }

  std::string dir;
  for (size_t i = 0; i + 1 < parts.size(); ++i) dir += parts[i] + "/";
  if (ctx.lastDirFd < 0 || dir != ctx.lastDir) {
    if (ctx.lastDirFd >= 0) close(ctx.lastDirFd);
    ctx.lastDirFd = MakeDirForPath(ctx.rootFd, parts, parts.size() - 1);
    ctx.lastDir = dir;
  }
  int fd = ctx.lastDirFd < 0 ? -1
                             : openat(ctx.lastDirFd, parts.back().c_str(),
                                      O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  bool written = fd >= 0 && WriteObject(chm, object, fd, ctx);
  if (fd >= 0 && close(fd) != 0) written = false;
  if (!written) {
    ctx.failed = true;
    return CHM_ENUMERATOR_FAILURE;
  }

  if (std::strstr(object->path, ".hhc") || std::strstr(object->path, ".HHC")) {
    ctx.hhcPath = ctx.root;
    for (const std::string& part : parts) ctx.hhcPath += "/" + part;
  }
  return CHM_ENUMERATOR_CONTINUE;
}
