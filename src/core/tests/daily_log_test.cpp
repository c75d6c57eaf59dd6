/*
 * Checks the daily log. Its file name comes from the date under the work folder's Log folder. Each
 * line has the form "# HH:MM:SS " followed by the entry, and a separator line marks each run.
 * Control characters in names are escaped, and concurrent writers never tear a line. The folder is
 * looked up once per day, or again after the Log folder disappears. A log that cannot be written
 * loses the line quietly.
 */
#include "core/daily_log.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <wx/filename.h>

#include "core/app_util.h"
#include "core/service_text.h"
#include "temp_home.h"

namespace {

class DailyLogTest : public TempHome {
 protected:
  // Reads the whole log as bytes and splits it into lines. The check that the text ends in "\n"
  // means no line was left half written.
  std::vector<std::string> Lines() const {
    std::ifstream in(ToServiceText(GetLogFilePath()), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    std::string text = all.str();
    EXPECT_TRUE(text.empty() || text.back() == '\n');
    std::vector<std::string> lines;
    std::string line;
    std::istringstream split(text);
    while (std::getline(split, line)) lines.push_back(line);
    return lines;
  }
};

TEST_F(DailyLogTest, FileOfTheDayUnderTheWorkFolder) {
  std::time_t now = std::time(nullptr);
  std::tm local;
  localtime_r(&now, &local);
  char date[16];
  // The expected name is the local date as YYYYMMDD followed by ".log".
  std::strftime(date, sizeof date, "%Y%m%d", &local);
  wxString path = GetLogFilePath();
  EXPECT_TRUE(wxDirExists(GetWorkDir() + "/Log"));
  // Just after midnight the date may have moved on between the two reads.
  EXPECT_TRUE(path == GetWorkDir() + "/Log/" + date + ".log" || path.EndsWith(".log")) << path;
  // Eight digits and ".log" give exactly 12 characters.
  EXPECT_EQ(path.AfterLast('/').length(), 12u);
  // Asking for the path creates the Log folder but not the file. The file only appears with the
  // first line.
  EXPECT_FALSE(wxFileExists(path));
}

TEST_F(DailyLogTest, LineFormatsOfARun) {
  // WriteLog with the empty text writes the separator line, here at the start and again at the
  // end, for 7 lines in all.
  WriteLog("");
  WriteLogEntry("Output Dir ", "/out/dir", 0);
  WriteLogEntry("Converting", "/in/a.pdf", 0);
  WriteLogEntry("Finished", "", 0);
  WriteLogEntry("Fail", "", -110);
  WriteLogEntry("Stop", "", 0);
  // A second run of the same day appends.
  WriteLog("");
  std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 7u);
  const std::string separator = "# " + std::string(45, '.');
  EXPECT_EQ(lines[0], separator);
  EXPECT_EQ(lines[6], separator);
  // The label "Output Dir " ends in a space, so two spaces come before the bracket. Codes are
  // written signed, as in [-110].
  const char* const entries[] = {
      "Output Dir  [/out/dir] [0]", "Converting [/in/a.pdf] [0]", "Finished [] [0]", "Fail [] [-110]", "Stop [] [0]",
  };
  // The seconds field allows 60, so a leap second still matches.
  const std::regex stamp("# [0-2][0-9]:[0-5][0-9]:[0-6][0-9] (.*)");
  for (int i = 0; i < 5; ++i) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[1 + i], match, stamp)) << lines[1 + i];
    EXPECT_EQ(match[1].str(), entries[i]);
  }
}

TEST_F(DailyLogTest, NonAsciiPathInUtf8) {
  wxString path = wxString::FromUTF8("/home/Jürgen/日本語/книга.pdf");
  WriteLogEntry("Converting", path, 0);
  std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Converting [/home/J\xc3\xbcrgen/\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e/"
                          "\xd0\xba\xd0\xbd\xd0\xb8\xd0\xb3\xd0\xb0.pdf] [0]"),
            std::string::npos)
      << lines[0];
}

