#include "deflate_queue.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <new>
#include <system_error>

#include <libdeflate.h>

namespace {

// zlib's level for the files deflated as a stream.
const int kLevel = 6;
// libdeflate's level for the files deflated whole: no larger than zlib's
// level 6 (about 1 % smaller on books) in about 60 % of its time. Level 6,
// faster still, made a page of a small vocabulary 5 % larger than zlib's.
const int kWholeLevel = 7;
// Level 6 takes two thirds of level 7's time, and most long pages lose
// little by it (a long book about 1.5 %), but some much more (a page of a
// small vocabulary 6 %). A file from kQuickFrom on is tried on a sample from
// its middle at both levels; within kQuickLoss the whole goes at level 6.
// The sample's loss runs about half the whole file's.
const int kQuickLevel = 6;
const size_t kQuickFrom = 1024 * 1024;
const size_t kSample = 64 * 1024;
const double kQuickLoss = 1.015;
// Files below this are read and deflated whole in one call (libdeflate);
// larger ones go through zlib's stream in pieces, so that no file is ever
// held whole in memory.
const off_t kWholeBelow = 32 * 1024 * 1024;

// Files from this size on are deflated in pieces, as pigz does: each piece is
// primed with the 32 KB before it and ends on a byte boundary (a sync flush),
// so that the pieces join into one deflate stream. Where the pieces start
// depends on the file's size alone, so the data is the same on any number of
// threads; every piece costs a priming and a flush, hence only a few.
const size_t kBlock = 128 * 1024;
const size_t kWindow = 32 * 1024;
const off_t kPiecesFrom = 4 * kBlock;
const uint64_t kMaxPieces = 4;

// Deflated jobs held ahead of the writer: memory stays bounded however many
// files the book has. At least as many as a file has pieces.
const size_t kSlots = 16;
// A slot's buffer above this is given back once written, not kept for the next job.
const size_t kKeep = 256 * 1024;
// Bytes of the book for each compressor beyond the writer's own.
const uint64_t kBytesForACompressor = 512 * 1024;
// Buffers from this size on are mapped on their own, in huge pages.
const size_t kHugePage = 2 * 1024 * 1024;

static_assert(kPiecesFrom < kWholeBelow, "a file deflated whole is one piece");

bool Whole(off_t size) { return size < kWholeBelow; }

uint64_t PieceSize(off_t size) {
  if (Whole(size)) return static_cast<uint64_t>(size);
  const uint64_t blocks = (static_cast<uint64_t>(size) + kBlock - 1) / kBlock;
  return (blocks + kMaxPieces - 1) / kMaxPieces * kBlock;
}

uint32_t PieceCount(off_t size) {
  const uint64_t piece = PieceSize(size);
  return piece == 0 ? 1 : static_cast<uint32_t>((static_cast<uint64_t>(size) + piece - 1) / piece);
}

// Room for the deflate data of `length` bytes: a whole file's, or a piece's
// with a sync flush's marker.
size_t Bound(uint64_t length, bool whole) {
  return whole ? libdeflate_deflate_compress_bound(nullptr, static_cast<size_t>(length))
               : compressBound(static_cast<uLong>(length)) + 16;
}

// Reads up to `length` bytes at `offset`; a short count is the end of the file.
ssize_t ReadSome(int fd, unsigned char* buffer, size_t length, off_t offset) {
  size_t done = 0;
  while (done < length) {
    ssize_t got = pread(fd, buffer + done, length - done, offset + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<size_t>(got);
    // A regular file reads short only at its end: no second call to learn it.
    if (done < length) break;
  }
  return static_cast<ssize_t>(done);
}

}  // namespace

void DeflateQueue::Bytes::Free::operator()(unsigned char* bytes) const {
  if (mapped) munmap(bytes, mapped);
  else delete[] bytes;
}

void DeflateQueue::Bytes::Reserve(size_t wanted) {
  if (wanted <= capacity) return;
  size_t grown = std::max(wanted, capacity * 2);
  std::unique_ptr<unsigned char[], Free> more;
  if (grown >= kHugePage) {
    // Mapped with a huge page's room to spare, the mapping starts on a huge
    // page's boundary; what lies before and after is given back.
    grown = (grown + kHugePage - 1) / kHugePage * kHugePage;
    void* at = mmap(nullptr, grown + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) throw std::bad_alloc();
    const uintptr_t start = reinterpret_cast<uintptr_t>(at);
    const uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > start) munmap(at, aligned - start);
    const uintptr_t end = aligned + grown, mappedEnd = start + grown + kHugePage;
    if (mappedEnd > end) munmap(reinterpret_cast<void*>(end), mappedEnd - end);
    madvise(reinterpret_cast<void*>(aligned), grown, MADV_HUGEPAGE);  // only a hint
    more = std::unique_ptr<unsigned char[], Free>(reinterpret_cast<unsigned char*>(aligned), Free{grown});
  } else {
    more = std::unique_ptr<unsigned char[], Free>(new unsigned char[grown], Free{0});
  }
  if (size > 0) std::memcpy(more.get(), data.get(), size);
  data = std::move(more);
  capacity = grown;
}

