// GODWIT merging real Word files into one book through the real office,
// driven by the real pointer. Stopped while a chosen row is being
// converted: no book is written and the old one stays, no row is left
// "Converting..." or at a percentage of the unwritten book, every row the
// run reached shows "Stop", the rows it never reached are unmarked. Not
// stopped: the book replaces the old one and every row is at 100%. Either
// way no office process of the run is left.
#include <signal.h>
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/settings.h>

#include "book_files.h"
#include "core/app_events.h"
#include "editions_fixture.h"
#include "epubcheck.h"
#include "fresh_program_state.h"
#include "platform.h"
#include "pointer_driver.h"
#include "processes_of.h"

namespace fs = std::filesystem;

namespace {

// Bounds that only end a broken case: the office suite may take long to
// start on a loaded machine.
const int kLimitMs = 100000;

const char kMerged[] = "stopped-book";
const char kOldBook[] = "an older book, kept while no new one is written\n";

std::string Corpus(const std::string& name) { return std::string(CONVERTER_CORPUS_DIR) + "/" + name; }

bool BridgeHere() {
  os::ProcessOptions options;
  options.timeoutMs = 60000;
  return os::RunProcess({"/usr/bin/python3", "-I", "-c", "import uno"}, options).exitCode == 0;
}

// The processes the run started: its office, its bridge, whatever they left.
std::vector<int> RunProcesses() { return ProcessesOf(guitest::ProcessHome()); }

std::vector<int> OfficeProcesses() {
  std::vector<int> office;
  for (int pid : RunProcesses())
    if (ReadFile("/proc/" + std::to_string(pid) + "/comm").rfind("soffice", 0) == 0) office.push_back(pid);
  return office;
}

class GodwitMerge : public frametest::EditionRunTest {
 protected:
  void SetUp() override {
    frametest::EditionRunTest::SetUp();
    if (!os::IsOfficeConverterInstalled()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    if (!BridgeHere()) GTEST_SKIP() << "python3-uno is not installed: the office process is not kept";
  }
  void TearDown() override {
    // A frozen office a failed case left is let go, so that its run ends.
    for (int pid : frozen_) kill(pid, SIGCONT);
    frametest::EditionRunTest::TearDown();
  }

  // The edition with Word files of both kinds in its list (all through the
  // office), the output folder holding an old book of the merged name, the
  // merge box ticked, and the book's name and the question about replacing
  // the old book answered for Start.
  void Prepare() {
    ASSERT_NO_FATAL_FAILURE(OpenWindow("MainFrameGODWIT"));
    const std::vector<std::string> files = {Corpus("docx/libreoffice-tables-merged-cells.docx"),
                                            Corpus("docx/libreoffice-multilingual.docx"),
                                            Corpus("doc/libreoffice-word97-book.doc"),
                                            Corpus("docx/libreoffice-report-headings.docx")};
    rows_ = static_cast<int>(files.size());
    std::vector<wxString> paths;
    for (const std::string& file : files) paths.push_back(wxString::FromUTF8(file));
    ASSERT_NO_FATAL_FAILURE(frametest::AddThroughToolbar(AnyList(), paths, {}, rows_));
    for (int row = 0; row < rows_; ++row) before_.push_back(Status(row));
    for (int row = 0; row < rows_; ++row) ASSERT_EQ("Not Converted", before_[static_cast<size_t>(row)]) << row;

    ASSERT_NO_FATAL_FAILURE(ChooseOutputFolder());
    book_ = out_ + "/" + kMerged + ".epub";
    WriteFile(book_, kOldBook);
    wxCheckBox* merge = Find<OutputWindow>(ID_OUTPUT_WINDOW)->GetMergeBox();
    ASSERT_NO_FATAL_FAILURE(frametest::ClickMiddle(merge));
    ASSERT_TRUE(guitest::RunUntil([] { return theMergeOutput; }));

    // Every row the run reaches, as the list is told.
    AnyList()->Bind(EVT_ROW_STARTED, [this](wxCommandEvent& event) {
      reached_.insert(event.GetInt());
      event.Skip();
    });
    guitest::AnswerTextEntry(kMerged);
    guitest::AnswerMessageBox(wxID_YES);
  }

  // A row shows it is being converted: "Converting..." or its progress.
  bool Converting(int row) const {
    const std::string shown = Status(row);
    return shown == "Converting..." || (!shown.empty() && shown.back() == '%');
  }

  std::string StatusLine() const {
    std::string line;
    for (int row = 0; row < AnyList()->GetRowCount(); ++row) line += "[" + Status(row) + "] ";
    return line;
  }

  // The files the output folder holds.
  std::set<std::string> Written() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(out_)) names.insert(entry.path().filename().string());
    return names;
  }

  // No office process or bridge of the run is left, once the run has ended.
  void ExpectNoRunProcessLeft() {
    EXPECT_TRUE(guitest::RunUntil([] { return RunProcesses().empty(); }, kLimitMs));
    EXPECT_EQ(std::vector<int>{}, RunProcesses());
    for (int pid : frozen_) EXPECT_FALSE(fs::exists("/proc/" + std::to_string(pid))) << pid;
    frozen_.clear();
  }

  int rows_ = 0;
  std::vector<std::string> before_;
  std::set<int> reached_;
  std::string book_;
  std::vector<int> frozen_;
};

