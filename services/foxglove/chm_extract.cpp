#include "chm_extract.h"

#include <cerrno>
#include <chm_lib.h>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "object_path.h"

namespace {

const size_t kPiece = 32768;
// chmlib reads a compressed block into a buffer this much larger than a block.
const uint64_t kBlockSlack = 6144;

const char kResetTable[] =
    "::DataSpace/Storage/MSCompressed/Transform/{7FC28940-9D31-11D0-9B27-00A0C91E9C7C}/"
    "InstanceData/ResetTable";
const char kContent[] = "::DataSpace/Storage/MSCompressed/Content";
const char kControlData[] = "::DataSpace/Storage/MSCompressed/ControlData";

uint64_t Little(const unsigned char* p, int bytes) {
  uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | p[i];
  return value;
}

// Reads size bytes at offset of an object stored uncompressed (a plain read
// inside chmlib, bounded by the object).
bool ReadStored(chmFile* chm, chmUnitInfo& object, uint64_t offset, unsigned char* out, size_t size) {
  if (object.space != CHM_UNCOMPRESSED || offset > object.length || size > object.length - offset)
    return false;
  return chm_retrieve_object(chm, &object, out, offset, static_cast<LONGINT64>(size)) ==
         static_cast<LONGINT64>(size);
}

bool IsPowerOfTwo(uint64_t value) { return value && !(value & (value - 1)); }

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
  // A compressed object past what the reset table covers makes chmlib read
  // beyond its buffers.
  if (object->space == CHM_COMPRESSED &&
      (object->start > ctx.compressedSize || object->length > ctx.compressedSize - object->start))
    return false;
  ctx.buffer.resize(kPiece);
  LONGUINT64 offset = 0;
  while (offset < object->length) {
    LONGUINT64 left = object->length - offset;
    LONGINT64 want = static_cast<LONGINT64>(left < kPiece ? left : kPiece);
    LONGINT64 got = chm_retrieve_object(chm, object, ctx.buffer.data(), offset, want);
    // An object that ends before its listed length is a damaged archive.
    if (got <= 0 || got > want) return false;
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

bool CheckCompression(chmFile* chm, ExtractContext& context) {
  context.compressedSize = 0;
  chmUnitInfo reset, content, control;
  // Without these chmlib reads no compressed object at all.
  if (chm_resolve_object(chm, kResetTable, &reset) != CHM_RESOLVE_SUCCESS ||
      chm_resolve_object(chm, kContent, &content) != CHM_RESOLVE_SUCCESS ||
      chm_resolve_object(chm, kControlData, &control) != CHM_RESOLVE_SUCCESS ||
      reset.space != CHM_UNCOMPRESSED || content.space != CHM_UNCOMPRESSED ||
      control.space != CHM_UNCOMPRESSED)
    return true;

  unsigned char head[40];
  if (!ReadStored(chm, control, 0, head, 24) || std::memcmp(head + 4, "LZXC", 4) != 0) return false;
  uint64_t version = Little(head + 8, 4), interval = Little(head + 12, 4),
           window = Little(head + 16, 4), perReset = Little(head + 20, 4);
  if (version == 2) {
    interval *= 0x8000;
    window *= 0x8000;
  }
  // LZX windows are 32 KB to 2 MB; chmlib divides by half the window, and
  // its block count between resets must not be 0.
  if (!IsPowerOfTwo(window) || window < (1u << 15) || window > (1u << 21) || interval > UINT32_MAX ||
      perReset == 0 || interval / (window / 2) == 0 || interval / (window / 2) * perReset > UINT32_MAX)
    return false;

  if (!ReadStored(chm, reset, 0, head, 40)) return false;
  uint64_t blocks = Little(head + 4, 4), tableOffset = Little(head + 12, 4),
           uncompressed = Little(head + 16, 8), compressed = Little(head + 24, 8),
           blockLength = Little(head + 32, 8);
  if (!IsPowerOfTwo(blockLength) || blockLength < (1u << 15) || blockLength > window ||
      compressed > content.length || uncompressed > blocks * blockLength ||
      tableOffset > reset.length || blocks > (reset.length - tableOffset) / 8)
    return false;
  // Every block's compressed length must fit chmlib's buffer.
  const uint64_t most = blockLength + kBlockSlack;
  uint64_t previous = 0;
  unsigned char piece[8 * 4096];
  for (uint64_t i = 0; i < blocks;) {
    size_t count = static_cast<size_t>(blocks - i < 4096 ? blocks - i : 4096);
    if (!ReadStored(chm, reset, tableOffset + 8 * i, piece, 8 * count)) return false;
    for (size_t k = 0; k < count; ++k, ++i) {
      uint64_t start = Little(piece + 8 * k, 8);
      if (i > 0 && (start < previous || start - previous > most)) return false;
      previous = start;
    }
  }
  if (blocks > 0 && (compressed < previous || compressed - previous > most)) return false;
  context.compressedSize = uncompressed;
  return true;
}

int ExtractCallback(chmFile* chm, chmUnitInfo* object, void* context) {
  auto& ctx = *static_cast<ExtractContext*>(context);
  if (!ctx.seen.insert(object->path).second) {
    ctx.failed = true;
    return CHM_ENUMERATOR_FAILURE;
  }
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