namespace {

// Deflates `length` bytes at `in` onto the end of `out` with the given flush.
bool DeflateInto(z_stream& stream, const unsigned char* in, size_t length, int flush, DeflateQueue::Bytes& out) {
  stream.next_in = const_cast<unsigned char*>(in);
  stream.avail_in = static_cast<uInt>(length);
  for (;;) {
    out.Reserve(out.size + deflateBound(&stream, stream.avail_in) + 16);
    stream.next_out = out.data.get() + out.size;
    stream.avail_out = static_cast<uInt>(out.capacity - out.size);
    int status = deflate(&stream, flush);
    out.size = out.capacity - stream.avail_out;
    if (status == Z_STREAM_ERROR) return false;
    if (flush == Z_FINISH ? status == Z_STREAM_END : stream.avail_in == 0 && stream.avail_out > 0) return true;
  }
}

}  // namespace

DeflateQueue::DeflateQueue(const FolderListing& listing, unsigned compressors) : listing_(listing), slots_(kSlots) {
  const std::vector<FolderListing::File>& files = listing.files();
  firstJob_.reserve(files.size() + 1);
  for (uint32_t f = 0; f < files.size(); ++f) {
    firstJob_.push_back(static_cast<uint32_t>(jobs_.size()));
    for (uint32_t k = 0, n = PieceCount(files[f].size); k < n; ++k) jobs_.push_back({f, k});
  }
  firstJob_.push_back(static_cast<uint32_t>(jobs_.size()));
  uint64_t bytes = 0;
  bool anyWhole = false, anyStreamed = false, anyLarge = false;
  for (const FolderListing::File& file : files) {
    bytes += static_cast<uint64_t>(file.size);
    (Whole(file.size) ? anyWhole : anyStreamed) = true;
    anyLarge = anyLarge || (Whole(file.size) && static_cast<size_t>(file.size) >= kQuickFrom);
  }
  // The writer is one of the compressors; a single core has it alone, and so
  // does a small book, whose deflating takes less than a thread's start and
  // a compressor's first use.
  const uint64_t wanted = std::min<uint64_t>(std::max(compressors, 1u), 1 + bytes / kBytesForACompressor);
  const unsigned workers = static_cast<unsigned>(std::min<uint64_t>(wanted, std::max<size_t>(jobs_.size(), 1))) - 1;
  compressorCount_ = workers + 1;
  // Streams and buffers are made on this thread, so that they come from its
  // heap, which the book's earlier work has already grown, not from fresh
  // arenas of the workers; only those of the kinds of file the book has.
  compressors_.reset(new Compressor[compressorCount_]);
  for (unsigned c = 0; c < compressorCount_; ++c) {
    Compressor& w = compressors_[c];
    if (anyStreamed) {
      w.ready = deflateInit2(&w.stream, kLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
      w.in.reset(new unsigned char[kBlock]);
    }
    if (anyWhole) w.whole = libdeflate_alloc_compressor(kWholeLevel);
    if (anyLarge) w.quick = libdeflate_alloc_compressor(kQuickLevel);
  }
  for (size_t j = 0; j < kSlots && j < jobs_.size(); ++j) Prepare(j);
  threads_.reserve(workers);
  for (unsigned c = 0; c < workers; ++c) {
    try {
      threads_.emplace_back(&DeflateQueue::Work, this, std::ref(compressors_[c]));
    } catch (const std::system_error&) {
      break;  // fewer threads; the writer deflates what is left
    }
  }
}

DeflateQueue::~DeflateQueue() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  room_.notify_all();
  for (std::thread& t : threads_) t.join();
  for (unsigned c = 0; c < compressorCount_; ++c) {
    if (compressors_[c].ready) deflateEnd(&compressors_[c].stream);
    libdeflate_free_compressor(compressors_[c].whole);
    libdeflate_free_compressor(compressors_[c].quick);
  }
}

bool DeflateQueue::Claimable() const { return claimed_ < jobs_.size() && claimed_ < released_ + kSlots; }

