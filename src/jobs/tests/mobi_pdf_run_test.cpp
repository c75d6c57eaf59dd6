// The MOBI-to-PDF loop over a headless host with a stand-in for ferrule: what
// it logs and reports for each way the program can end, where each row's
// output goes, and what reaches the program as its arguments.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <wx/msgdlg.h>

#include "core/app_util.h"
#include "core/daily_log.h"
#include "core/domain_product.h"
#include "core/service_text.h"
#include "core/tests/log_entries.h"
#include "core/tests/temp_home.h"
#include "jobs/conversion_loops.h"
#include "jobs/conversion_thread.h"
#include "jobs/ferrule_process.h"
#include "jobs/headless_conversion_host.h"
#include "jobs/kind_hooks.h"
#include "jobs/process_values.h"
#include "pdf_facts.h"
#include "test_folder.h"

namespace {

const std::string SEP = "---";
const std::string DIR = "Output Dir  [D/in0] [0]";
const std::string FIN = "Finished [] [0]";
std::string Conv(const std::string& path) { return "Converting [D/" + path + "] [0]"; }
std::string Fail(int code) { return "Fail [] [" + std::to_string(code) + "]"; }
std::string Progress(int row, int percent) { return "status " + std::to_string(row) + " 4 1 " + std::to_string(percent); }
std::string Failed(int row) { return "status " + std::to_string(row) + " 4 3 0"; }
std::string Stopped(int row) { return "status " + std::to_string(row) + " 4 2 0"; }

// The stand-in writes its arguments, one a line, to D/args-<n> and then does
// what the case's script says; "$2" is the output.
const char* const kWritesPdf = "printf '%%PDF-1.7' > \"$2\"";

struct MobiCase {
  const char* name;
  const char* script;           // null: no program at all
  int rows;                     // files in.mobi of the folders in0, in1, ...
  std::vector<int> existing;    // rows whose PDF is there already
  int answer;                   // to the overwrite question
  int stopAtRow;                // Stop pressed when this row shows 50 %, -1: none
  int closeAtRow;               // the exit confirmed then, -1: none
  std::vector<std::string> log;
  std::vector<std::string> trace;
  std::vector<int> written;     // rows whose PDF exists afterwards
};

void PrintTo(const MobiCase& c, std::ostream* os) { *os << c.name; }

const std::vector<MobiCase>& Cases() {
  static const std::vector<MobiCase> cases = {
      // Each row's PDF goes to its own row's folder, not to row 0's.
      {"EveryRowFinishesInItsOwnFolder", kWritesPdf, 2, {}, wxYES, -1, -1,
       {SEP, DIR, Conv("in0/in.mobi"), FIN, Conv("in1/in.mobi"), FIN},
       {Progress(0, 50), Progress(0, 100), Progress(1, 50), Progress(1, 100)}, {0, 1}},
      {"MissingProgramFailsEveryRow", nullptr, 2, {}, wxYES, -1, -1,
       {SEP, DIR, Conv("in0/in.mobi"), Fail(FERRULE_ERR_START), Conv("in1/in.mobi"), Fail(FERRULE_ERR_START)},
       {Progress(0, 50), Failed(0), Progress(1, 50), Failed(1)}, {}},
      {"NonZeroExitIsTheCode", "echo 'ferrule: cannot read the MOBI book' >&2; exit 3", 1, {}, wxYES, -1, -1,
       {SEP, DIR, Conv("in0/in.mobi"), Fail(3)}, {Progress(0, 50), Failed(0)}, {}},
      {"NoOutputFails", "exit 0", 1, {}, wxYES, -1, -1, {SEP, DIR, Conv("in0/in.mobi"), Fail(FERRULE_ERR_NO_OUTPUT)},
       {Progress(0, 50), Failed(0)}, {}},
      {"EmptyOutputFails", ": > \"$2\"", 1, {}, wxYES, -1, -1,
       {SEP, DIR, Conv("in0/in.mobi"), Fail(FERRULE_ERR_NO_OUTPUT)}, {Progress(0, 50), Failed(0)}, {0}},
      {"KilledBySignalFails", "kill -9 $$", 1, {}, wxYES, -1, -1,
       {SEP, DIR, Conv("in0/in.mobi"), Fail(FERRULE_ERR_KILLED)}, {Progress(0, 50), Failed(0)}, {}},
      // A close ends the running program (deaf to SIGTERM: killed after the
      // grace); nothing more is logged or marked.
      {"CloseEndsTheRunningProgram", "trap '' TERM; sleep 60; printf x > \"$2\"", 2, {}, wxYES, -1, 0,
       {SEP, DIR, Conv("in0/in.mobi")}, {Progress(0, 50)}, {}},
      // Stop during the second of three rows ends its program: that row is
      // marked stopped, with nothing more logged, and the third is not touched.
      {"StopEndsTheRunningProgram", "if [ \"$n\" = 1 ]; then sleep 60; fi; printf '%%PDF-1.7' > \"$2\"", 3, {},
       wxYES, 1, -1, {SEP, DIR, Conv("in0/in.mobi"), FIN, Conv("in1/in.mobi")},
       {Progress(0, 50), Progress(0, 100), Progress(1, 50), Stopped(1)}, {0}},
      {"OverwriteDeclinedSkipsTheRow", kWritesPdf, 2, {0}, wxNO, -1, -1,
       {SEP, DIR, Conv("in0/in.mobi"), Conv("in1/in.mobi"), FIN}, {Progress(1, 50), Progress(1, 100)}, {0, 1}},
      {"OverwriteAccepted", kWritesPdf, 1, {0}, wxYES, -1, -1, {SEP, DIR, Conv("in0/in.mobi"), FIN},
       {Progress(0, 50), Progress(0, 100)}, {0}},
  };
  return cases;
}

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class MobiPdfRun : public TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    saved_ = theProductHooks;
    theProductHooks = ProductHooks{KIND_MOBI_TO_PDF, RunMobiPdf, GetMobiPdfRowInfo, GetMobiPdfFilter,
                                   GetMobiPdfWildcards, GetMobiPdfExtension, IsMobiPdfFile};
    theConversionState = CONVERSION_RUNNING;
    theAbortRequested = false;
    SetStatusColumnSource([] { return 4; });
    ConversionThreadInit(nullptr);
    theThreadFinished = 1;
    host_.UseSourceDir();
    SetConversionHost(&host_);
    program_ = folder_ / "ferrule";
    SetFerruleProgram(wxString::FromUTF8(program_));
  }
  void TearDown() override {
    SetFerruleProgram(wxString());
    SetConversionHost(nullptr);
    SetStatusColumnSource(nullptr);
    theProductHooks = saved_;
    theConversionState = 0;
    theAbortRequested = false;
    TempHome::TearDown();
  }

  void WriteStandIn(const std::string& script) {
    WriteFile(program_, "#!/bin/sh\nn=0; while [ -e \"" + folder_.path() + "/args-$n\" ]; do n=$((n+1)); done\n"
                        "printf '%s\\n' \"$@\" > \"" + folder_.path() + "/args-$n\"\n" + script + "\n");
    chmod(program_.c_str(), 0755);
  }

  // A row for a MOBI file at D/<relative>; its output name is "in".
  int AddRow(const std::string& relative) {
    std::string path = folder_ / relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteFile(path, "BOOKMOBI");
    std::string name = relative.substr(relative.rfind('/') + 1);
    std::string base = name.substr(0, name.rfind('.'));
    return host_.AddRow(wxString::FromUTF8(path), {wxString::FromUTF8(name), "8.0B", "PDF",
                                                   wxString::FromUTF8(base), "Not Converted"});
  }

  std::vector<std::string> LogEntries() const { return DailyLogEntries(folder_.path()); }

  HeadlessConversionHost host_;
  TempFolder folder_;
  std::string program_;
  ProductHooks saved_;
};

