#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <libxml/HTMLtree.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlmemory.h>

#include "common/sanitized.h"
#include "convert_job.h"
#include "test_folder.h"
#include "xml_arena.h"
#include "xml_base.h"

namespace {

const std::string kCorpus = CONVERTER_CORPUS_DIR;
const std::string kPage = kCorpus + "/html/huge-page.html";

std::string Dump(xmlDocPtr doc) {
  xmlChar* text = nullptr;
  int size = 0;
  htmlDocDumpMemory(doc, &text, &size);
  std::string out(reinterpret_cast<const char*>(text), static_cast<size_t>(size));
  xmlFree(text);
  return out;
}

class XmlArenaTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef COMMON_SANITIZED
    GTEST_SKIP() << "the sanitizers keep libxml2 on the C library's allocator";
#endif
    ASSERT_TRUE(XmlArena::Installed());
    waiting_ = XmlArena::CurrentStats().waitingRegions;
  }
  // Every scope of the case has given its chunks back.
  void TearDown() override {
    if (!IsSkipped()) {
      EXPECT_EQ(XmlArena::CurrentStats().waitingRegions, waiting_);
    }
  }
  size_t waiting_ = 0;
};

TEST(XmlArenaHooks, InstalledExactlyWhenNotSanitized) {
#ifdef COMMON_SANITIZED
  EXPECT_FALSE(XmlArena::Installed());
  XmlArena::Scope scope;
  EXPECT_FALSE(scope.Active());
  void* p = xmlMalloc(64);
  EXPECT_FALSE(XmlArena::Owns(p));  // the sanitizer sees libxml2's own malloc
  xmlFree(p);
#else
  EXPECT_TRUE(XmlArena::Installed());
  xmlFreeFunc freeNow;
  xmlMallocFunc mallocNow;
  xmlReallocFunc reallocNow;
  xmlStrdupFunc strdupNow;
  ASSERT_EQ(xmlMemGet(&freeNow, &mallocNow, &reallocNow, &strdupNow), 0);
  EXPECT_NE(freeNow, static_cast<xmlFreeFunc>(free));
#endif
}

TEST_F(XmlArenaTest, OnlySmallRequestsInsideAScopeComeFromTheRegion) {
  void* before = xmlMalloc(64);
  void* small = nullptr;
  void* large = nullptr;
  char* copy = nullptr;
  {
    XmlArena::Scope scope;
    ASSERT_TRUE(scope.Active());
    EXPECT_TRUE(XmlArena::InScope());
    small = xmlMalloc(64);
    large = xmlMalloc(XmlArena::kLargeRequest + 1);
    copy = xmlMemStrdup("kept text");
    EXPECT_TRUE(XmlArena::Owns(small));
    EXPECT_TRUE(XmlArena::Owns(copy));
    EXPECT_FALSE(XmlArena::Owns(large));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(small) % 16, 0u);
    EXPECT_STREQ(copy, "kept text");
    xmlFree(small);
    xmlFree(large);
    xmlFree(copy);
    // A pointer from before the scope is the C library's, and freed there.
    xmlFree(before);
  }
  EXPECT_FALSE(XmlArena::InScope());
  void* after = xmlMalloc(64);
  EXPECT_FALSE(XmlArena::Owns(after));
  xmlFree(after);
}

