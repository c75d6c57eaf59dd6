// Starts the staged program as a user would and closes its window.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform.h"
#include "test_folder.h"
#include "x11_client.h"

namespace {

// The title that both the main window and the error box of a failed start carry; windows are found
// by it.
const char kTitle[] = "Tandrel Osprey";

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test finds and closes windows through the X server, so none can run without a display.
    ASSERT_TRUE(x11_.Connected()) << "no display";
    home_ = folder_.path();
    ASSERT_FALSE(home_.empty());
  }

  // Runs the program until its window shows, closes it, and returns its exit code.
  int StartAndClose(std::vector<std::string> argv, std::vector<std::string> env = {}) {
    os::ProcessOptions options;
    // The program looks for its settings and documents inside the test folder. Extra variables
    // come after these, so a test can add LANG and LC_ALL.
    options.env = {"HOME=" + home_, "XDG_CONFIG_HOME=" + home_ + "/.config"};
    options.env.insert(options.env.end(), env.begin(), env.end());
    options.outputFile = home_ + "/output.txt";
    int pid = os::StartProcess(argv, options);
    EXPECT_GT(pid, 0);
    unsigned long window = x11_.WaitForWindow(kTitle, pid, 20000);
    EXPECT_NE(window, 0ul) << "the main window did not appear; output: " << ReadFile(options.outputFile);
    if (window) {
      EXPECT_TRUE(x11_.RequestClose(window));
    }
    // Without a window nothing was closed, so no time is given to wait for an exit.
    os::ProcessResult result = os::WaitProcess(pid, window ? 20000 : 0);
    EXPECT_FALSE(result.timedOut) << "the program did not exit after its window was closed";
    return result.exitCode;
  }

  std::string Program() const { return std::string(CONVERTER_STAGE_DIR) + "/bin/converter"; }
  std::string ConfigPath() const { return home_ + "/Tandrel files/Osprey/OSPREY_KVOR.cfg"; }

  guitest::X11Client x11_;
  TempFolder folder_;
  std::string home_;
};

// The first start writes the settings with the default output folder. A second start must leave
// the file byte for byte the same, so loading and saving round-trip.
TEST_F(StartupTest, FirstStartWritesSettingsAndSecondKeepsThem) {
  ASSERT_EQ(StartAndClose({Program()}), 0);
  EXPECT_TRUE(IsDir(home_ + "/Tandrel/Osprey"));
  EXPECT_TRUE(IsDir(home_ + "/Tandrel files/Osprey"));
  std::string first = ReadFile(ConfigPath());
  // Only the opening of the empty element is matched, so either written form of it passes.
  EXPECT_NE(first.find("<last-convert-dir"), std::string::npos) << first;
  EXPECT_NE(first.find("<last-output-dir>" + home_ + "/Tandrel/Osprey</last-output-dir>"), std::string::npos)
      << first;

  ASSERT_EQ(StartAndClose({Program()}), 0);
  EXPECT_EQ(ReadFile(ConfigPath()), first);
}

TEST_F(StartupTest, StartsThroughPathWithABareName) {
  // The program is looked up on PATH, so its first argument holds no "/".
  std::string bin = std::string(CONVERTER_STAGE_DIR) + "/bin";
  const char* old = getenv("PATH");
  std::string saved = old ? old : "/usr/bin:/bin";
  // The staged bin folder goes first on PATH, and the saved value is restored right after the run.
  setenv("PATH", (bin + ":" + saved).c_str(), 1);
  int code = StartAndClose({"converter"});
  setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(code, 0);
  // Settings are written even though argv[0] held no folder, which shows the start went through
  // fully.
  std::string first = ReadFile(ConfigPath());
  EXPECT_NE(first.find("<last-output-dir>"), std::string::npos);
}

TEST_F(StartupTest, PlainCLocaleStillGivesUtf8Paths) {
  // A documents folder with non-ASCII letters must survive a C locale.
  std::string docs = home_ + "/Dokumente \xC3\xBC";
  ASSERT_EQ(mkdir((home_ + "/.config").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(docs.c_str(), 0700), 0);
  // The documents folder is named through $HOME, and its name holds non-ASCII UTF-8 bytes.
  std::ofstream(home_ + "/.config/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente \xC3\xBC\"\n";
  // The C locale is given after HOME, yet the program must still carry the path's bytes unchanged.
  ASSERT_EQ(StartAndClose({Program()}, {"LANG=C", "LC_ALL=C"}), 0);
  EXPECT_TRUE(IsDir(docs + "/Tandrel files/Osprey"));
  EXPECT_NE(ReadFile(docs + "/Tandrel files/Osprey/OSPREY_KVOR.cfg").find(docs + "/Tandrel/Osprey"),
            std::string::npos);
}

TEST_F(StartupTest, WithoutItsThemeReportsTheProblemAndExitsNonZero) {
  // An install tree with the program, its libraries and option.cfg, but no
  // theme archive: the window cannot be made.
  namespace fs = std::filesystem;
  const std::string install = home_ + "/install";
  fs::create_directories(install + "/bin");
  // The program is copied, so its install folder, the parent of bin, is this tree and not the
  // stage.
  fs::copy_file(Program(), install + "/bin/converter");
  fs::create_directory_symlink(std::string(CONVERTER_STAGE_DIR) + "/lib", install + "/lib");
  // option.cfg is copied and the libraries are linked, so the theme archive is the only part
  // missing.
  fs::copy_file(std::string(CONVERTER_STAGE_DIR) + "/option.cfg", install + "/option.cfg");
  os::ProcessOptions options;
  options.env = {"HOME=" + home_, "XDG_CONFIG_HOME=" + home_ + "/.config"};
  options.outputFile = home_ + "/output.txt";
  int pid = os::StartProcess({install + "/bin/converter"}, options);
  ASSERT_GT(pid, 0);
  // The report is a message box under the program's caption; closing it ends the program.
  unsigned long box = x11_.WaitForWindow(kTitle, pid, 20000);
  EXPECT_NE(box, 0ul) << ReadFile(options.outputFile);
  if (box) {
    EXPECT_TRUE(x11_.RequestClose(box));
  }
  os::ProcessResult result = os::WaitProcess(pid, box ? 20000 : 0);
  EXPECT_FALSE(result.timedOut);
  // OnInit returning false ends the program with a non-zero code.
  EXPECT_NE(result.exitCode, 0);
  std::string output = ReadFile(options.outputFile);
  // The report also goes to standard error. The theme path lies under the copied tree, which shows
  // the install folder came from the running program.
  EXPECT_NE(output.find("converter: The main window could not be made: the theme archive " + install +
                        "/Themes/default.zip"),
            std::string::npos)
      << output;
}

}  // namespace
