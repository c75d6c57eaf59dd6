// Deflates the files of a listing on a few threads, a bounded window of them
// ahead of the one the container is writing, in the container's order.
#ifndef SEDGE_DEFLATE_QUEUE_H
#define SEDGE_DEFLATE_QUEUE_H

#include <zlib.h>

struct libdeflate_compressor;

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "folder_listing.h"

class DeflateQueue {
 public:
  struct Entry {
    uint64_t size = 0;            // bytes of the file
    uint64_t compressedSize = 0;  // bytes of its raw deflate data
    uint32_t crc = 0;
  };
  // A buffer that grows without clearing what it gains. A large one is a
  // mapping of its own, in huge pages where the system gives them: a long
  // page's bytes then cost a few page faults, not one for every 4 KB.
  struct Bytes {
    struct Free {
      size_t mapped;  // the mapping's length, 0 for memory of new[] (and when value-initialised)
      void operator()(unsigned char* bytes) const;
    };
    std::unique_ptr<unsigned char[], Free> data;
    size_t size = 0;
    size_t capacity = 0;
    void Reserve(size_t wanted);
  };

  // `compressors` threads deflate at once, the writer's among them (one
  // alone has no workers); the data does not depend on their number.
  DeflateQueue(const FolderListing& listing, unsigned compressors);
  ~DeflateQueue();
  DeflateQueue(const DeflateQueue&) = delete;
  DeflateQueue& operator=(const DeflateQueue&) = delete;

  // The file's entry once it is deflated, files taken in listing order. False
  // (with errno's cause in error()) when it could not be read.
  bool Finish(uint32_t file, Entry& entry);
  // Opens the finished file's data for Read.
  bool Open(uint32_t file);
  size_t Read(void* buffer, size_t length);
  // The file is written: its room goes to the files after it.
  void Close(uint32_t file);

  int error() const { return error_; }
  bool readFailed() const { return readFailed_; }

 private:
  struct Job {
    uint32_t file;
    uint32_t piece;
  };
  struct Slot {
    Bytes data;
    uLong crc = 0;
    uint64_t length = 0;
    size_t job = SIZE_MAX;  // the job whose data it holds, once done
    int error = 0;
  };
  struct Compressor {
    z_stream stream{};
    std::unique_ptr<unsigned char[]> in;
    bool ready = false;
    libdeflate_compressor* whole = nullptr;  // for the files deflated in one call
    libdeflate_compressor* quick = nullptr;  // the faster level, for large files that lose little by it
    Bytes file;                              // such a file's bytes, the buffer kept for the next
  };

  bool Claimable() const;
  void Work(Compressor& compressor);
  void RunLocked(std::unique_lock<std::mutex>& lock, Compressor& compressor);
  void Run(size_t job, Compressor& compressor);
  void RunWhole(int fd, Slot& slot, Compressor& compressor);
  static libdeflate_compressor* ChooseLevel(const Bytes& file, Bytes& scratch, Compressor& compressor);
  bool WaitFor(size_t job);
  void Prepare(size_t job);

  const FolderListing& listing_;
  std::vector<Job> jobs_;
  std::vector<uint32_t> firstJob_;  // per file, and one past the last
  std::vector<Slot> slots_;
  std::unique_ptr<Compressor[]> compressors_;
  unsigned compressorCount_ = 0;
  std::vector<std::thread> threads_;

  std::mutex mutex_;
  std::condition_variable room_;  // a worker waits for a job in the window
  std::condition_variable done_;  // the writer waits for its job
  size_t claimed_ = 0;            // jobs handed out
  size_t released_ = 0;           // jobs written and their slots free
  size_t awaited_ = SIZE_MAX;
  unsigned sleeping_ = 0;
  bool stop_ = false;

  // The file being written (the writer's own, no lock).
  uint32_t current_ = UINT32_MAX;
  Entry entry_;
  size_t readJob_ = 0;
  size_t readAt_ = 0;
  int error_ = 0;
  bool readFailed_ = false;
};

#endif