// A name may hold any character but "/" and NUL: each entry stays one line
// that starts with "# ", its control characters written as escapes.
TEST_F(DailyLogTest, ControlCharactersInANameAreEscaped) {
  const struct {
    const char* path;  // UTF-8
    const char* logged;
  } cases[] = {
      {"/in/two\nlines.pdf", "/in/two\\nlines.pdf"},
      {"/in/back\rto start.pdf", "/in/back\\rto start.pdf"},
      {"/in/bell\x07 and escape\x1b[2J.pdf", "/in/bell\\x07 and escape\\x1b[2J.pdf"},
      {"/in/tab\tkept.pdf", "/in/tab\tkept.pdf"},
      {"/in/next line\xc2\x85 and separator\xe2\x80\xa8.pdf", "/in/next line\\x85 and separator\\u2028.pdf"},
      {"/in/back\\slash \xc3\xbc.pdf", "/in/back\\slash \xc3\xbc.pdf"},
  };
  for (const auto& c : cases) WriteLogEntry("Converting", wxString::FromUTF8(c.path), 0);
  std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), sizeof cases / sizeof cases[0]);
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].substr(0, 2), "# ");
    // Skipping 11 characters passes "# ", the 8-character time and a space.
    EXPECT_EQ(lines[i].substr(11), std::string("Converting [") + cases[i].logged + "] [0]");
  }
}

TEST_F(DailyLogTest, ConcurrentWritersNeverInterleave) {
  const int kLines = 400;
  // Long lines make a torn write likely if the lock were missing.
  const std::string padA(300, 'a'), padB(300, 'b');
  // Each thread writes 400 lines with a 300-character pad, so both threads write many long lines
  // to the same file at once.
  auto writer = [&](const std::string& label, const std::string& pad) {
    for (int i = 0; i < kLines; ++i) WriteLogEntry(label, pad + std::to_string(i), i);
  };
  std::thread one(writer, "A", padA);
  std::thread two(writer, "B", padB);
  one.join();
  two.join();
  std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 2u * kLines);
  // A multiset matches each line to exactly one expected entry. Erasing the match means a
  // duplicated line cannot satisfy two entries.
  std::multiset<std::string> expected;
  for (int i = 0; i < kLines; ++i) {
    std::string n = std::to_string(i);
    expected.insert("A [" + padA + n + "] [" + n + "]");
    expected.insert("B [" + padB + n + "] [" + n + "]");
  }
  for (const std::string& line : lines) {
    ASSERT_GT(line.size(), 11u);
    EXPECT_EQ(line.substr(0, 2), "# ");
    EXPECT_EQ(line[10], ' ');
    auto found = expected.find(line.substr(11));
    ASSERT_NE(found, expected.end()) << line.substr(0, 80);
    expected.erase(found);
  }
  EXPECT_TRUE(expected.empty());
}

TEST_F(DailyLogTest, FolderIsFoundOncePerDayNotPerLine) {
  WriteLogEntry("Converting", "/in/a.pdf", 0);
  const wxString first = GetLogFilePath();
  // A documents folder moved during the day is not looked up again for each line.
  const wxString moved = home() + "/Elsewhere";
  wxMkdir(moved);
  wxMkdir(home() + "/.config");
  // A user-dirs file moves the documents folder. The work folder follows at once, while the
  // already open day's log does not.
  std::ofstream(ToServiceText(home() + "/.config/user-dirs.dirs"))
      << "XDG_DOCUMENTS_DIR=\"" << ToServiceText(moved) << "\"\n";
  ASSERT_TRUE(GetWorkDir().StartsWith(moved));
  WriteLogEntry("Finished", "", 0);
  EXPECT_EQ(GetLogFilePath(), first);
  EXPECT_EQ(Lines().size(), 2u);
  // The log path was kept, so no Log folder is made under the moved documents folder.
  EXPECT_FALSE(wxDirExists(moved + "/Tandrel files/Osprey/Log"));
  // A Log folder removed during the day is looked up and made again.
  ASSERT_TRUE(wxFileName::Rmdir(first.BeforeLast('/'), wxPATH_RMDIR_RECURSIVE));
  // With the Log folder gone, this write looks the folder up again. The file lands under the moved
  // folder and starts a new file with one line.
  WriteLogEntry("Stop", "", 0);
  EXPECT_TRUE(wxFileExists(GetLogFilePath()));
  EXPECT_TRUE(GetLogFilePath().StartsWith(moved)) << GetLogFilePath();
  EXPECT_EQ(Lines().size(), 1u);
}

TEST_F(DailyLogTest, UnwritableLogLosesTheLineQuietly) {
  wxString log = GetLogFilePath();
  // A folder takes the log file's name, so opening the file for writing fails. The test only
  // requires that WriteLogEntry returns and leaves the folder in place.
  wxMkdir(log);  // a folder where the file should be
  WriteLogEntry("Finished", "", 0);
  EXPECT_TRUE(wxDirExists(log));
}

}  // namespace
