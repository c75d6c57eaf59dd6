// File names that the log and the notices must carry whole: a line feed in a
// name, and a name that is not UTF-8, through the real loop of a kind.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/tests/temp_home.h"
#include "jobs/tests/run_kind_tool.h"
#include "platform.h"
#include "test_folder.h"

namespace {

const std::string CORPUS = CONVERTER_CORPUS_DIR;

// Joins every file found in the home's log folder, in the order the directory lists them; a
// missing folder sets the error code and ends the loop at once, so an absent log gives an empty
// string rather than an exception.
std::string Log(const wxString& home) {
  std::string log;
  std::error_code none;
  for (const auto& entry : std::filesystem::directory_iterator(home.ToStdString() + "/Tandrel files/Osprey/Log", none))
    log += ReadFile(entry.path().string());
  return log;
}

TEST_F(TempHome, ALineFeedInAFileNameKeepsItsLogLineWhole) {
  TempFolder in, out;
  const std::string file = in / "two\nlines.txt";
  WriteFile(file, ReadFile(CORPUS + "/txt/utf8.txt"));
  std::string printed = RunKindTool({"txt-epub", "--out", out.path(), file}, out.path());
  EXPECT_TRUE(IsFile(out / "two\nlines.epub")) << printed;
  std::istringstream lines(Log(home()));
  int converting = 0;
  for (std::string line; std::getline(lines, line);) {
    // Each log line starts with "# ", so a raw line feed from the name splitting an entry would
    // show here as a line without that start.
    EXPECT_EQ(line.substr(0, 2), "# ") << line;
    if (line.find(" Converting [") != std::string::npos) {
      ++converting;
      // The line feed in the name is logged as a backslash and "n", and the entry ends with the
      // code [0].
      EXPECT_NE(line.find("Converting [" + in.path() + "/two\\nlines.txt] [0]"), std::string::npos) << line;
    }
  }
  // The file is logged as converting exactly once.
  EXPECT_EQ(converting, 1);
}

TEST_F(TempHome, AFileNameThatIsNotUtf8IsRefusedByItsName) {
  TempFolder in, out;
  const std::string file = in / "caf\xE9.txt";
  WriteFile(file, ReadFile(CORPUS + "/txt/utf8.txt"));
  // Both kinds get the same file, and each must refuse it in the same words.
  for (const char* kind : {"txt-epub", "pdf-text"}) {
    SCOPED_TRACE(kind);
    std::string printed = RunKindTool({kind, "--out", out.path(), file}, out.path());
    // The byte that is not UTF-8 is printed as the four characters of its escape, never as the raw
    // byte.
    const std::string shown = in.path() + "/caf\\xE9.txt";
    EXPECT_NE(printed.find("notice:  Fail to open file    " + shown + "   Its name is not UTF-8 text. [OK]"),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find("refused: " + shown + "\n"), std::string::npos) << printed;
    // Nothing names the folder in its place.
    EXPECT_EQ(printed.find(in.path() + "/ [OK]"), std::string::npos) << printed;
    EXPECT_EQ(printed.find(in.path() + "/\n"), std::string::npos) << printed;
  }
}

}  // namespace