// Takes the next job under the lock and runs it without.
void DeflateQueue::RunLocked(std::unique_lock<std::mutex>& lock, Compressor& compressor) {
  const size_t job = claimed_++;
  lock.unlock();
  Run(job, compressor);
  lock.lock();
  slots_[job % kSlots].job = job;
  if (awaited_ == job) done_.notify_one();
}

void DeflateQueue::Work(Compressor& compressor) {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stop_) {
    if (Claimable()) {
      RunLocked(lock, compressor);
      continue;
    }
    ++sleeping_;
    room_.wait(lock);
    --sleeping_;
  }
}

void DeflateQueue::Run(size_t job, Compressor& compressor) {
  const FolderListing::File& file = listing_.files()[jobs_[job].file];
  Slot& slot = slots_[job % kSlots];
  slot.data.size = 0;
  slot.crc = crc32(0, nullptr, 0);
  slot.length = 0;
  slot.error = 0;
  const bool whole = Whole(file.size);
  z_stream& stream = compressor.stream;
  unsigned char* in = compressor.in.get();
  if (whole ? !compressor.whole : !compressor.ready || deflateReset(&stream) != Z_OK) {
    slot.error = ENOMEM;
    return;
  }
  int fd = openat(listing_.root(), listing_.Name(file), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    slot.error = errno;
    return;
  }
  if (whole) {
    RunWhole(fd, slot, compressor);
    close(fd);
    return;
  }
  const uint64_t piece = PieceSize(file.size);
  const uint32_t k = jobs_[job].piece;
  const bool last = k + 1 == PieceCount(file.size);
  const off_t start = static_cast<off_t>(k * piece);
  const off_t end = start + static_cast<off_t>(piece);
  bool ok = k == 0 || (ReadSome(fd, in, kWindow, start - static_cast<off_t>(kWindow)) == static_cast<ssize_t>(kWindow) &&
                       deflateSetDictionary(&stream, in, static_cast<uInt>(kWindow)) == Z_OK);
  // The last piece reads to the end of the file, whatever its size now;
  // the others read their length exactly.
  for (off_t at = start; ok;) {
    size_t want;
    if (!last) want = static_cast<size_t>(std::min<off_t>(static_cast<off_t>(kBlock), end - at));
    else if (at < file.size) want = static_cast<size_t>(std::min<off_t>(static_cast<off_t>(kBlock), file.size - at + 1));
    else want = at == file.size ? 1 : kBlock;
    ssize_t got = ReadSome(fd, in, want, at);
    if (got < 0 || (!last && static_cast<size_t>(got) != want)) {
      slot.error = got < 0 ? errno : EIO;  // a file that shrank is no whole file
      ok = false;
      break;
    }
    const size_t n = static_cast<size_t>(got);
    const bool final = last ? n < want : at + static_cast<off_t>(n) == end;
    const int flush = !final ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
    slot.crc = crc32(slot.crc, in, static_cast<uInt>(n));
    ok = DeflateInto(stream, in, n, flush, slot.data);
    if (!ok) slot.error = ENOMEM;
    at += static_cast<off_t>(n);
    slot.length += n;
    if (final) break;
  }
  close(fd);
}

// A file read whole, to its end whatever its size now, and deflated in one call.
void DeflateQueue::RunWhole(int fd, Slot& slot, Compressor& compressor) {
  Bytes& file = compressor.file;
  file.size = 0;
  for (;;) {
    // One byte more than the file is thought to hold, so its end is seen at once.
    struct stat st;
    const size_t expected = fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
    file.Reserve(std::max(file.size, expected) + 1);
    ssize_t got = ReadSome(fd, file.data.get() + file.size, file.capacity - file.size, static_cast<off_t>(file.size));
    if (got < 0) {
      slot.error = errno;
      return;
    }
    file.size += static_cast<size_t>(got);
    if (file.size < file.capacity) break;
  }
  slot.crc = libdeflate_crc32(0, file.data.get(), file.size);
  slot.length = file.size;
  slot.data.Reserve(Bound(file.size, true));
  slot.data.size = libdeflate_deflate_compress(ChooseLevel(file, slot.data, compressor), file.data.get(), file.size,
                                               slot.data.data.get(), slot.data.capacity);
  if (slot.data.size == 0) slot.error = ENOMEM;
  // A large file's buffer is not kept for the small ones after it.
  if (file.capacity > kKeep) file = Bytes();
}

