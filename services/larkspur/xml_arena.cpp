#include "xml_arena.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlmemory.h>

#include "common/sanitized.h"

namespace {

// A chunk is two huge pages, aligned to one, so a tree of tens of MB costs a
// few dozen page faults. Chunks are never unmapped: a late free of one of our
// pointers, from any thread, is always recognised.
constexpr size_t kHugePage = 2u << 20;
constexpr size_t kChunkSize = 2 * kHugePage;
constexpr size_t kMaxChunks = 512;  // 2 GB; beyond that the C library serves
constexpr size_t kMaxRegions = 64;  // scopes open, or closed with memory still in use
constexpr size_t kWarmChunks = 4;   // kept resident between scopes; the rest are given back
// Each block has the size of its room in front (8 bytes), and the room is
// 16-byte aligned as malloc's: a chunk's top always sits 8 past a multiple of 16.
constexpr size_t kHeader = 8;
// Outstanding allocations of an open region are counted from this bias down,
// so a free from another thread never brings an open region to zero.
constexpr int64_t kOpenBias = int64_t{1} << 62;
// The owner's frees of blocks up to this size are kept for its next
// allocations: a tree built after another is freed takes its memory, and the
// parser's short-lived blocks go to the nodes that follow them, so a tree is
// about as dense as the C library's allocator makes it.
constexpr size_t kReusedBlock = 1024;
constexpr size_t kReuseClasses = kReusedBlock / 16;  // one bit each in Region::kept

struct Region;

struct Chunk {
  char* base = nullptr;               // set once, before the chunk is published
  char* top = nullptr;                // the owner's bump pointer
  std::atomic<Region*> region{nullptr};  // whose allocations it holds; null in the pool
  Chunk* next = nullptr;              // in its region's list or the pool's
};

struct Region {
  // kOpenBias minus frees by other threads while open; after the close, the
  // allocations not yet freed. Who brings it to zero gives the chunks back.
  std::atomic<int64_t> pending{0};
  int64_t allocations = 0;  // the owner's, while open
  int64_t ownFrees = 0;     // the owner's, while open
  Chunk* chunks = nullptr;
  Chunk* current = nullptr;
  void* freed[kReuseClasses] = {};  // the owner's freed blocks by size, linked through their rooms
  uint64_t kept = 0;                // the classes with blocks in `freed`
  Region* nextFree = nullptr;
};

Chunk gChunks[kMaxChunks];
std::atomic<size_t> gChunkCount{0};
std::atomic<uintptr_t> gLowest{UINTPTR_MAX};
std::atomic<uintptr_t> gHighest{0};
Region gRegions[kMaxRegions];
std::atomic<size_t> gWaiting{0};
bool gInstalled = false;

// The pool: chunks and regions between scopes.
std::mutex gLock;
Chunk* gWarm = nullptr;  // resident, newest first
size_t gWarmCount = 0;
Chunk* gCold = nullptr;  // given back to the kernel
Region* gFreeRegions = nullptr;
size_t gRegionsMade = 0;

// Initial-exec: the hooks read it on every call; a few bytes of static TLS,
// which glibc keeps spare for libraries loaded later.
__attribute__((tls_model("initial-exec"))) thread_local Region* tRegion = nullptr;

inline size_t& RoomOf(void* pointer) { return *reinterpret_cast<size_t*>(static_cast<char*>(pointer) - kHeader); }

inline size_t BlockFor(size_t size) { return (size + kHeader + 15) & ~size_t{15}; }

Chunk* ChunkOf(const void* pointer) {
  auto at = reinterpret_cast<uintptr_t>(pointer);
  if (at < gLowest.load(std::memory_order_acquire) || at >= gHighest.load(std::memory_order_acquire))
    return nullptr;
  size_t count = gChunkCount.load(std::memory_order_acquire);
  for (size_t i = 0; i < count; ++i) {
    if (at - reinterpret_cast<uintptr_t>(gChunks[i].base) < kChunkSize) return &gChunks[i];
  }
  return nullptr;
}

// A new chunk, registered; called with gLock held.
Chunk* MapChunk() {
  size_t count = gChunkCount.load(std::memory_order_relaxed);
  if (count == kMaxChunks) return nullptr;
  void* mapped = mmap(nullptr, kChunkSize + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  auto start = reinterpret_cast<uintptr_t>(mapped);
  uintptr_t base = (start + kHugePage - 1) & ~(kHugePage - 1);
  if (base > start) munmap(mapped, base - start);
  if (base + kChunkSize < start + kChunkSize + kHugePage)
    munmap(reinterpret_cast<void*>(base + kChunkSize), start + kHugePage - base);
#ifdef MADV_HUGEPAGE
  madvise(reinterpret_cast<void*>(base), kChunkSize, MADV_HUGEPAGE);  // refused where the kernel has none
#endif
  Chunk& chunk = gChunks[count];
  chunk.base = reinterpret_cast<char*>(base);
  if (base < gLowest.load(std::memory_order_relaxed)) gLowest.store(base, std::memory_order_release);
  if (base + kChunkSize > gHighest.load(std::memory_order_relaxed))
    gHighest.store(base + kChunkSize, std::memory_order_release);
  gChunkCount.store(count + 1, std::memory_order_release);
  return &chunk;
}

// Gives a region's chunks back to the pool once all it handed out is freed.
void Recycle(Region* region) {
  std::lock_guard<std::mutex> hold(gLock);
  for (Chunk* chunk = region->chunks; chunk;) {
    Chunk* next = chunk->next;
    chunk->region.store(nullptr, std::memory_order_relaxed);
    if (gWarmCount < kWarmChunks) {
      chunk->next = gWarm;
      gWarm = chunk;
      ++gWarmCount;
    } else {
      madvise(chunk->base, kChunkSize, MADV_DONTNEED);
      chunk->next = gCold;
      gCold = chunk;
    }
    chunk = next;
  }
  region->chunks = region->current = nullptr;
  region->nextFree = gFreeRegions;
  gFreeRegions = region;
  gWaiting.fetch_sub(1, std::memory_order_relaxed);
}

void Release(Region* region, int64_t count) {
  if (region->pending.fetch_sub(count, std::memory_order_acq_rel) == count) Recycle(region);
}

// The owner's next chunk, with room for at least `block` bytes.
Chunk* NextChunk(Region* region) {
  Chunk* chunk = nullptr;
  {
    std::lock_guard<std::mutex> hold(gLock);
    if (gWarm) {
      chunk = gWarm;
      gWarm = chunk->next;
      --gWarmCount;
    } else if (gCold) {
      chunk = gCold;
      gCold = chunk->next;
    } else {
      chunk = MapChunk();
    }
  }
  if (!chunk) return nullptr;
  chunk->top = chunk->base + kHeader;
  chunk->region.store(region, std::memory_order_release);
  chunk->next = region->chunks;
  region->chunks = chunk;
  region->current = chunk;
  return chunk;
}

// The owner's kept blocks of a class (`block` bytes, header included).
void Keep(Region* region, void* room, size_t block) {
  size_t kind = block / 16 - 1;
  *static_cast<void**>(room) = region->freed[kind];
  region->freed[kind] = room;
  region->kept |= uint64_t{1} << kind;
}

void* TakeKept(Region* region, size_t kind) {
  void* room = region->freed[kind];
  region->freed[kind] = *static_cast<void**>(room);
  if (!region->freed[kind]) region->kept &= ~(uint64_t{1} << kind);
  return room;
}

void* Allocate(Region* region, size_t size) {
  size_t block = BlockFor(size);
  if (block <= kReusedBlock && region->kept) {
    // The smallest kept block that fits, cut to size: the rest is kept as a
    // block of its own. libxml2 often grows a block at once (the HTML
    // parser's attribute values from 100 to 200 bytes) and frees it soon, so
    // without the cut its room would be lost or held by a smaller node.
    uint64_t fits = region->kept & (~uint64_t{0} << (block / 16 - 1));
    if (fits) {
      size_t found = static_cast<size_t>(__builtin_ctzll(fits));
      char* room = static_cast<char*>(TakeKept(region, found));
      size_t had = RoomOf(room) + kHeader;
      if (had > block) {
        RoomOf(room) = block - kHeader;
        char* rest = room + block;
        RoomOf(rest) = had - block - kHeader;
        Keep(region, rest, had - block);
      }
      ++region->allocations;
      return room;
    }
  }
  Chunk* chunk = region->current;
  if (!chunk || static_cast<size_t>(chunk->base + kChunkSize - chunk->top) < block) {
    chunk = NextChunk(region);
    if (!chunk) return nullptr;
  }
  char* room = chunk->top + kHeader;
  chunk->top += block;
  RoomOf(room) = block - kHeader;
  ++region->allocations;
  return room;
}

void* HookMalloc(size_t size) {
  Region* region = tRegion;
  if (region && size <= XmlArena::kLargeRequest) {
    if (void* room = Allocate(region, size)) return room;
  }
  return std::malloc(size);
}

void HookFree(void* pointer) {
  if (!pointer) return;
  Chunk* chunk = ChunkOf(pointer);
  if (!chunk) {
    std::free(pointer);
    return;
  }
  Region* region = chunk->region.load(std::memory_order_acquire);
  if (!region) return;  // freed twice: its chunk is in the pool already
  if (region == tRegion) {
    ++region->ownFrees;
    // The last block of the chunk being filled is taken back at once, others
    // of small sizes kept for reuse.
    char* room = static_cast<char*>(pointer);
    size_t block = RoomOf(room) + kHeader;
    if (chunk == region->current && room + block - kHeader == chunk->top) {
      chunk->top = room - kHeader;
    } else if (block <= kReusedBlock) {
      Keep(region, pointer, block);
    }
    return;
  }
  Release(region, 1);
}

void* HookRealloc(void* pointer, size_t size) {
  if (!pointer) return HookMalloc(size);
  Chunk* chunk = ChunkOf(pointer);
  if (!chunk) return std::realloc(pointer, size);
  char* room = static_cast<char*>(pointer);
  size_t had = RoomOf(room);
  if (size <= had) return pointer;
  Region* region = chunk->region.load(std::memory_order_acquire);
  // The last block of the chunk being filled grows in place.
  if (region && region == tRegion && size <= XmlArena::kLargeRequest && chunk == region->current &&
      room + had == chunk->top) {
    size_t block = BlockFor(size);
    if (static_cast<size_t>(chunk->base + kChunkSize - (room - kHeader)) >= block) {
      chunk->top = room - kHeader + block;
      RoomOf(room) = block - kHeader;
      return pointer;
    }
  }
  void* moved = HookMalloc(size);
  if (!moved) return nullptr;
  std::memcpy(moved, pointer, had);
  HookFree(pointer);
  return moved;
}

char* HookStrdup(const char* text) {
  size_t size = std::strlen(text) + 1;
  auto* copy = static_cast<char*>(HookMalloc(size));
  if (copy) std::memcpy(copy, text, size);
  return copy;
}

// Before any static constructor of the library's other files (their parser
// set-up among them), and so before libxml2 allocates through the hooks.
// Another copy of these hooks installed first (a second copy of this code in
// the process) keeps its own, and this copy's scopes stay off.
__attribute__((constructor(101))) void InstallHooks() {
#ifndef COMMON_SANITIZED
  xmlFreeFunc freeNow = nullptr;
  xmlMallocFunc mallocNow = nullptr;
  xmlReallocFunc reallocNow = nullptr;
  xmlStrdupFunc strdupNow = nullptr;
  if (xmlMemGet(&freeNow, &mallocNow, &reallocNow, &strdupNow) == 0 && freeNow == static_cast<xmlFreeFunc>(std::free) &&
      mallocNow == static_cast<xmlMallocFunc>(std::malloc) && reallocNow == static_cast<xmlReallocFunc>(std::realloc))
    gInstalled = xmlMemSetup(HookFree, HookMalloc, HookRealloc, HookStrdup) == 0;
#endif
  xmlInitParser();
}

}  // namespace

XmlArena::Scope::Scope() {
  if (!gInstalled) return;
  if (tRegion) {
    joined_ = true;
    return;
  }
  Region* region = nullptr;
  {
    std::lock_guard<std::mutex> hold(gLock);
    if (gFreeRegions) {
      region = gFreeRegions;
      gFreeRegions = region->nextFree;
    } else if (gRegionsMade < kMaxRegions) {
      region = &gRegions[gRegionsMade++];
    }
  }
  if (!region) return;
  region->pending.store(kOpenBias, std::memory_order_relaxed);
  region->allocations = region->ownFrees = 0;
  region->chunks = region->current = nullptr;
  std::fill(std::begin(region->freed), std::end(region->freed), nullptr);
  region->kept = 0;
  tRegion = region;
  region_ = region;
}

XmlArena::Scope::~Scope() {
  if (!region_) return;
  auto* region = static_cast<Region*>(region_);
  // The thread's last error keeps copies of its texts, made in the scope.
  xmlResetLastError();
  tRegion = nullptr;
  gWaiting.fetch_add(1, std::memory_order_relaxed);
  Release(region, kOpenBias - (region->allocations - region->ownFrees));
}

bool XmlArena::Installed() { return gInstalled; }

bool XmlArena::Owns(const void* pointer) { return ChunkOf(pointer) != nullptr; }

bool XmlArena::InScope() { return tRegion != nullptr; }

XmlArena::Stats XmlArena::CurrentStats() {
  Stats stats;
  stats.chunks = gChunkCount.load(std::memory_order_acquire);
  stats.waitingRegions = gWaiting.load(std::memory_order_relaxed);
  return stats;
}
