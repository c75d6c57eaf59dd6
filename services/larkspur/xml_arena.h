// A region allocator behind libxml2's memory hooks: while a thread holds an
// XmlArena::Scope, libxml2's small allocations on that thread are bumped out
// of a few big chunks, and their frees cost nothing; the chunks go back for
// the next scope once every allocation made in them has been freed. Other
// threads, and any thread outside a scope, get the C library's allocator.
//
// The hooks are installed when the library loads (never under the
// sanitizers, which must see libxml2's own allocations). A free of one of
// our pointers is recognised on any thread at any time: the chunks are never
// unmapped. A document built in a scope may outlive it: its chunks then wait
// until the last of its memory is freed, wherever that happens.
#ifndef LARKSPUR_XML_ARENA_H
#define LARKSPUR_XML_ARENA_H

#include <cstddef>

class XmlArena {
 public:
  // Requests above this go to the C library even inside a scope: the parser's
  // input and output buffers, which grow by realloc.
  static constexpr size_t kLargeRequest = 64 * 1024;

  // Opens a scope on this thread (a scope inside another on the same thread
  // joins the outer one). Whether it is active: false when the hooks are not
  // installed or no region is left.
  class Scope {
   public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    bool Active() const { return region_ != nullptr; }

   private:
    void* region_ = nullptr;  // the region this scope opened, null when joined or off
    bool joined_ = false;
  };

  // Whether libxml2 allocates through these hooks in this process.
  static bool Installed();
  // Whether `pointer` is inside one of the chunks (for the tests).
  static bool Owns(const void* pointer);
  // Whether this thread is in a scope.
  static bool InScope();

  struct Stats {
    size_t chunks = 0;         // mapped, in use or kept
    size_t waitingRegions = 0; // closed, with memory not yet freed
  };
  static Stats CurrentStats();
};

#endif