TEST_F(XmlArenaTest, ReallocKeepsTheBytesAcrossTheLargeRequestThreshold) {
  std::vector<char> pattern(XmlArena::kLargeRequest * 2);
  for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<char>(i * 7 + 3);
  char* moved = nullptr;
  {
    XmlArena::Scope scope;
    auto* p = static_cast<char*>(xmlMalloc(100));
    ASSERT_TRUE(XmlArena::Owns(p));
    std::memcpy(p, pattern.data(), 100);
    void* between = xmlMalloc(40);  // so the block cannot grow in place
    p = static_cast<char*>(xmlRealloc(p, 1000));
    ASSERT_TRUE(XmlArena::Owns(p));
    ASSERT_EQ(std::memcmp(p, pattern.data(), 100), 0);
    std::memcpy(p, pattern.data(), 1000);
    p = static_cast<char*>(xmlRealloc(p, 2000));  // the last block grows where it is
    ASSERT_EQ(std::memcmp(p, pattern.data(), 1000), 0);
    std::memcpy(p, pattern.data(), 2000);
    p = static_cast<char*>(xmlRealloc(p, XmlArena::kLargeRequest + 10));
    EXPECT_FALSE(XmlArena::Owns(p));
    ASSERT_EQ(std::memcmp(p, pattern.data(), 2000), 0);
    std::memcpy(p, pattern.data(), XmlArena::kLargeRequest + 10);
    p = static_cast<char*>(xmlRealloc(p, pattern.size()));
    ASSERT_EQ(std::memcmp(p, pattern.data(), XmlArena::kLargeRequest + 10), 0);
    xmlFree(p);
    xmlFree(between);
    // A block of the region grown after its scope closed moves to the C library.
    moved = static_cast<char*>(xmlMalloc(300));
    std::memcpy(moved, pattern.data(), 300);
  }
  moved = static_cast<char*>(xmlRealloc(moved, 5000));
  EXPECT_FALSE(XmlArena::Owns(moved));
  EXPECT_EQ(std::memcmp(moved, pattern.data(), 300), 0);
  xmlFree(moved);
}

// Blocks freed, cut and grown in place never overlap: a long run of mixed
// requests with every live block's bytes checked before it goes.
TEST_F(XmlArenaTest, MixedWorkKeepsEveryBlocksBytes) {
  struct Block {
    unsigned char* at;
    size_t size;
    unsigned char mark;
  };
  auto whole = [](const Block& b) {
    for (size_t i = 0; i < b.size; ++i)
      if (b.at[i] != b.mark) return false;
    return true;
  };
  XmlArena::Scope scope;
  std::vector<Block> live;
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  for (int step = 0; step < 200000; ++step) {
    uint32_t r = next();
    size_t size = r % 7 == 0 ? 16 + r % 1500 : 1 + r % 250;
    unsigned char mark = static_cast<unsigned char>(step);
    if (live.empty() || r % 3 != 0) {
      auto* at = static_cast<unsigned char*>(xmlMalloc(size));
      ASSERT_NE(at, nullptr);
      std::memset(at, mark, size);
      live.push_back({at, size, mark});
      continue;
    }
    Block& b = live[next() % live.size()];
    ASSERT_TRUE(whole(b)) << "step " << step;
    if (r % 2 == 0) {
      // Grown (or shrunk) with its bytes, then filled anew.
      size_t grown = b.size + next() % 400;
      b.at = static_cast<unsigned char*>(xmlRealloc(b.at, grown));
      ASSERT_NE(b.at, nullptr);
      for (size_t i = 0; i < b.size; ++i) ASSERT_EQ(b.at[i], b.mark) << "step " << step;
      b.size = grown;
      b.mark = mark;
      std::memset(b.at, mark, grown);
    } else {
      xmlFree(b.at);
      b = live.back();
      live.pop_back();
    }
  }
  for (const Block& b : live) {
    EXPECT_TRUE(whole(b));
    xmlFree(b.at);
  }
}

