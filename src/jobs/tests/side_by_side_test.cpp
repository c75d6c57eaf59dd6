// Copies of the program side by side, sharing one work folder: each job's
// passing files lie in a folder of its own there, so two copies converting at
// the same time make the books each makes alone, and what a killed copy left
// is removed by the next run of any kind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/tests/temp_home.h"
#include "platform.h"
#include "our_folders.h"
#include "test_folder.h"

namespace {

const std::string CORPUS = CONVERTER_CORPUS_DIR;
const std::string RUN_KIND = std::string(CONVERTER_BINARY_DIR) + "/tools/run_kind/bin/run_kind";

std::vector<std::string> Arguments(const std::string& kind, const std::string& out, const std::string& file,
                                   const std::vector<std::string>& options = {}) {
  std::vector<std::string> argv = {RUN_KIND, kind};
  argv.insert(argv.end(), options.begin(), options.end());
  argv.insert(argv.end(), {"--out", out, "--quiet", file});
  return argv;
}

int RunToEnd(const std::vector<std::string>& argv, const std::string& scratch) {
  os::ProcessOptions options;
  options.timeoutMs = 200000;
  options.outputFile = scratch + "/run.txt";
  os::ProcessResult run = os::RunProcess(argv, options);
  EXPECT_TRUE(run.started && !run.timedOut) << ReadFile(options.outputFile);
  return run.exitCode;
}

int Start(const std::vector<std::string>& argv, const std::string& scratch) {
  os::ProcessOptions options;
  options.outputFile = scratch + "/run.txt";
  return os::StartProcess(argv, options);
}

// The first file under `folder` (two levels down at most) whose path ends in
// `tail`; "" when none is there yet.
std::string FindUnder(const std::string& folder, const std::string& tail) {
  std::error_code none;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, none);
       it != std::filesystem::recursive_directory_iterator(); it.increment(none)) {
    if (none) break;
    if (it.depth() > 4) it.disable_recursion_pending();
    const std::string path = it->path().string();
    if (path.size() >= tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0) return path;
  }
  return "";
}

// Waits until `tail` shows under folder while the process runs: false when
// the process ended first.
bool WaitWhileRunning(int pid, const std::string& folder, const std::string& tail) {
  while (FindUnder(folder, tail).empty()) {
    if (kill(pid, 0) != 0) return false;
    int status;
    if (waitpid(pid, &status, WNOHANG) == pid) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// A book's members and their bytes, its random identifier made one.
std::map<std::string, std::string> BookContent(const std::string& epub, const std::string& scratch) {
  TempFolder into;
  os::ProcessOptions options;
  options.outputFile = scratch + "/unzip.txt";
  EXPECT_EQ(os::RunProcess({"unzip", "-q", epub, "-d", into.path()}, options).exitCode, 0) << epub;
  std::map<std::string, std::string> members;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(into.path())) {
    if (!entry.is_regular_file()) continue;
    std::string bytes = ReadFile(entry.path().string());
    for (size_t at = bytes.find("urn:uuid:"); at != std::string::npos; at = bytes.find("urn:uuid:", at + 1))
      bytes.replace(at + 9, 36, std::string(36, '0'));
    members[entry.path().string().substr(into.path().size() + 1)] = bytes;
  }
  return members;
}

void ExpectSameBook(const std::string& alone, const std::string& together, const std::string& scratch) {
  const std::map<std::string, std::string> a = BookContent(alone, scratch), b = BookContent(together, scratch);
  std::vector<std::string> namesA, namesB;
  for (const auto& m : a) namesA.push_back(m.first);
  for (const auto& m : b) namesB.push_back(m.first);
  ASSERT_EQ(namesA, namesB) << together;
  for (const auto& m : a) EXPECT_TRUE(m.second == b.at(m.first)) << together << ": " << m.first << " differs";
}

std::string WorkFolder(const wxString& home) { return home.ToStdString() + "/Tandrel files/Osprey"; }

TEST_F(TempHome, TwoCopiesConvertingAtOnceMakeTheBooksEachMakesAlone) {
  TempFolder scratch, aloneText, aloneMobi, text, mobi;
  const std::string novel = CORPUS + "/txt/novel-generated.txt";
  const std::string book = CORPUS + "/mobi/book-mobi6-original-images.mobi";
  ASSERT_EQ(RunToEnd(Arguments("txt-epub", aloneText.path(), novel), scratch.path()), 0);
  ASSERT_EQ(RunToEnd(Arguments("mobi-epub", aloneMobi.path(), book), scratch.path()), 0);

  // The text book is paused with its pages half written while the other
  // copy makes its whole book in the same work folder, then goes on.
  int first = Start(Arguments("txt-epub", text.path(), novel), text.path());
  ASSERT_GT(first, 0);
  ASSERT_TRUE(WaitWhileRunning(first, WorkFolder(home()), "epub_temp/OEBPS/page-3.html"));
  ASSERT_EQ(kill(-first, SIGSTOP), 0);
  EXPECT_EQ(RunToEnd(Arguments("mobi-epub", mobi.path(), book), scratch.path()), 0);
  ASSERT_EQ(kill(-first, SIGCONT), 0);
  os::ProcessResult end = os::WaitProcess(first, 200000);
  EXPECT_EQ(end.exitCode, 0) << ReadFile(text / "run.txt");

  ExpectSameBook(aloneText / "novel-generated.epub", text / "novel-generated.epub", scratch.path());
  ExpectSameBook(aloneMobi / "book-mobi6-original-images.epub", mobi / "book-mobi6-original-images.epub",
                 scratch.path());
  EXPECT_EQ(OurFolders(WorkFolder(home())), 0u);
}

// A PDF to EPUB in image mode killed while it renders leaves its page images
// in the work folder; the next run, of another kind, removes them.
TEST_F(TempHome, AKilledJobsFilesGoWithTheNextRunOfAnyKind) {
  TempFolder scratch, out;
  int job = Start(Arguments("pdf-epub", out.path(), CORPUS + "/pdf/large-groff.pdf", {"--type", "Image Mode"}),
                  out.path());
  ASSERT_GT(job, 0);
  ASSERT_TRUE(WaitWhileRunning(job, WorkFolder(home()), "/1.jpg"));
  ASSERT_EQ(kill(-job, SIGKILL), 0);
  os::WaitProcess(job, 200000);
  ASSERT_FALSE(FindUnder(WorkFolder(home()), ".jpg").empty()) << "the killed job left its pages";

  EXPECT_EQ(RunToEnd(Arguments("pdf-text", out.path(), CORPUS + "/pdf/report-groff-ghostscript.pdf"), scratch.path()), 0);
  EXPECT_EQ(FindUnder(WorkFolder(home()), ".jpg"), "");
  EXPECT_EQ(OurFolders(WorkFolder(home())), 0u);
}

}  // namespace
