/*
 * Tests the nettle C utilities inside a temporary folder. The NettleTest fixture owns a TempFolder
 * and writes files into it, and Take turns each malloc'ed result into a std::string and frees it.
 * The tests cover the existence checks, deleting a tree that holds symbolic links and many
 * entries, the folder part of paths, time stamps, and reading, seeking and telling on a file
 * stream, including streams whose file failed to open.
 */
#include "nettle.h"
#include "test_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class NettleTest : public ::testing::Test {
 protected:
  // An empty root means TempFolder made no folder, so the test stops before it writes anywhere.
  void SetUp() override { ASSERT_FALSE(root_.empty()); }
  std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = root_ + "/" + name;
    WriteFile(path, bytes);
    return path;
  }
  // folder_ is declared before root_ and is therefore built first; root_'s initializer reads its
  // path, so swapping the two fields would read an unbuilt folder.
  TempFolder folder_;
  std::string root_ = folder_.path();
};

std::string Take(char* text) {
  // A null result becomes "(null)" so that a failed call compares unequal instead of building a
  // string from null.
  std::string copy = text ? text : "(null)";
  std::free(text);
  return copy;
}

TEST_F(NettleTest, ExistenceTellsFilesFromFolders) {
  std::string file = Write("a.txt", "x");
  EXPECT_TRUE(MVIsFileExists(file.c_str()));
  EXPECT_FALSE(MVIsFileExists(root_.c_str()));
  EXPECT_TRUE(MVIsFileOrDirExists(root_.c_str()));
  EXPECT_TRUE(MVIsFileOrDirExists(file.c_str()));
  EXPECT_FALSE(MVIsFileOrDirExists((root_ + "/missing").c_str()));
  EXPECT_FALSE(MVIsFileExists(nullptr));
  EXPECT_TRUE(MVIsStrNullOrEmpty(nullptr));
  EXPECT_TRUE(MVIsStrNullOrEmpty(""));
  EXPECT_FALSE(MVIsStrNullOrEmpty("a"));
}

TEST_F(NettleTest, DeleteDirRemovesTreeButNotLinkTargets) {
  std::string outside = root_ + "/outside";
  MVMkdir(outside.c_str());
  std::string kept = outside + "/kept.txt";
  std::ofstream(kept) << "keep";
  std::string tree = root_ + "/tree";
  MVMkdir(tree.c_str());
  MVMkdir((tree + "/sub").c_str());
  MVMkdir((tree + "/sub/deeper").c_str());
  std::ofstream(tree + "/sub/f.txt") << "x";
  std::ofstream(tree + "/sub/deeper/g.txt") << "x";
  // One link points at a folder and one at a file, both outside the tree; kept.txt and outside
  // surviving show that links were removed, not their targets.
  ASSERT_EQ(symlink(outside.c_str(), (tree + "/link").c_str()), 0);
  ASSERT_EQ(symlink(kept.c_str(), (tree + "/sub/file-link").c_str()), 0);
  // More entries than one block of the listing holds.
  for (int i = 0; i < 12000; ++i) std::ofstream(tree + "/page-" + std::to_string(i) + ".html");

  EXPECT_EQ(MVDeleteDir(tree.c_str()), 0);
  EXPECT_FALSE(MVIsFileOrDirExists(tree.c_str()));
  EXPECT_TRUE(MVIsFileExists(kept.c_str()));
  EXPECT_TRUE(MVIsFileOrDirExists(outside.c_str()));
  // A folder that never existed counts as deleted.
  EXPECT_EQ(MVDeleteDir((root_ + "/never-was").c_str()), 0);
}

TEST(NettleRunDirectory, Cases) {
  struct Case {
    const char* path;
    const char* folder;
  } cases[] = {
      {"/a/b/c.epub", "/a/b"}, {"/a//c.epub", "/a"}, {"/c.epub", "/"}, {"c.epub", ""},
      {"a/b/", "a/b"},
  };
  for (const Case& c : cases) EXPECT_EQ(Take(MVGetRunDirectory(c.path)), c.folder) << c.path;
}

TEST(NettleTime, PatternAndSize) {
  // 14 digits plus the terminator need 15 bytes, so 16 is enough.
  std::string stamp = Take(MVGetLocalCurrentTime("%Y%m%d%H%M%S", 16));
  EXPECT_EQ(stamp.size(), 14u);
  EXPECT_EQ(stamp.find_first_not_of("0123456789"), std::string::npos);
}

TEST_F(NettleTest, StreamReadsSeeksAndTells) {
  std::string path = Write("data.bin", "0123456789");
  char* paths[] = {const_cast<char*>(path.c_str())};
  MVFileStream* stream = MVFileStreamOpen(paths, 1, "rb");
  ASSERT_NE(stream, nullptr);
  ASSERT_NE(stream->files[0], nullptr);
  EXPECT_EQ(MVFileStreamSize(stream), 10);
  char buf[4] = {};
  EXPECT_EQ(MVFileStreamRead(buf, 3, 1, stream), 3);
  EXPECT_EQ(std::string(buf, 3), "012");
  // After three bytes are read, seeking 2 from the current position gives 5.
  MVFileStreamSeek(stream, 2, 1);
  EXPECT_EQ(MVFileStreamTell(stream), 5);
  MVFileStreamSeek(stream, 8, 0);
  // From offset 8 of the 10-byte file only 2 of the 4 bytes asked for remain.
  EXPECT_EQ(MVFileStreamRead(buf, 4, 1, stream), 2);
  MVFileStreamClose(stream);
}

TEST_F(NettleTest, StreamOfMissingFileOrFolderHasNullEntry) {
  // The missing file fails fopen, and the folder opens but is closed again by the fstat check;
  // both leave a null entry, so reads return 0.
  for (std::string path : {root_ + "/missing.bin", root_}) {
    char* paths[] = {const_cast<char*>(path.c_str())};
    MVFileStream* stream = MVFileStreamOpen(paths, 1, "rb");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->files[0], nullptr) << path;
    char buf[2];
    EXPECT_EQ(MVFileStreamRead(buf, 2, 1, stream), 0);
    MVFileStreamClose(stream);
  }
}

}  // namespace
