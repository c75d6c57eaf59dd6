#include "platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <signal.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "test_folder.h"

namespace {

class TempHome : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = home_.path();
    ASSERT_FALSE(root_.empty());
    oldHome_ = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", root_.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
  }
  void TearDown() override { setenv("HOME", oldHome_.c_str(), 1); }
  TempFolder home_;
  std::string root_, oldHome_;
};

TEST_F(TempHome, DocumentsDirFollowsUserDirsOrFallsBackToHome) {
  EXPECT_EQ(os::DocumentsDir(), root_);
  ASSERT_TRUE(std::filesystem::create_directories(root_ + "/.config"));
  std::ofstream(root_ + "/.config/user-dirs.dirs")
      << "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente/\"\n";
  EXPECT_EQ(os::DocumentsDir(), root_ + "/Dokumente");
}

TEST(Process, ArgumentsArriveWhole) {
  TempFolder dir;
  ASSERT_FALSE(dir.path().empty());
  std::string out = dir / "out.txt";
  os::ProcessOptions options;
  options.outputFile = out;
  const std::string tricky = "-a b 'c' \"d\" $(touch pwned) ; |x";
  os::ProcessResult r = os::RunProcess({"printf", "%s\n", tricky}, options);
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.exitCode, 0);
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), tricky + "\n");
  EXPECT_NE(access("pwned", F_OK), 0);
}

TEST(Process, ExitCodeTimeoutAndMissingProgram) {
  EXPECT_EQ(os::RunProcess({"sh", "-c", "exit 3"}).exitCode, 3);
  os::ProcessOptions quick;
  quick.timeoutMs = 200;
  os::ProcessResult slow = os::RunProcess({"sleep", "30"}, quick);
  EXPECT_TRUE(slow.timedOut);
  EXPECT_FALSE(os::RunProcess({"/nonexistent/program"}).started);
  EXPECT_FALSE(os::RunProcess({}).started);
  // Standard input is closed: cat ends at once.
  os::ProcessOptions bounded;
  bounded.timeoutMs = 5000;
  EXPECT_EQ(os::RunProcess({"cat"}, bounded).exitCode, 0);
}

// A folder of its own for a test's files.
class ProcessFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = folder_.path();
    ASSERT_FALSE(dir_.empty());
  }
  TempFolder folder_;
  // The process id a script wrote into a file, 0 when it wrote none.
  int PidFrom(const std::string& name) {
    std::ifstream in(dir_ + "/" + name);
    int pid = 0;
    in >> pid;
    return pid;
  }
  std::string dir_;
};

// A process that has not ended; a zombie nobody reaps (no init in a
// container) counts as ended.
bool Alive(int pid) {
  if (pid <= 0 || kill(pid, 0) != 0) return false;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  size_t paren = line.rfind(')');
  return paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] != 'Z';
}

// A signalled process ends once the system has delivered the signal: give it
// up to two seconds on a busy machine.
bool EndsSoon(int pid) {
  for (int i = 0; i < 400 && Alive(pid); ++i) usleep(5000);
  return !Alive(pid);
}

// The helper a program leaves running in its group is killed while the
// program's own process is still unreaped: its id is still the group's when
// the group is signalled, and the helper never sees the leader gone.
TEST_F(ProcessFolder, GroupIsSignalledBeforeTheLeaderIsReaped) {
  std::string script =
      "leader=$$; (while [ -e /proc/$leader ]; do :; done; echo reaped > '" + dir_ + "/seen') &"
      " echo $! > '" + dir_ + "/helper'";
  os::ProcessResult r = os::RunProcess({"sh", "-c", script});
  EXPECT_EQ(r.exitCode, 0);
  int helper = PidFrom("helper");
  ASSERT_GT(helper, 0);
  EXPECT_TRUE(EndsSoon(helper));
  EXPECT_NE(access((dir_ + "/seen").c_str(), F_OK), 0);
}

TEST_F(ProcessFolder, StopEndsTheWholeGroup) {
  std::string script = "sleep 30 & echo $! > '" + dir_ + "/helper'; wait";
  int pid = os::StartProcess({"sh", "-c", script});
  ASSERT_GT(pid, 0);
  auto helperStarted = [&] { return PidFrom("helper") > 0; };
  os::ProcessResult r = os::WaitProcessUnlessStopped(pid, helperStarted, 30000);
  EXPECT_TRUE(r.started);
  EXPECT_TRUE(r.stopped);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, -1);
  EXPECT_TRUE(EndsSoon(PidFrom("helper")));
}

