// A merged book that cannot be written, through the developer tool that runs
// the program's loop with the real services: on a full disk no row of the
// book is logged "Finished", each row the book's failure marks is logged
// "Fail" with its code, and no book is left.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/tests/log_entries.h"
#include "core/tests/temp_home.h"
#include "platform.h"
#include "test_folder.h"

namespace {

const std::string CORPUS = std::string(CONVERTER_CORPUS_DIR) + "/";

// A small memory disk, filled to the last byte; CI runs the tests as root,
// who may mount one.
class FullDisk : public TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    ASSERT_EQ(0, mkdir(disk_.c_str(), 0755));
    if (mount("tmpfs", disk_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k") != 0)
      GTEST_SKIP() << "no memory disk can be mounted here: " << std::strerror(errno);
    mounted_ = true;
    std::ofstream filler(disk_ + "/filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
    }
  }
  void TearDown() override {
    if (mounted_) umount2(disk_.c_str(), MNT_DETACH);
    TempHome::TearDown();
  }

  TempFolder root_;
  const std::string disk_ = root_ / "disk";
  bool mounted_ = false;
};

size_t Count(const std::vector<std::string>& entries, const std::string& start) {
  size_t n = 0;
  for (const std::string& entry : entries) n += entry.rfind(start, 0) == 0 ? 1 : 0;
  return n;
}

TEST_F(FullDisk, AMergedBookThatCannotBeWrittenLogsNoRowFinished) {
  const struct {
    const char* kind;
    std::vector<std::string> files;
  } cases[] = {
      {"html-epub", {"html/broken-markup.html", "html/windows-1252-meta-charset.html"}},
      {"word-epub", {"docx/merge-part-1.docx", "docx/merge-part-2.docx"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    std::remove(ToServiceText(GetLogFilePath()).c_str());
    std::vector<std::string> argv = {std::string(CONVERTER_BINARY_DIR) + "/tools/run_kind/bin/run_kind", c.kind,
                                     "--merge", "merged", "--out", disk_, "--quiet"};
    for (const std::string& file : c.files) argv.push_back(CORPUS + file);
    os::ProcessOptions options;
    options.timeoutMs = 600000;  // a bound for a hang only
    options.outputFile = root_ / "run.txt";
    const os::ProcessResult run = os::RunProcess(argv, options);
    ASSERT_TRUE(run.started && !run.timedOut);
    EXPECT_EQ(1, run.exitCode) << ReadFile(options.outputFile);
    const std::vector<std::string> log = DailyLogEntries("");
    std::string shown;
    for (const std::string& entry : log) shown += entry + "\n";
    EXPECT_EQ(c.files.size(), Count(log, "Converting ")) << shown;
    EXPECT_EQ(0u, Count(log, "Finished ")) << shown;
    EXPECT_GE(Count(log, "Fail [] ["), 1u) << shown;
    EXPECT_EQ(0u, Count(log, "Fail [] [0]")) << shown;
    struct stat st;
    EXPECT_NE(0, lstat((disk_ + "/merged.epub").c_str(), &st));
  }
}

}  // namespace