// The compressor for a file read whole: the quick one when a sample of a
// large file loses little by it. The sample is deflated into `scratch`,
// which has room for the whole file's data. The choice depends on the
// file's bytes alone.
libdeflate_compressor* DeflateQueue::ChooseLevel(const Bytes& file, Bytes& scratch, Compressor& compressor) {
  if (!compressor.quick || file.size < kQuickFrom) return compressor.whole;
  const unsigned char* sample = file.data.get() + (file.size - kSample) / 2;
  const size_t slow = libdeflate_deflate_compress(compressor.whole, sample, kSample, scratch.data.get(), scratch.capacity);
  const size_t quick = libdeflate_deflate_compress(compressor.quick, sample, kSample, scratch.data.get(), scratch.capacity);
  return slow > 0 && quick > 0 && static_cast<double>(quick) <= kQuickLoss * static_cast<double>(slow) ? compressor.quick
                                                                                                      : compressor.whole;
}

bool DeflateQueue::WaitFor(size_t job) {
  std::unique_lock<std::mutex> lock(mutex_);
  while (slots_[job % kSlots].job != job) {
    // The writer deflates rather than waits: one of the compressors is its.
    if (Claimable()) {
      RunLocked(lock, compressors_[threads_.size()]);
      continue;
    }
    awaited_ = job;
    done_.wait(lock);
    awaited_ = SIZE_MAX;
  }
  return slots_[job % kSlots].error == 0;
}

// Sizes a slot's buffer for its next job here, on the writer's thread.
void DeflateQueue::Prepare(size_t job) {
  Slot& slot = slots_[job % kSlots];
  const FolderListing::File& file = listing_.files()[jobs_[job].file];
  const uint64_t piece = PieceSize(file.size);
  const uint64_t start = jobs_[job].piece * piece;
  const uint64_t length = std::min<uint64_t>(piece, static_cast<uint64_t>(file.size) - start);
  const size_t bound = Bound(length, Whole(file.size));
  if (slot.data.capacity > std::max(kKeep, bound)) slot.data = Bytes();
  slot.data.Reserve(bound);
}

bool DeflateQueue::Finish(uint32_t file, Entry& entry) {
  if (file == current_) {
    entry = entry_;
    return true;
  }
  if (file >= firstJob_.size() - 1 || firstJob_[file] != released_) {
    error_ = EINVAL;  // only the next file in order can be written
    return false;
  }
  Entry made;
  uLong crc = crc32(0, nullptr, 0);
  for (size_t j = firstJob_[file]; j < firstJob_[file + 1]; ++j) {
    if (!WaitFor(j)) {
      error_ = slots_[j % kSlots].error;
      readFailed_ = true;
      return false;
    }
    const Slot& slot = slots_[j % kSlots];
    crc = j == firstJob_[file] ? slot.crc : crc32_combine(crc, slot.crc, static_cast<z_off_t>(slot.length));
    made.size += slot.length;
    made.compressedSize += slot.data.size;
  }
  made.crc = static_cast<uint32_t>(crc);
  current_ = file;
  entry_ = made;
  entry = made;
  return true;
}

bool DeflateQueue::Open(uint32_t file) {
  Entry entry;
  if (!Finish(file, entry)) return false;
  readJob_ = firstJob_[file];
  readAt_ = 0;
  return true;
}

size_t DeflateQueue::Read(void* buffer, size_t length) {
  auto* out = static_cast<char*>(buffer);
  size_t done = 0;
  const size_t end = firstJob_[current_ + 1];
  while (done < length && readJob_ < end) {
    const Bytes& data = slots_[readJob_ % kSlots].data;
    const size_t n = std::min(length - done, data.size - readAt_);
    std::memcpy(out + done, data.data.get() + readAt_, n);
    done += n;
    readAt_ += n;
    if (readAt_ == data.size) {
      ++readJob_;
      readAt_ = 0;
    }
  }
  return done;
}

void DeflateQueue::Close(uint32_t file) {
  if (file != current_ || firstJob_[file + 1] <= released_) return;
  const size_t end = firstJob_[file + 1];
  for (size_t j = released_; j < end; ++j)
    if (j + kSlots < jobs_.size()) Prepare(j + kSlots);
  std::lock_guard<std::mutex> lock(mutex_);
  released_ = end;
  // Sleeping workers are woken once half the window is free (or all that is
  // left fits), not for every file: a wake-up costs more than a small page.
  const size_t free = released_ + kSlots - claimed_;
  if (sleeping_ > 0 && claimed_ < jobs_.size() && (free >= kSlots / 2 || claimed_ + free >= jobs_.size()))
    room_.notify_all();
}
