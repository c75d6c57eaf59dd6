// The row marks a merged book leaves when it is not written: the service
// reports on each row as it reaches it (as the Word service does), and a
// stop or a failure part-way leaves no row with a percentage of a book that
// does not exist, none "Converting...", and no mark on a row never reached;
// the daily log tells each row as it shows, "Finished" only once the book is
// written.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/tests/log_entries.h"
#include "core/tests/temp_home.h"
#include "jobs/conversion_loops.h"
#include "jobs/conversion_thread.h"
#include "jobs/headless_conversion_host.h"
#include "jobs/process_values.h"
#include "service_progress.h"

namespace {

const std::string FIN = "Finished [] [0]";
const std::string STOP = "Stop [] [0]";
const std::string FAIL = "Fail [] [-7]";

struct BookCase {
  const char* name;
  int stopBeforeRow;  // Stop pressed before the service reports on this row (0-based); -1: none
  int failAtRow;      // the service fails while on this row; -1: it ends (written or stopped)
  std::vector<std::string> shown;
  std::vector<std::string> logged;  // after the rows' "Converting" entries
};

void PrintTo(const BookCase& c, std::ostream* os) { *os << c.name; }

const BookCase kCases[] = {
    {"Written", -1, -1, {"100%", "100%", "100%"}, {FIN, FIN, FIN}},
    // Stop once the first row is in: the second was just started.
    {"StoppedAfterTheFirstRow", 1, -1, {"Stop", "Stop", "Not Converted"}, {STOP, STOP}},
    {"StoppedAtTheLastRow", 2, -1, {"Stop", "Stop", "Stop"}, {STOP, STOP, STOP}},
    {"FailedOnTheSecondRow", -1, 1, {"Fail", "Fail", "Not Converted"}, {FAIL, FAIL}},
};

class MergedBookMarks : public TempHome, public ::testing::WithParamInterface<BookCase> {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    theConversionState = CONVERSION_RUNNING;
    theAbortRequested = false;
    theMergeOutput = true;
    SetStatusColumnSource([] { return 4; });
    ConversionThreadInit(nullptr);
    theThreadFinished = 1;
    SetConversionHost(&host_);
  }
  void TearDown() override {
    SetConversionHost(nullptr);
    SetStatusColumnSource(nullptr);
    theConversionState = 0;
    theMergeOutput = false;
    TempHome::TearDown();
  }

  // What each row's status cell shows once the reports have arrived, by the
  // list's rules: the last report decides.
  std::vector<std::string> Shown(int rows) const {
    std::vector<std::string> shown(static_cast<size_t>(rows), "Not Converted");
    for (const HostEvent& event : host_.Events()) {
      if (event.row < 0 || event.row >= rows) continue;
      std::string& cell = shown[static_cast<size_t>(event.row)];
      if (event.kind == HostEvent::ROW_STARTED) cell = "Converting...";
      if (event.kind != HostEvent::ROW_STATUS) continue;
      if (event.state == 1) cell = std::to_string(event.percent) + "%";
      if (event.state == 2) cell = "Stop";
      if (event.state == 3) cell = "Fail";
    }
    return shown;
  }

  HeadlessConversionHost host_;
  TempFolder folder_;
};

TEST_P(MergedBookMarks, OnlyAWrittenBookLeavesItsRowsAtOneHundred) {
  const BookCase& c = GetParam();
  host_.UseSourceDir();
  host_.SetMergedName("merged");
  wxArrayInt rows;
  for (const char* name : {"a", "b", "c"})
    rows.push_back(host_.AddRow(wxString::FromUTF8(folder_ / name) + ".docx",
                                {wxString(name) + ".docx", "1.0KB", "EPUB", name, "Not Converted"}));
  // Five reports a row, as the Word service makes them; a report that is
  // answered with cancel ends the book unwritten.
  auto finish = [&](const wxArrayInt& bookRows, const wxString&, const wxString&, const wxString&) {
    void* user = const_cast<wxArrayInt*>(&bookRows);
    for (int index = 1; index <= static_cast<int>(bookRows.size()); ++index) {
      if (index - 1 == c.stopBeforeRow) theConversionState = CONVERSION_STOPPING;
      for (int step = 1; step <= 5; ++step) {
        if (OnBookProgress(user, step, 5, index) == PROGRESS_CANCEL) return 0;
        if (index - 1 == c.failAtRow && step == 3) return -7;
      }
    }
    return 0;
  };
  ConvertRowsToBook(rows, finish, [] { return 0; }, [](const wxString&) { return 0; }, [] {}, false);
  EXPECT_EQ(c.shown, Shown(3));
  // The log says what the rows show: "Finished" only for a written book.
  std::vector<std::string> logged = {"---", "Output Dir  [D] [0]"};
  for (const char* name : {"a", "b", "c"}) logged.push_back("Converting [D/" + std::string(name) + ".docx] [0]");
  logged.insert(logged.end(), c.logged.begin(), c.logged.end());
  EXPECT_EQ(logged, DailyLogEntries(folder_.path()));
}

INSTANTIATE_TEST_SUITE_P(Cases, MergedBookMarks, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BookCase>& info) { return std::string(info.param.name); });

}  // namespace