class MobiPdfTable : public MobiPdfRun, public ::testing::WithParamInterface<MobiCase> {};

TEST_P(MobiPdfTable, LogsAndReportsEachRowsRealResult) {
  const MobiCase& c = GetParam();
  if (c.script) WriteStandIn(c.script);
  wxArrayInt rows;
  for (int i = 0; i < c.rows; ++i) rows.push_back(AddRow("in" + std::to_string(i) + "/in.mobi"));
  for (int row : c.existing) WriteFile(folder_ / ("in" + std::to_string(row) + "/in.pdf"), "old");
  host_.SetMessageAnswer([&c](const HostMessage& message) { return (message.style & wxYES_NO) ? c.answer : wxOK; });
  std::vector<std::string> trace;
  host_.SetEventObserver([&](const HostEvent& event) {
    trace.push_back(ToServiceText(event.Describe()));
    if (event.kind != HostEvent::ROW_STATUS || event.percent != 50) return;
    if (event.row == c.stopAtRow) theConversionState = CONVERSION_STOPPING;
    if (event.row == c.closeAtRow) theAbortRequested = true;
  });

  RunMobiPdf(rows);

  EXPECT_EQ(LogEntries(), c.log);
  EXPECT_EQ(trace, c.trace);
  EXPECT_EQ(host_.Messages().size(), c.existing.size());
  for (int i = 0; i < c.rows; ++i) {
    bool written = std::find(c.written.begin(), c.written.end(), i) != c.written.end();
    EXPECT_EQ(std::filesystem::exists(folder_ / ("in" + std::to_string(i) + "/in.pdf")), written) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, MobiPdfTable, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<MobiCase>& info) { return std::string(info.param.name); });

