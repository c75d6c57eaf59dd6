// Rows that fail because a folder cannot be written say why: a full disk, a
// disk mounted read-only, a name a FAT disk does not take, for the output
// folder and the work folder. The disks are small file systems the test
// mounts, so it needs root; elsewhere it is skipped.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/tests/temp_home.h"
#include "jobs/tests/run_kind_tool.h"
#include "platform.h"
#include "staging_faults.h"
#include "test_folder.h"

namespace {

const std::string CORPUS = CONVERTER_CORPUS_DIR;

// A small memory disk mounted on a folder for the length of a test.
class Disk {
 public:
  Disk(const std::string& folder, const char* options) : folder_(folder) {
    mounted_ = mount("tmpfs", folder.c_str(), "tmpfs", 0, options) == 0;
  }
  ~Disk() {
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
  }
  Disk(const Disk&) = delete;
  Disk& operator=(const Disk&) = delete;
  bool mounted() const { return mounted_; }
  // Takes all the room left.
  void Fill() {
    int fd = open((folder_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const std::string block(64 * 1024, 'x');
    for (size_t size = block.size(); size > 0; size /= 2)
      while (write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
      }
    close(fd);
  }

 private:
  std::string folder_;
  bool mounted_ = false;
};

// The row fails, and what the tool printed.
std::string RunKind(const std::vector<std::string>& args, const std::string& scratch) {
  int exitCode = 0;
  std::string printed = RunKindTool(args, scratch, &exitCode);
  EXPECT_EQ(exitCode, 1) << "the row fails";
  return printed;
}

class UnwritableFolders : public TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    if (geteuid() != 0) GTEST_SKIP() << "mounting a test disk needs root";
  }
};

TEST_F(UnwritableFolders, AFullOrReadOnlyOutputDiskIsNamed) {
  const struct {
    const char* kind;
    const char* file;
    const char* options;
    bool fill;
    const char* why;
  } cases[] = {
      {"txt-epub", "txt/novel-generated.txt", "size=512k", true, "its disk is full"},
      {"pdf-text", "pdf/large-groff.pdf", "size=512k", true, "its disk is full"},
      {"txt-epub", "txt/utf8.txt", "size=512k,ro", false, "it is read-only"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.options);
    TempFolder scratch, out;
    Disk disk(out.path(), c.options);
    ASSERT_TRUE(disk.mounted());
    if (c.fill) disk.Fill();
    std::string printed = RunKind({c.kind, "--out", out.path(), CORPUS + "/" + c.file}, scratch.path());
    EXPECT_NE(printed.find("notice: The conversion failed (code "), std::string::npos) << printed;
    EXPECT_NE(printed.find("The output folder \"" + out.path() + "\" cannot be written: " + c.why + "."),
              std::string::npos)
        << printed;
  }
}

// MOBI to PDF with a full work folder fails as a folder that cannot be
// written (5), not as a book that cannot be read (3), and says which.
TEST_F(UnwritableFolders, AFullWorkFolderIsNamed) {
  TempFolder scratch, out;
  const std::string files = home().ToStdString() + "/Tandrel files";
  ASSERT_EQ(mkdir(files.c_str(), 0700), 0);
  Disk disk(files, "size=256k");
  ASSERT_TRUE(disk.mounted());
  ASSERT_EQ(mkdir((files + "/Osprey").c_str(), 0700), 0);
  disk.Fill();
  std::string printed =
      RunKind({"mobi-pdf", "--out", out.path(), CORPUS + "/mobi/book-mobi6-palmdoc.mobi"}, scratch.path());
  EXPECT_NE(printed.find("notice: The conversion failed (code 5).  The work folder \"" + files +
                         "/Osprey\" cannot be used: its disk is full."),
            std::string::npos)
      << printed;
  EXPECT_FALSE(IsFile(out / "book-mobi6-palmdoc.pdf"));
}

// The fields of /proc/PID/stat after the name: its state and its parent
// ('\0' and 0 once it is gone).
struct ProcessState {
  char state = 0;
  int parent = 0;
};

ProcessState StateOf(int pid) {
  ProcessState found;
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t end = stat.rfind(')');
  if (end != std::string::npos) std::sscanf(stat.c_str() + end + 1, " %c %d", &found.state, &found.parent);
  return found;
}

// A process ferrule whose parent is `parent`, 0 while there is none.
int FerruleChildOf(int parent) {
  std::error_code none;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", none)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (ReadFile(entry.path().string() + "/comm") != "ferrule\n") continue;
    const int pid = std::stoi(name);
    if (StateOf(pid).parent == parent) return pid;
  }
  return 0;
}

// What each process of the run is doing, for a run that did not end.
std::string ProcessesBelow(int pid) {
  std::string shown;
  for (int at = pid; at > 0; at = FerruleChildOf(at)) {
    ProcessState st = StateOf(at);
    shown += std::to_string(at) + " " + st.state + " " + ReadFile("/proc/" + std::to_string(at) + "/wchan") + "\n";
  }
  return shown;
}

// An output folder renamed while MOBI to PDF lays out its book: no PDF goes
// to the new name, and the row fails saying the folder is gone.
TEST_F(TempHome, AnOutputFolderRenamedDuringTheRunGetsNoPdfAndIsNamed) {
  TempFolder scratch, parent;
  const std::string out = parent / "out", moved = parent / "moved";
  ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
  os::ProcessOptions options;
  options.outputFile = scratch / "run.txt";
  // ferrule is held by the tests' seam once it has made its staging folder
  // in the output folder, before anything is written there, until the
  // test lets it go.
  const char* asan = std::getenv("ASAN_OPTIONS");
  options.env = {std::string("LD_PRELOAD=") + STAGING_FAULTS_LIBRARY,
                 std::string(staging_faults::kVariable) + "=hold-staging:" + out,
                 std::string("ASAN_OPTIONS=") + (asan && *asan ? std::string(asan) + ":" : "") +
                     "verify_asan_link_order=0"};
  const std::string held = parent / "held-staging";
  int run = os::StartProcess({std::string(CONVERTER_BINARY_DIR) + "/tools/run_kind/bin/run_kind", "mobi-pdf", "--out",
                              out, "--quiet", CORPUS + "/mobi/book-mobi6-original-images.mobi"},
                             options);
  ASSERT_GT(run, 0);
  while (!Exists(held)) {
    int status = 0;
    ASSERT_NE(waitpid(run, &status, WNOHANG), run) << "the run ended before it staged: " << ReadFile(options.outputFile);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(rename(out.c_str(), moved.c_str()), 0);
  ASSERT_EQ(unlink(held.c_str()), 0);
  // Waited for up to 200 s; a run still going then is shown as it stands.
  std::string stuck;
  for (int waited = 0;; ++waited) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(run), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == run) break;
    if (waited == 4000) {
      stuck = ProcessesBelow(run);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  os::ProcessResult end = os::WaitProcess(run, 0);
  const std::string printed = ReadFile(options.outputFile);
  EXPECT_EQ(stuck, "") << printed;
  EXPECT_EQ(end.exitCode, 1) << printed;
  EXPECT_FALSE(Exists(moved + "/book-mobi6-original-images.pdf"));
  EXPECT_NE(printed.find("notice: The conversion failed (code 5).  The output folder \"" + out +
                         "\" cannot be written: it is no longer there (it was moved, renamed or removed during "
                         "the conversion)."),
            std::string::npos)
      << printed;
}

}  // namespace