// A page's words without its tags, each run of white space one space (the
// office breaks its lines anywhere).
std::string PageText(const std::string& page) {
  std::string text;
  bool inTag = false;
  for (char ch : page) {
    if (ch == '<') inTag = true;
    if (!inTag) {
      const bool space = ch == ' ' || ch == '\n' || ch == '\r' || ch == '\t';
      if (!space) {
        text += ch;
      } else if (!text.empty() && text.back() != ' ') {
        text += ' ';
      }
    }
    if (ch == '>') inTag = false;
  }
  return text;
}

// Without Stop the book is written over the old one, and each row is at
// 100% with its file's text in the book.
TEST_F(GodwitMerge, AWrittenBookLeavesEveryRowAtOneHundred) {
  ASSERT_NO_FATAL_FAILURE(Prepare());
  ASSERT_NO_FATAL_FAILURE(frametest::RunFromStart(Start(), AnyList(), kLimitMs));
  Picture("godwit_merge_written");
  for (int row = 0; row < rows_; ++row) EXPECT_EQ("100%", Status(row)) << row;
  EXPECT_EQ(std::set<std::string>{std::string(kMerged) + ".epub"}, Written());
  ASSERT_NE(kOldBook, ReadFile(book_));
  ExpectValidEpub(book_);
  // A page a file, in the list's order, each with its file's title.
  const std::vector<std::string> pages = BookPages(book_, folder_.path());
  const std::vector<std::string> titles = {"Tables and inline styles", "Muestra", "Gardener",
                                           "Field Trials of Heirloom Vegetables"};
  ASSERT_EQ(titles.size(), pages.size());
  for (size_t page = 0; page < pages.size(); ++page)
    EXPECT_NE(std::string::npos, PageText(pages[page]).find(titles[page])) << page << ": " << pages[page];
  ExpectNoRunProcessLeft();
  EXPECT_TRUE(guitest::Asserts().empty()) << guitest::Asserts().front();
}

struct StopCase {
  const char* name;
  int row;  // Stop is clicked once this row shows it is being converted
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

const StopCase kCases[] = {
    {"StopUnderTheFirstFile", 0},
    {"StopUnderALaterFile", 1},
};

class GodwitStoppedMerge : public GodwitMerge, public ::testing::WithParamInterface<StopCase> {};

TEST_P(GodwitStoppedMerge, LeavesNoRowConvertingNoneAtAPercentageAndUnreachedRowsUnmarked) {
  const StopCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Prepare());
  VoBitmapButton* stop = Start()->GetStopButton();
  ASSERT_NO_FATAL_FAILURE(frametest::ClickStart(Start()));
  ASSERT_TRUE(guitest::RunUntil([&] { return stop->IsShown(); }, 30000));
  // Stop sits where Start was: a click within the double-click time would
  // be the second half of a double click on Start.
  const auto shown = std::chrono::steady_clock::now();
  const auto doubleClick = std::chrono::milliseconds(std::max(wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC), 500));
  ASSERT_TRUE(guitest::RunUntil(
      [&] {
        return Converting(c.row) && !OfficeProcesses().empty() &&
               std::chrono::steady_clock::now() - shown > doubleClick;
      },
      kLimitMs))
      << StatusLine();
  // The office is held where it is, so the book cannot be finished before
  // the click lands; Stop ends the office all the same.
  for (int pid : OfficeProcesses()) {
    if (kill(pid, SIGSTOP) == 0) frozen_.push_back(pid);
  }
  ASSERT_FALSE(frozen_.empty());
  ASSERT_TRUE(stop->IsShown()) << "the run ended before Stop could be clicked: " << StatusLine();
  Picture(std::string("godwit_merge_before_stop_") + c.name);
  ASSERT_NO_FATAL_FAILURE(frametest::ClickMiddle(stop));
  ASSERT_TRUE(frametest::WaitForRunEnd(Start(), AnyList(), kLimitMs)) << StatusLine();
  guitest::Pump(100);
  Picture(std::string("godwit_merge_stopped_") + c.name);

  ASSERT_FALSE(reached_.empty());
  EXPECT_EQ(0, *reached_.begin());
  EXPECT_GE(*reached_.rbegin(), c.row) << StatusLine();
  // Rows are reached in turn, so the last one names them all.
  const int last = *reached_.rbegin();
  EXPECT_EQ(static_cast<size_t>(last) + 1, reached_.size());
  for (int row = 0; row < rows_; ++row) {
    SCOPED_TRACE(row);
    const std::string status = Status(row);
    EXPECT_NE("Converting...", status);
    // No book was written, so no row shows a share of one.
    EXPECT_EQ(std::string::npos, status.find('%')) << status;
    if (row <= last) {
      EXPECT_EQ("Stop", status);
    } else {
      EXPECT_EQ(before_[static_cast<size_t>(row)], status) << "a row the run never reached";
    }
  }
  // No book written; the old one is as it was.
  EXPECT_EQ(kOldBook, ReadFile(book_));
  EXPECT_EQ(std::set<std::string>{std::string(kMerged) + ".epub"}, Written());
  ExpectNoRunProcessLeft();
  EXPECT_TRUE(guitest::Asserts().empty()) << guitest::Asserts().front();
}

INSTANTIATE_TEST_SUITE_P(Godwit, GodwitStoppedMerge, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

}  // namespace
