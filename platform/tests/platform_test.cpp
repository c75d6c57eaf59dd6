#include "platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

class TempHome : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/platform_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    oldHome_ = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", root_.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
  }
  void TearDown() override {
    setenv("HOME", oldHome_.c_str(), 1);
    os::RunProcess({"rm", "-rf", root_});
  }
  std::string root_, oldHome_;
};

TEST_F(TempHome, DocumentsDirFollowsUserDirsOrFallsBackToHome) {
  EXPECT_EQ(os::DocumentsDir(), root_);
  ASSERT_EQ(system(("mkdir -p " + root_ + "/.config").c_str()), 0);
  std::ofstream(root_ + "/.config/user-dirs.dirs")
      << "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente/\"\n";
  EXPECT_EQ(os::DocumentsDir(), root_ + "/Dokumente");
}

TEST(Process, ArgumentsArriveWhole) {
  char pattern[] = "/tmp/platform_proc_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::string out = std::string(pattern) + "/out.txt";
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
  os::RunProcess({"rm", "-rf", pattern});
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

TEST(CodePage, IsValidUtf8) {
  struct Case {
    std::string bytes;
    bool valid;
  } cases[] = {
      {"", true},
      {"ascii", true},
      {"\xC3\xA9", true},
      {"\xE4\xB8\xAD\xE6\x96\x87", true},
      {"\xF0\x9F\x98\x80", true},
      {"\xC3", false},
      {"\xC0\xAF", false},            // overlong
      {"\xED\xA0\x80", false},        // surrogate
      {"\xF4\x90\x80\x80", false},    // past U+10FFFF
      {"caf\xE9", false},
  };
  for (const Case& c : cases) EXPECT_EQ(os::IsValidUtf8(c.bytes), c.valid) << c.bytes;
}

TEST(CodePage, Utf8SafeCutNeverSplitsASequence) {
  const std::string text = "ab\xE4\xB8\xAD";  // "ab" + one 3-byte character
  EXPECT_EQ(os::Utf8SafeCut(text.data(), text.size(), 10), 5u);
  EXPECT_EQ(os::Utf8SafeCut(text.data(), text.size(), 5), 5u);
  EXPECT_EQ(os::Utf8SafeCut(text.data(), text.size(), 4), 2u);
  EXPECT_EQ(os::Utf8SafeCut(text.data(), text.size(), 3), 2u);
  EXPECT_EQ(os::Utf8SafeCut(text.data(), text.size(), 2), 2u);
}

}  // namespace
