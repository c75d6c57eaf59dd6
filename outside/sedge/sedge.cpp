#include "sedge.h"

#include <zip.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "usable_cores.h"

namespace {

// Regular files under folder/relative, as "/" paths relative to folder, sorted
// so that the same folder always gives the same container.
bool ListFiles(const std::string& folder, const std::string& relative, std::vector<std::string>& out) {
  std::string path = relative.empty() ? folder : folder + "/" + relative;
  DIR* dir = opendir(path.c_str());
  if (!dir) return false;
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::string child = relative.empty() ? name : relative + "/" + name;
    struct stat st;
    if (lstat((folder + "/" + child).c_str(), &st) != 0) return false;
    if (S_ISDIR(st.st_mode)) {
      if (!ListFiles(folder, child, out)) return false;
    } else if (S_ISREG(st.st_mode)) {
      out.push_back(child);
    }  // links, sockets and devices stay out of the book
  }
  return true;
}

const int kLevel = 6;

// Files from this size on are deflated in pieces on several threads, as pigz
// does: each piece is primed with the 32 KB before it and ends on a byte
// boundary (a sync flush), so that the pieces join into one deflate stream.
// A piece for each worker, read in blocks: every piece costs a priming and a
// flush, so there are no more of them than there are threads to share them.
const size_t kBlock = 128 * 1024;
const size_t kWindow = 32 * 1024;
const off_t kPiecesFrom = 4 * kBlock;
const unsigned kMaxWorkers = 4;

bool ReadAt(int fd, unsigned char* buffer, size_t length, off_t offset) {
  while (length > 0) {
    ssize_t got = pread(fd, buffer, length, offset);
    if (got <= 0) {
      if (got < 0 && errno == EINTR) continue;
      return false;
    }
    buffer += got;
    length -= static_cast<size_t>(got);
    offset += got;
  }
  return true;
}

// Deflates `length` bytes at `in` into the end of `out` with the given flush.
bool DeflateInto(z_stream& stream, const unsigned char* in, size_t length, int flush, std::string& out) {
  stream.next_in = const_cast<unsigned char*>(in);
  stream.avail_in = static_cast<uInt>(length);
  size_t done = out.size();
  for (;;) {
    out.resize(done + deflateBound(&stream, stream.avail_in) + 16);
    stream.next_out = reinterpret_cast<unsigned char*>(&out[done]);
    stream.avail_out = static_cast<uInt>(out.size() - done);
    int status = deflate(&stream, flush);
    done = out.size() - stream.avail_out;
    if (status == Z_STREAM_ERROR) return false;
    if (flush == Z_FINISH ? status == Z_STREAM_END : stream.avail_in == 0 && stream.avail_out > 0) break;
  }
  out.resize(done);
  return true;
}