// Each path is one argument, exactly as the list holds it: no shell ever
// sees it, so quotes, "$(...)", a leading "-", "\" and non-ASCII are only
// characters.
TEST_F(MobiPdfRun, PathsReachTheProgramAsTheyAre) {
  WriteStandIn(kWritesPdf);
  const std::string odd = "-x $(touch pwned) `touch pwned2` 'q' \"d\" ; | & \\ Grüße";
  int row = AddRow(odd + "/-" + odd + ".mobi");
  wxArrayInt rows;
  rows.push_back(row);
  RunMobiPdf(rows);
  std::string in = folder_ / (odd + "/-" + odd + ".mobi");
  std::string out = folder_ / (odd + "/-" + odd + ".pdf");
  EXPECT_EQ(Lines(folder_ / "args-0"), (std::vector<std::string>{in, out, ToServiceText(GetWorkDir()) + "/"}));
  EXPECT_TRUE(std::filesystem::exists(out));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "pwned"));
  EXPECT_FALSE(std::filesystem::exists("pwned"));
  EXPECT_FALSE(std::filesystem::exists("pwned2"));
}

// Stop pressed while the second of three rows converts, with a program that
// ends well all the same: that row is finished (at 50 %: nothing is reported
// once a stop is asked), the third is marked stopped without being started.
TEST_F(MobiPdfRun, ProgramThatEndsWellDespiteStopFinishesItsRow) {
  const std::string ready = folder_ / "ready", go = folder_ / "go";
  WriteStandIn("trap '' TERM; if [ \"$n\" = 1 ]; then : > '" + ready + "'; while [ ! -e '" + go +
               "' ]; do sleep 0.01; done; fi; " + kWritesPdf);
  wxArrayInt rows;
  for (int i = 0; i < 3; ++i) rows.push_back(AddRow("in" + std::to_string(i) + "/in.mobi"));
  std::vector<std::string> trace;
  host_.SetEventObserver([&](const HostEvent& event) { trace.push_back(ToServiceText(event.Describe())); });
  std::thread stopper([&] {
    while (!std::filesystem::exists(ready)) usleep(1000);
    theConversionState = CONVERSION_STOPPING;
    WriteFile(go, "");
  });
  RunMobiPdf(rows);
  stopper.join();
  EXPECT_EQ(LogEntries(), (std::vector<std::string>{SEP, DIR, Conv("in0/in.mobi"), FIN, Conv("in1/in.mobi"), FIN}));
  EXPECT_EQ(trace, (std::vector<std::string>{Progress(0, 50), Progress(0, 100), Progress(1, 50), Stopped(2)}));
  EXPECT_TRUE(std::filesystem::exists(folder_ / "in1/in.pdf"));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "in2/in.pdf"));
}

TEST_F(MobiPdfRun, ProgramIsTheOneInTheProgramFolder) {
  SetFerruleProgram(wxString());
  std::vector<std::string> argv = MakeFerruleArguments("/a b/c.mobi", "/d/e.pdf");
  EXPECT_EQ(argv, (std::vector<std::string>{ToServiceText(AppUtil::GetProgramDir()) + "/ferrule", "/a b/c.mobi",
                                            "/d/e.pdf", ToServiceText(GetWorkDir()) + "/"}));
  EXPECT_EQ(GetMobiPdfRowInfo(wxString::FromUTF8(program_)), GetFileRowInfo(wxString::FromUTF8(program_)));
}

// The staged program on corpus books: a readable book becomes a PDF with its
// text, a corrupt one fails its row with ferrule's code and leaves nothing.
TEST_F(MobiPdfRun, StagedProgramConvertsCorpusBooks) {
  SetFerruleProgram(CONVERTER_STAGE_DIR "/bin/ferrule");
  const std::string corpus = std::string(CONVERTER_CORPUS_DIR) + "/mobi/";
  wxArrayInt rows;
  for (const char* name : {"book-mobi6-palmdoc.mobi", "bad-header-type-creator.mobi"}) {
    std::string to = folder_ / ("in" + std::to_string(rows.size()) + "/in.mobi");
    std::filesystem::create_directories(std::filesystem::path(to).parent_path());
    std::filesystem::copy_file(corpus + name, to);
    rows.push_back(host_.AddRow(wxString::FromUTF8(to), {"in.mobi", "1.0KB", "PDF", "in", "Not Converted"}));
  }
  RunMobiPdf(rows);
  EXPECT_EQ(LogEntries(), (std::vector<std::string>{SEP, DIR, Conv("in0/in.mobi"), FIN, Conv("in1/in.mobi"), Fail(3)}));
  PdfFacts facts = ReadPdfFacts(folder_.path(), folder_ / "in0/in.pdf");
  EXPECT_GT(facts.pages, 5);
  EXPECT_NE(facts.text.find("Chapter 1: Preparing the Soil"), std::string::npos);
  EXPECT_GE(facts.images, 4);
  int left = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder_ / "in1")) left += entry.path().filename() != "in.mobi";
  EXPECT_EQ(left, 0);
}

}  // namespace
