// The office process behind a run of Word files, through the developer tool
// that runs the program's loop with the real services: the run's end, Stop
// under a file and a killed program each leave no office process behind.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "core/tests/temp_home.h"
#include "platform.h"
#include "processes_of.h"
#include "test_folder.h"

namespace {

const std::string kDoc = std::string(CONVERTER_CORPUS_DIR) + "/doc/libreoffice-word97-book.doc";

bool BridgeHere() {
  os::ProcessOptions options;
  options.timeoutMs = 60000;
  return os::RunProcess({"/usr/bin/python3", "-I", "-c", "import uno"}, options).exitCode == 0;
}

// Polls until `done` holds or a generous limit passes (the office suite may
// take long to start on a loaded machine; the limit only ends a broken case).
template <typename F>
bool Within(int seconds, F done) {
  for (int i = 0; i < seconds * 20; ++i) {
    if (done()) return true;
    usleep(50000);
  }
  return done();
}

class WordOfficeRun : public TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    if (!os::IsOfficeConverterInstalled()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    if (!BridgeHere()) GTEST_SKIP() << "python3-uno is not installed: the office process is not kept";
    for (int i = 0; i < 3; ++i) {
      std::string copy = in_ / ("book" + std::to_string(i) + ".doc");
      WriteFile(copy, ReadFile(kDoc));
      files_.push_back(copy);
    }
  }

  // run_kind word-epub on the copies, as the program runs a list of them.
  int Start() {
    std::vector<std::string> argv = {std::string(CONVERTER_BINARY_DIR) + "/tools/run_kind/bin/run_kind", "word-epub",
                                     "--word", "--out", out_.path()};
    argv.insert(argv.end(), files_.begin(), files_.end());
    os::ProcessOptions options;
    options.outputFile = in_ / "run.txt";
    return os::StartProcess(argv, options);
  }

  // The office process of the run, once it has started.
  std::vector<int> Office() const {
    std::vector<int> office;
    for (int pid : ProcessesOf(home().ToStdString()))
      if (ReadFile("/proc/" + std::to_string(pid) + "/comm").rfind("soffice", 0) == 0) office.push_back(pid);
    return office;
  }

  std::vector<std::string> WorkFolderEntries() const {
    std::vector<std::string> names;
    std::error_code none;
    for (const auto& e : std::filesystem::directory_iterator(home().ToStdString() + "/Tandrel files/Osprey", none))
      names.push_back(e.path().filename().string());
    return names;
  }

  TempFolder in_, out_;
  std::vector<std::string> files_;
};

struct EndCase {
  const char* name;
  int signal;  // sent to the program once its office process runs; 0: none
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class WordOfficeRunEnd : public WordOfficeRun, public ::testing::WithParamInterface<EndCase> {};

// Each way a run ends: the office process is gone when the program is, and
// nothing of it is left in the work folder.
TEST_P(WordOfficeRunEnd, LeavesNoOfficeProcess) {
  const EndCase& c = GetParam();
  int pid = Start();
  ASSERT_GT(pid, 0);
  if (c.signal) {
    bool started = Within(100, [this] { return !Office().empty(); });
    if (!started) kill(pid, SIGKILL);
    ASSERT_TRUE(started) << ReadFile(in_ / "run.txt");
    // A frozen office never ends the file by itself: only Stop ends it.
    if (c.signal == SIGINT)
      for (int office : Office()) kill(office, SIGSTOP);
    kill(pid, c.signal);
  }
  os::ProcessResult run = os::WaitProcess(pid, 110000);
  std::string printed = ReadFile(in_ / "run.txt");
  ASSERT_FALSE(run.timedOut) << printed;
  if (c.signal == 0) {
    EXPECT_EQ(0, run.exitCode) << printed;
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(IsFile(out_ / ("book" + std::to_string(i) + ".epub"))) << i;
    }
  }
  // Stop under the first file ends the office at once and marks the row stopped.
  if (c.signal == SIGINT) {
    EXPECT_NE(std::string::npos, printed.find("status 0 4 2 0")) << printed;
  }
  if (c.signal == SIGKILL) {
    // The kernel's parent-death signal ends the office; it is given time to.
    EXPECT_TRUE(Within(100, [this] { return ProcessesOf(home().ToStdString()).empty(); }));
  } else {
    // The program ended its office process before it ended itself.
    EXPECT_EQ(std::vector<int>{}, ProcessesOf(home().ToStdString()));
    for (const std::string& name : WorkFolderEntries()) {
      EXPECT_NE(0u, name.rfind(".cvtmp-", 0)) << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Ends, WordOfficeRunEnd,
                         ::testing::Values(EndCase{"RunEnds", 0}, EndCase{"Stop", SIGINT},
                                           EndCase{"ProgramKilled", SIGKILL}),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

}  // namespace