// A document may outlive its scope: its memory is not handed out again until
// the last of it is freed, here from another thread.
TEST_F(XmlArenaTest, ATreeThatOutlivesItsScopeStaysWholeUntilFreedElsewhere) {
  xmlDocPtr kept = nullptr;
  {
    XmlArena::Scope scope;
    kept = ReadHtmlFile(kPage.c_str(), nullptr, HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(XmlArena::Owns(kept));
  }
  EXPECT_EQ(XmlArena::CurrentStats().waitingRegions, waiting_ + 1);
  const std::string before = Dump(kept);
  // Other scopes build and free trees meanwhile, on this thread and another.
  auto churn = [] {
    for (int i = 0; i < 2; ++i) {
      XmlArena::Scope scope;
      xmlDocPtr doc = ReadHtmlFile(kPage.c_str(), nullptr, HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
      ASSERT_NE(doc, nullptr);
      xmlFreeDoc(doc);
    }
  };
  churn();
  std::thread(churn).join();
  EXPECT_EQ(Dump(kept), before);
  std::thread([&] { xmlFreeDoc(kept); }).join();
  EXPECT_EQ(XmlArena::CurrentStats().waitingRegions, waiting_);
}

// A region's chunks serve the next scope once its trees are freed: repeated
// jobs do not map more memory.
TEST_F(XmlArenaTest, ChunksAreReusedByTheNextScope) {
  auto job = [] {
    XmlArena::Scope scope;
    xmlDocPtr doc = ReadHtmlFile(kPage.c_str(), nullptr, HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(XmlArena::Owns(doc));
    xmlFreeDoc(doc);
  };
  job();
  const size_t chunks = XmlArena::CurrentStats().chunks;
  for (int i = 0; i < 3; ++i) job();
  EXPECT_EQ(XmlArena::CurrentStats().chunks, chunks);
}

TEST_F(XmlArenaTest, AScopeInsideAnotherJoinsIt) {
  XmlArena::Scope outer;
  ASSERT_TRUE(outer.Active());
  void* first = xmlMalloc(32);
  {
    XmlArena::Scope inner;
    EXPECT_FALSE(inner.Active());
    EXPECT_TRUE(XmlArena::InScope());
  }
  // The inner scope's end leaves the outer one open.
  EXPECT_TRUE(XmlArena::InScope());
  void* second = xmlMalloc(32);
  EXPECT_TRUE(XmlArena::Owns(first));
  EXPECT_TRUE(XmlArena::Owns(second));
  xmlFree(first);
  xmlFree(second);
}

// Two threads in scopes at once, each freeing the other's blocks while both
// scopes are open.
TEST_F(XmlArenaTest, ScopesOnTwoThreadsFreeEachOthersBlocks) {
  constexpr int kBlocks = 20000;
  std::vector<void*> fromA(kBlocks), fromB(kBlocks);
  std::atomic<int> made{0};
  std::atomic<int> freed{0};
  auto run = [&](std::vector<void*>& mine, std::vector<void*>& theirs) {
    XmlArena::Scope scope;
    ASSERT_TRUE(scope.Active());
    for (int i = 0; i < kBlocks; ++i) {
      mine[i] = xmlMalloc(static_cast<size_t>(16 + i % 300));
      std::memset(mine[i], i & 0xFF, static_cast<size_t>(16 + i % 300));
    }
    made.fetch_add(1);
    while (made.load() < 2) std::this_thread::yield();
    for (int i = 0; i < kBlocks; ++i) {
      ASSERT_TRUE(XmlArena::Owns(theirs[i]));
      xmlFree(theirs[i]);
    }
    freed.fetch_add(1);
    // Our region stays open until the other thread has freed our blocks.
    while (freed.load() < 2) std::this_thread::yield();
  };
  std::thread a([&] { run(fromA, fromB); });
  std::thread b([&] { run(fromB, fromA); });
  a.join();
  b.join();
}

// The thread's last error keeps copies of its texts; they are made in the
// scope and cleared when it closes, so no stale text of a region is read later.
TEST_F(XmlArenaTest, TheThreadsLastErrorDoesNotOutliveTheScope) {
  xmlResetLastError();
  {
    XmlArena::Scope scope;
    const char broken[] = "<a><b></a>";
    xmlDocPtr doc = xmlReadMemory(broken, sizeof broken - 1, "broken.xml", nullptr,
                                  XML_PARSE_RECOVER | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc) xmlFreeDoc(doc);
    xmlErrorPtr error = xmlGetLastError();
    ASSERT_NE(error, nullptr);
    ASSERT_NE(error->message, nullptr);
    EXPECT_TRUE(XmlArena::Owns(error->message));
  }
  EXPECT_EQ(xmlGetLastError(), nullptr);
}

// The MOBI job builds and frees its trees in a region of its own and leaves
// none waiting (the tear-down checks it); its book is whole.
TEST_F(XmlArenaTest, TheMobiJobGivesItsRegionBack) {
  TempFolder work;
  const std::string epub = work / "book.epub";
  ASSERT_EQ(ConvertMobiToEpub((kCorpus + "/mobi/book-mobi6-palmdoc.mobi").c_str(), epub.c_str(),
                              work.path().c_str(), 0, nullptr),
            0);
  const size_t chunks = XmlArena::CurrentStats().chunks;
  EXPECT_GT(chunks, 0u);
  std::remove(epub.c_str());
  ASSERT_EQ(ConvertMobiToEpub((kCorpus + "/mobi/book-mobi6-palmdoc.mobi").c_str(), epub.c_str(),
                              work.path().c_str(), 0, nullptr),
            0);
  EXPECT_EQ(XmlArena::CurrentStats().chunks, chunks);
}

}  // namespace