// The file of `size` bytes at fd in pieces; raw deflate data, and the CRC-32 of the file.
bool DeflatePieces(int fd, off_t size, std::string& out, zip_uint32_t& crc) {
  const size_t blocks = static_cast<size_t>((size + static_cast<off_t>(kBlock) - 1) / static_cast<off_t>(kBlock));
  const unsigned workers = std::min<unsigned>({UsableCores(), kMaxWorkers, static_cast<unsigned>(blocks)});
  const size_t piece = (blocks + workers - 1) / workers * kBlock;
  const size_t count = static_cast<size_t>((size + static_cast<off_t>(piece) - 1) / static_cast<off_t>(piece));
  std::vector<std::string> pieces(count);
  std::vector<uLong> sums(count, crc32(0, nullptr, 0));
  // Streams and buffers are made here, so that they come from this thread's
  // heap, which the book's earlier work has already grown, not from fresh arenas.
  struct Worker {
    z_stream stream{};
    std::vector<unsigned char> in;
  };
  std::vector<Worker> pool(count);
  bool ready = true;
  for (Worker& w : pool) {
    ready = deflateInit2(&w.stream, kLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK && ready;
    w.in.resize(kBlock);
  }
  for (std::string& p : pieces) p.reserve(deflateBound(&pool[0].stream, static_cast<uLong>(piece)) + 16);
  std::atomic<bool> failed{!ready};
  auto work = [&](size_t k) {
    z_stream& stream = pool[k].stream;
    unsigned char* in = pool[k].in.data();
    const off_t start = static_cast<off_t>(k * piece);
    const size_t length = static_cast<size_t>(std::min<off_t>(static_cast<off_t>(piece), size - start));
    bool ok = k == 0 || (ReadAt(fd, in, kWindow, start - static_cast<off_t>(kWindow)) &&
                         deflateSetDictionary(&stream, in, static_cast<uInt>(kWindow)) == Z_OK);
    for (size_t at = 0; ok && !failed && at < length; at += kBlock) {
      const size_t n = std::min(kBlock, length - at);
      const int flush = at + n < length ? Z_NO_FLUSH : k + 1 == count ? Z_FINISH : Z_SYNC_FLUSH;
      ok = ReadAt(fd, in, n, start + static_cast<off_t>(at)) && DeflateInto(stream, in, n, flush, pieces[k]);
      sums[k] = crc32(sums[k], in, static_cast<uInt>(n));
    }
    if (!ok) failed = true;
  };
  std::vector<std::thread> threads;
  for (size_t k = 1; ready && k < count; ++k) threads.emplace_back(work, k);
  if (ready) work(0);
  for (std::thread& t : threads) t.join();
  for (Worker& w : pool) deflateEnd(&w.stream);
  if (failed) return false;
  size_t total = 0;
  for (const std::string& p : pieces) total += p.size();
  out.clear();
  out.reserve(total);
  uLong sum = crc32(0, nullptr, 0);
  for (size_t k = 0; k < count; ++k) {
    out += pieces[k];
    std::string().swap(pieces[k]);
    off_t length = std::min<off_t>(static_cast<off_t>(piece), size - static_cast<off_t>(k * piece));
    sum = crc32_combine(sum, sums[k], length);
  }
  crc = static_cast<zip_uint32_t>(sum);
  return true;
}

// Deflates files for the container with one zlib stream that every file
// reuses: libzip would set up a fresh deflate state (and its buffers) for each
// entry, which costs more than the compression of a small page.
class Deflater {
 public:
  Deflater() { ok_ = deflateInit2(&stream_, kLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK; }
  ~Deflater() {
    if (ok_) deflateEnd(&stream_);
  }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // Raw deflate data of the file, its length and CRC-32.
  bool Compress(const std::string& path, std::string& out, zip_uint64_t& size, zip_uint32_t& crc) {
    if (!ok_ || deflateReset(&stream_) != Z_OK) return false;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    out.clear();
    struct stat st;
    if (fstat(fileno(file), &st) == 0 && st.st_size >= kPiecesFrom) {
      bool good = DeflatePieces(fileno(file), st.st_size, out, crc);
      size = static_cast<zip_uint64_t>(st.st_size);
      std::fclose(file);
      return good;
    }
    size = 0;
    uLong sum = crc32(0, nullptr, 0);
    bool good = true;
    int flush = Z_NO_FLUSH;
    while (good && flush != Z_FINISH) {
      size_t got = std::fread(in_, 1, sizeof in_, file);
      if (std::ferror(file)) good = false;
      flush = std::feof(file) ? Z_FINISH : Z_NO_FLUSH;
      sum = crc32(sum, in_, static_cast<uInt>(got));
      size += got;
      stream_.next_in = in_;
      stream_.avail_in = static_cast<uInt>(got);
      int status;
      do {
        stream_.next_out = out_;
        stream_.avail_out = sizeof out_;
        status = deflate(&stream_, flush);
        out.append(reinterpret_cast<char*>(out_), sizeof out_ - stream_.avail_out);
      } while (good && status == Z_OK && stream_.avail_out == 0);
      if (status == Z_STREAM_ERROR) good = false;
    }
    std::fclose(file);
    crc = static_cast<zip_uint32_t>(sum);
    return good;
  }

 private:
  z_stream stream_{};
  bool ok_ = false;
  unsigned char in_[64 * 1024];
  unsigned char out_[64 * 1024];
};

// A libzip source that hands over data deflated by us; libzip writes it as it
// is. The data is made when libzip first asks for the entry and dropped when
// it has been written, so only one file is held at a time.
struct DeflatedSource {
  Deflater* deflater;
  std::string path;
  time_t mtime;
  std::string data;
  bool made = false;
  zip_uint64_t size = 0;
  zip_uint64_t compressedSize = 0;
  zip_uint32_t crc = 0;
  size_t position = 0;
  zip_error_t error;

  bool Make() {
    if (!data.empty() || (made && compressedSize == 0)) return true;
    if (!deflater->Compress(path, data, size, crc)) {
      zip_error_set(&error, ZIP_ER_READ, 0);
      return false;
    }
    made = true;
    compressedSize = data.size();
    return true;
  }

  static zip_int64_t Callback(void* user, void* buffer, zip_uint64_t length, zip_source_cmd_t command) {
    auto* self = static_cast<DeflatedSource*>(user);
    switch (command) {
      case ZIP_SOURCE_OPEN:
        self->position = 0;
        return self->Make() ? 0 : -1;
      case ZIP_SOURCE_READ: {
        size_t left = self->data.size() - self->position;
        size_t n = length < left ? static_cast<size_t>(length) : left;
        std::memcpy(buffer, self->data.data() + self->position, n);
        self->position += n;
        return static_cast<zip_int64_t>(n);
      }
      case ZIP_SOURCE_CLOSE:
        std::string().swap(self->data);
        return 0;
      case ZIP_SOURCE_STAT: {
        if (!self->made && !self->Make()) return -1;
        auto* st = static_cast<zip_stat_t*>(buffer);
        zip_stat_init(st);
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_MTIME;
        st->size = self->size;
        st->comp_size = self->compressedSize;
        st->comp_method = ZIP_CM_DEFLATE;
        st->crc = self->crc;
        st->mtime = self->mtime;
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&self->error, buffer, length);
      case ZIP_SOURCE_FREE:
        zip_error_fini(&self->error);
        delete self;
        return 0;
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SUPPORTS, -1);
      default:
        zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  }
};

bool AddEntry(zip_t* archive, const std::string& name, zip_source_t* source) {
  if (!source) return false;
  if (zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
    zip_source_free(source);
    return false;
  }
  return true;
}

bool AddStored(zip_t* archive, const std::string& folder, const std::string& name) {
  zip_source_t* source = zip_source_file(archive, (folder + "/" + name).c_str(), 0, -1);
  if (!AddEntry(archive, name, source)) return false;
  return zip_set_file_compression(archive, zip_name_locate(archive, name.c_str(), 0), ZIP_CM_STORE, 0) == 0;
}

bool AddDeflated(zip_t* archive, Deflater& deflater, const std::string& folder, const std::string& name) {
  std::string path = folder + "/" + name;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  auto* state = new DeflatedSource{&deflater, path, st.st_mtime, {}, false, 0, 0, 0, 0, {}};
  zip_error_init(&state->error);
  zip_source_t* source = zip_source_function(archive, DeflatedSource::Callback, state);
  if (!source) {
    zip_error_fini(&state->error);
    delete state;
    return false;
  }
  return AddEntry(archive, name, source);
}

// The archive's own file, written under a passing name beside the output and
// renamed over it on commit, as libzip's file source does; its names come
// from a counter, not from the random generator of the crypto library that
// libzip would load for them (a few megabytes of memory for one name).
struct OutputSink {
  std::string path;
  std::string temp;
  FILE* file = nullptr;
  zip_error_t error;

  bool Begin() {
    static std::atomic<unsigned> counter{0};
    struct stat st;
    const bool replaces = stat(path.c_str(), &st) == 0;
    const mode_t mode = replaces ? (st.st_mode & 07777) : 0666;
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 100; ++tries) {
      temp = path + "." + std::to_string(getpid()) + "-" + std::to_string(counter++);
      fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
      if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return Fail(ZIP_ER_TMPOPEN);
    if (replaces) fchmod(fd, mode);  // the output keeps its own mode, as libzip's own source keeps it
    file = fdopen(fd, "wb");
    if (!file) {
      close(fd);
      unlink(temp.c_str());
      return Fail(ZIP_ER_TMPOPEN);
    }
    return true;
  }

  bool Commit() {
    bool ok = std::fclose(file) == 0;
    file = nullptr;
    if (ok && rename(temp.c_str(), path.c_str()) == 0) return true;
    int cause = errno;
    unlink(temp.c_str());
    errno = cause;
    return Fail(ok ? ZIP_ER_RENAME : ZIP_ER_WRITE);
  }

  void Rollback() {
    if (!file) return;
    std::fclose(file);
    file = nullptr;
    unlink(temp.c_str());
  }

  bool Fail(int code) {
    zip_error_set(&error, code, errno);
    return false;
  }

  static zip_int64_t Callback(void* user, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* self = static_cast<OutputSink*>(user);
    switch (command) {
      case ZIP_SOURCE_STAT:
        // Always a new archive: there is nothing to read back.
        zip_error_set(&self->error, ZIP_ER_READ, ENOENT);
        return -1;
      case ZIP_SOURCE_BEGIN_WRITE:
        return self->Begin() ? 0 : -1;
      case ZIP_SOURCE_WRITE:
        if (std::fwrite(data, 1, static_cast<size_t>(length), self->file) == length)
          return static_cast<zip_int64_t>(length);
        self->Fail(ZIP_ER_WRITE);
        return -1;
      case ZIP_SOURCE_SEEK_WRITE: {
        auto* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, &self->error);
        if (!args) return -1;
        if (fseeko(self->file, static_cast<off_t>(args->offset), args->whence) == 0) return 0;
        self->Fail(ZIP_ER_SEEK);
        return -1;
      }
      case ZIP_SOURCE_TELL_WRITE: {
        off_t at = ftello(self->file);
        if (at >= 0) return static_cast<zip_int64_t>(at);
        self->Fail(ZIP_ER_TELL);
        return -1;
      }
      case ZIP_SOURCE_COMMIT_WRITE:
        return self->Commit() ? 0 : -1;
      case ZIP_SOURCE_ROLLBACK_WRITE:
        self->Rollback();
        return 0;
      case ZIP_SOURCE_REMOVE:
        if (unlink(self->path.c_str()) == 0 || errno == ENOENT) return 0;
        self->Fail(ZIP_ER_REMOVE);
        return -1;
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&self->error, data, length);
      case ZIP_SOURCE_FREE:
        self->Rollback();
        zip_error_fini(&self->error);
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
        zip_error_set(&self->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  }
};

// A new archive that writes to `path` on zip_close.
zip_t* OpenOutput(const char* path) {
  auto* sink = new OutputSink{path, {}, nullptr, {}};
  zip_error_init(&sink->error);
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_function_create(OutputSink::Callback, sink, &error);
  zip_t* archive = nullptr;
  if (!source) {
    zip_error_fini(&sink->error);
    delete sink;
  } else if (!(archive = zip_open_from_source(source, ZIP_CREATE | ZIP_TRUNCATE, &error))) {
    zip_source_free(source);
  }
  zip_error_fini(&error);
  return archive;
}

}  // namespace

int MV_CreateEpubFromDir(const char* folder, const char* outputEpub) {
  if (!folder || !*folder || !outputEpub || !*outputEpub) return SEDGE_ERR_ARGUMENT;
  std::string root = folder;
  while (root.size() > 1 && root.back() == '/') root.pop_back();

  struct stat st;
  if (lstat((root + "/mimetype").c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return SEDGE_ERR_NO_MIMETYPE;
  std::vector<std::string> files;
  if (!ListFiles(root, "", files)) return SEDGE_ERR_READ_DIR;

  // The archive goes to a temporary file beside the output, renamed over the
  // output only when zip_close succeeds; zip_discard removes it.
  zip_t* archive = OpenOutput(outputEpub);
  if (!archive) return SEDGE_ERR_CREATE;
  Deflater deflater;
  bool ok = AddStored(archive, root, "mimetype");
  for (size_t i = 0; ok && i < files.size(); ++i) {
    if (files[i] != "mimetype") ok = AddDeflated(archive, deflater, root, files[i]);
  }
  if (!ok) {
    zip_discard(archive);
    return SEDGE_ERR_ADD;
  }
  if (zip_close(archive) != 0) {
    zip_discard(archive);
    return SEDGE_ERR_WRITE;
  }
  return 0;
}