TEST_F(ProcessFolder, ProgramDeafToTermIsKilledAfterTheGrace) {
  // An ignored SIGTERM is inherited across exec: sleep ignores it too.
  std::string script = "trap '' TERM; echo $$ > '" + dir_ + "/leader'; sleep 30";
  int pid = os::StartProcess({"sh", "-c", script});
  ASSERT_GT(pid, 0);
  os::ProcessResult r =
      os::WaitProcessUnlessStopped(pid, [&] { return PidFrom("leader") > 0; }, 100);
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.exitCode, -1);
  EXPECT_TRUE(EndsSoon(pid));
}

// The child's umask is the one asked for, whatever ours is, and whether or not
// it ends with its parent; its output file is made under it.
TEST(Process, ChildGetsTheUmaskAskedFor) {
  TempFolder dir;
  const mode_t ours = umask(0);
  for (bool endWithParent : {false, true}) {
    for (int mask : {-1, 077}) {
      SCOPED_TRACE(std::to_string(endWithParent) + " " + std::to_string(mask));
      std::string out = dir / ("umask-" + std::to_string(endWithParent) + std::to_string(mask));
      os::ProcessOptions options;
      options.outputFile = out;
      options.endWithParent = endWithParent;
      options.umask = mask;
      ASSERT_EQ(os::RunProcess({"sh", "-c", "umask"}, options).exitCode, 0);
      std::ifstream in(out);
      std::string line;
      std::getline(in, line);
      EXPECT_EQ(line, mask < 0 ? "0000" : "0077");
      struct stat st;
      ASSERT_EQ(stat(out.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, mask < 0 ? 0644u : 0600u);
    }
  }
  umask(ours);
}

TEST(Process, WaitWithoutStopGivesTheExitCode) {
  int calls = 0;
  os::ProcessResult r = os::WaitProcessUnlessStopped(os::StartProcess({"sh", "-c", "exit 7"}),
                                                     [&] { return ++calls < 0; });
  EXPECT_TRUE(r.started);
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(r.exitCode, 7);
  EXPECT_FALSE(os::WaitProcessUnlessStopped(-1, [] { return true; }).started);
  // No stop function: a plain wait.
  EXPECT_EQ(os::WaitProcessUnlessStopped(os::StartProcess({"true"}), nullptr).exitCode, 0);
}

TEST(Process, FindProgramOnPath) {
  EXPECT_FALSE(os::FindProgram("sh").empty());
  EXPECT_EQ(os::FindProgram("surely-no-such-program-here"), "");
}

TEST(OpenFolder, GoesThroughReplaceableOpener) {
  std::string seen;
  os::FolderOpener old = os::SetFolderOpener([&](const std::string& p) {
    seen = p;
    return true;
  });
  EXPECT_TRUE(os::OpenFolder("/tmp/a b"));
  EXPECT_EQ(seen, "/tmp/a b");
  os::SetFolderOpener(old);
}

// The desktop's opener, xdg-open on PATH, is handed the folder or address
// as one argument; without one nothing starts and the answer is false.
TEST(OpenFolder, FoldersAndPagesGoToTheDesktopsOpenerWhenThereIsOne) {
  TempFolder folder;
  const std::string dir = folder.path();
  const std::string seen = dir + "/seen";
  const char* path = std::getenv("PATH");
  const std::string savedPath = path ? path : "";
  os::FolderOpener saved = os::SetFolderOpener(nullptr);

  setenv("PATH", dir.c_str(), 1);
  EXPECT_FALSE(os::OpenFolder("/tmp/a b"));
  EXPECT_FALSE(os::OpenUrl("https://help.example/a b"));

  const std::string opener = dir + "/xdg-open";
  {
    std::ofstream script(opener);
    script << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << seen << "'\n";
  }
  chmod(opener.c_str(), 0755);
  EXPECT_TRUE(os::OpenFolder("/tmp/a b"));
  EXPECT_TRUE(os::OpenUrl("https://help.example/a b"));
  setenv("PATH", savedPath.c_str(), 1);
  os::SetFolderOpener(saved);

  // The opener runs on its own; its record shows once it has.
  std::string text;
  for (int i = 0; i < 500 && std::count(text.begin(), text.end(), '\n') < 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(seen);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  EXPECT_EQ(text.find("/tmp/a b\n") != std::string::npos, true) << text;
  EXPECT_EQ(text.find("https://help.example/a b\n") != std::string::npos, true) << text;
}

TEST(CodePage, Windows1252ToUtf8) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"caf\xE9", "caf\xC3\xA9"},
      {"\x80", "\xE2\x82\xAC"},
      {"\x93quoted\x94", "\xE2\x80\x9Cquoted\xE2\x80\x9D"},
      {"\x81", "\xC2\x81"},
      {"\xFF", "\xC3\xBF"},
  };
  for (const Case& c : cases) EXPECT_EQ(os::Windows1252ToUtf8(c.in), c.out) << c.in;
}

}  // namespace
