// The four conversion loops over a headless host: what they log, what they
// report and in which order, and what they hand to their steps, for results,
// stops, exits and existing outputs of every kind.
#include "jobs/conversion_loops.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <wx/msgdlg.h>

#include "core/daily_log.h"
#include "core/domain_product.h"
#include "core/service_text.h"
#include "core/tests/log_entries.h"
#include "core/tests/temp_home.h"
#include "jobs/conversion_thread.h"
#include "jobs/headless_conversion_host.h"
#include "jobs/process_values.h"
#include "epub_service.h"
#include "foxglove_service.h"
#include "pdf_service.h"
#include "test_folder.h"

namespace {

// Picks which of the four loops a case drives. LoopName turns it into the function name printed
// beside a failed expectation.
enum Loop { PDF_ROWS, DOC_ROWS, EACH, BOOK };

// Declared ahead of LoopCase so gtest prints a failing case by its name instead of dumping its
// bytes.
void PrintTo(const struct LoopCase& c, std::ostream* os);

const char* LoopName(Loop loop) {
  switch (loop) {
    case PDF_ROWS: return "ConvertPdfRows";
    case DOC_ROWS: return "ConvertRows";
    case EACH: return "ConvertRowsEach";
    case BOOK: return "ConvertRowsToBook";
  }
  return "";
}

// One row of the table. Files become list rows in order. The result vectors are indexed by call or
// by row and read as 0 past their end. Log and trace hold the exact expected texts, with the
// temporary folder written as D.
struct LoopCase {
  // This name is also the test's name suffix through the instantiation's name generator, so it
  // must be unique and made only of letters, digits and underscores.
  const char* name;
  Loop loop;
  std::vector<std::string> files;  // in the input folder D; the output goes beside
  std::vector<int> results;        // step (or finish) results, one per call
  std::vector<int> adds;           // add results per row (book loops), 0 when missing
  std::vector<int> begins;         // begin results per call, 0 when missing
  int stopAt;                      // the call of step/finish during which Stop is pressed, -1: none
  int abortAt;                     // the same for the exit confirmation
  std::vector<int> existing;       // rows whose output already exists
  // Given to every overwrite question of the case, so a case with several existing outputs answers
  // them all alike.
  int answer;                      // to the overwrite question
  std::vector<std::string> log;    // entries after the time, D for the folder
  std::vector<std::string> trace;  // step calls and reports, in order
};

void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }

// Expected log entries: a "Converting" entry with the full path for each row, then "Finished" or
// "Fail" carrying the result code. For example, Fail(413) gives "Fail [] [413]".
std::string Conv(const std::string& file) { return "Converting [D/" + file + "] [0]"; }
const std::string FIN = "Finished [] [0]";
std::string Fail(int code) { return "Fail [] [" + std::to_string(code) + "]"; }
const std::string STOP = "Stop [] [0]";
const std::string SEP = "---";
// The two spaces after "Dir" are part of the logged text and must stay for the comparison to
// match.
const std::string DIR = "Output Dir  [D] [0]";

std::string Started(int row) { return "started " + std::to_string(row); }
// The status column is 5 in the PDF list, 4 in the document list.
std::string Progress(int row, int column, int percent) {
  // In host events the third number is the cell state: 1 with a percentage while running, 2 for
  // stopped, 3 for failed. So Progress(0, 5, 50) is "status 0 5 1 50".
  return "status " + std::to_string(row) + " " + std::to_string(column) + " 1 " + std::to_string(percent);
}
std::string Stopped(int row, int column) { return "status " + std::to_string(row) + " " + std::to_string(column) + " 2 0"; }
std::string Failed(int row, int column) { return "status " + std::to_string(row) + " " + std::to_string(column) + " 3 0"; }
// Every PDF row's range cell is "All Pages", and the expected range is "-1", the text
// MakePageRange gives for it. The type is the row's "Text Mode" cell.
std::string PdfStep(const std::string& file, const std::string& base) {
  return "step D/" + file + " D/" + base + ".epub -1 Text Mode";
}
// Document rows hold "EPUB" in their type cell, which is the type the step is expected to receive.
std::string DocStep(const std::string& file, const std::string& base) {
  return "step D/" + file + " D/" + base + ".epub EPUB";
}

const std::vector<LoopCase>& Cases() {
  // Built once on first use and kept for the program's life, since ValuesIn copies the cases out
  // of it when the suite is instantiated.
  static const std::vector<LoopCase> cases = {
      // The path reaches the step as the list holds it: upper-case extension, "\" in a name.
      {"PdfRowsAllFinish", PDF_ROWS, {"a.PDF", "b\\c.pdf"}, {0, 0}, {}, {}, -1, -1, {}, wxYES,
       {SEP, DIR, Conv("a.PDF"), FIN, Conv("b\\c.pdf"), FIN},
       {Started(0), PdfStep("a.PDF", "a"), Progress(0, 5, 50), Progress(0, 5, 100), Started(1),
        PdfStep("b\\c.pdf", "b\\c"), Progress(1, 5, 50), Progress(1, 5, 100)}},
      {"PdfNameWithoutDotIsTheWholeBase", PDF_ROWS, {"report"}, {0}, {}, {}, -1, -1, {}, wxYES,
       {SEP, DIR, Conv("report"), FIN},
       {Started(0), PdfStep("report", "report"), Progress(0, 5, 50), Progress(0, 5, 100)}},
      {"PdfCancelledWithoutStopFinishes", PDF_ROWS, {"a.pdf"}, {PDF_CANCELLED}, {}, {}, -1, -1, {}, wxYES,
       {SEP, DIR, Conv("a.pdf"), FIN}, {Started(0), PdfStep("a.pdf", "a"), Progress(0, 5, 50), Progress(0, 5, 100)}},
      {"PdfFailureMarksOnlyItsRow", PDF_ROWS, {"a.pdf", "b.pdf"}, {PDF_ERR_OPEN, 0}, {}, {}, -1, -1, {}, wxYES,
       {SEP, DIR, Conv("a.pdf"), Fail(PDF_ERR_OPEN), Conv("b.pdf"), FIN},
       {Started(0), PdfStep("a.pdf", "a"), Progress(0, 5, 50), Failed(0, 5), Started(1), PdfStep("b.pdf", "b"),
        Progress(1, 5, 50), Progress(1, 5, 100)}},
      // Stop during the second of three rows: stopped when its step returns, the third untouched.
      {"PdfStopDuringSecondRow", PDF_ROWS, {"a.pdf", "b.pdf", "c.pdf"}, {0, PDF_CANCELLED, 0}, {}, {}, 1, -1, {},
       wxYES, {SEP, DIR, Conv("a.pdf"), FIN, Conv("b.pdf")},
       {Started(0), PdfStep("a.pdf", "a"), Progress(0, 5, 50), Progress(0, 5, 100), Started(1),
        PdfStep("b.pdf", "b"), Progress(1, 5, 50), Stopped(1, 5)}},
      // A row that fails after Stop: the next row is logged and marked stopped unstarted.
      {"PdfStopThenFailure", PDF_ROWS, {"a.pdf", "b.pdf", "c.pdf"}, {0, PDF_ERR_ENGINE, 0}, {}, {}, 1, -1, {},
       wxYES, {SEP, DIR, Conv("a.pdf"), FIN, Conv("b.pdf"), Fail(PDF_ERR_ENGINE), Conv("c.pdf")},
       {Started(0), PdfStep("a.pdf", "a"), Progress(0, 5, 50), Progress(0, 5, 100), Started(1),
        PdfStep("b.pdf", "b"), Progress(1, 5, 50), Failed(1, 5), Stopped(2, 5)}},
      {"PdfExitEndsAfterTheStep", PDF_ROWS, {"a.pdf", "b.pdf"}, {0, 0}, {}, {}, -1, 0, {}, wxYES,
       {SEP, DIR, Conv("a.pdf")}, {Started(0), PdfStep("a.pdf", "a"), Progress(0, 5, 50)}},
      // No to the overwrite question for the only row: the cell stays as it is.
      {"PdfOverwriteDeclined", PDF_ROWS, {"a.pdf"}, {0}, {}, {}, -1, -1, {0}, wxNO, {SEP, DIR, Conv("a.pdf")}, {}},
      {"PdfOverwriteAccepted", PDF_ROWS, {"a.pdf"}, {0}, {}, {}, -1, -1, {0}, wxYES,
       {SEP, DIR, Conv("a.pdf"), FIN}, {Started(0), PdfStep("a.pdf", "a"), Progress(0, 5, 50), Progress(0, 5, 100)}},
      {"RowsCancelledIsAFailure", DOC_ROWS, {"a.mobi"}, {PDF_CANCELLED}, {}, {}, -1, -1, {}, wxYES,
       {SEP, DIR, Conv("a.mobi"), Fail(PDF_CANCELLED)},
       {Started(0), DocStep("a.mobi", "a"), Progress(0, 4, 50), Failed(0, 4)}},
      {"RowsStopDuringFirstRow", DOC_ROWS, {"a.mobi", "b.mobi"}, {0, 0}, {}, {}, 0, -1, {}, wxYES,
       {SEP, DIR, Conv("a.mobi")}, {Started(0), DocStep("a.mobi", "a"), Progress(0, 4, 50), Stopped(0, 4)}},
      {"RowsOverwriteDeclinedGoesOn", DOC_ROWS, {"a.mobi", "b.mobi"}, {0}, {}, {}, -1, -1, {0}, wxNO,
       {SEP, DIR, Conv("a.mobi"), Conv("b.mobi"), FIN},
       {Started(1), DocStep("b.mobi", "b"), Progress(1, 4, 50), Progress(1, 4, 100)}},
      {"EachBookPerRowShows100", EACH, {"a.html", "b.html"}, {0, 0}, {}, {}, -1, -1, {}, wxYES,
       {SEP, DIR, Conv("a.html"), FIN, Conv("b.html"), FIN},
       {"begin", Started(0), "add D/a.html", "finish 0,1 D/a.epub", Progress(0, 4, 50), "release",
        Progress(0, 4, 100), "begin", Started(1), "add D/b.html", "finish 0,1 D/b.epub", Progress(1, 4, 50),
        "release", Progress(1, 4, 100)}},
      // A book that cannot begin fails its row; the next row still converts.
      {"EachBeginFailureFailsTheRow", EACH, {"a.html", "b.html"}, {0}, {}, {402, 0}, -1, -1, {}, wxYES,
       {SEP, DIR, Conv("a.html"), Fail(402), Conv("b.html"), FIN},
       {"begin", "release", Failed(0, 4), "begin", Started(1), "add D/b.html", "finish 0,1 D/b.epub",
        Progress(1, 4, 50), "release", Progress(1, 4, 100)}},
      // A file the book refuses is not finished, and no book is written for it.
      {"EachAddFailureFailsTheRow", EACH, {"a.docx", "b.docx"}, {0}, {-11, 0}, {}, -1, -1, {}, wxYES,
       {SEP, DIR, Conv("a.docx"), Fail(-11), Conv("b.docx"), FIN},
       {"begin", Started(0), "add D/a.docx", "release", Failed(0, 4), "begin", Started(1), "add D/b.docx",
        "finish 0,1 D/b.epub", Progress(1, 4, 50), "release", Progress(1, 4, 100)}},
      {"EachOverwriteDeclinedReleases", EACH, {"a.html"}, {0}, {}, {}, -1, -1, {0}, wxNO,
       {SEP, DIR, Conv("a.html")}, {"begin", "release"}},
      {"EachStopDuringFinish", EACH, {"a.html", "b.html"}, {0, 0}, {}, {}, 0, -1, {}, wxYES,
       {SEP, DIR, Conv("a.html")},
       {"begin", Started(0), "add D/a.html", "finish 0,1 D/a.epub", Progress(0, 4, 50), "release", Stopped(0, 4)}},
      // Three rows merged: each logged finished once the book is written.
      {"BookOfThreeRows", BOOK, {"a.html", "b.html", "c.html"}, {0}, {}, {}, -1, -1, {}, wxYES,
       {SEP, DIR, Conv("a.html"), Conv("b.html"), Conv("c.html"), FIN, FIN, FIN},
       {"begin", "add D/a.html", "add D/b.html", "add D/c.html", "finish 0,1,2 D/merged.epub", Progress(2, 4, 50),
        Started(0), Progress(0, 4, 100), Started(1), Progress(1, 4, 100), Started(2), Progress(2, 4, 100),
        "release"}},
      // A refused file fails its row (started, so "Fail" replaces "Not
      // Converted"); the book is still written from the others.
      {"BookWithARefusedFile", BOOK, {"a.html", "b.html", "c.html"}, {0}, {0, 402, 0}, {}, -1, -1, {}, wxYES,
       {SEP, DIR, Conv("a.html"), Conv("b.html"), Fail(402), Conv("c.html"), FIN, FIN},
       {"begin", "add D/a.html", "add D/b.html", Started(1), Failed(1, 4), "add D/c.html",
        "finish 0,2 D/merged.epub", Progress(2, 4, 50), Started(0), Progress(0, 4, 100), Started(2),
        Progress(2, 4, 100), "release"}},
      {"BookOfRefusedFilesIsNotWritten", BOOK, {"a.docx", "b.docx"}, {0}, {-11, -11}, {}, -1, -1, {}, wxYES,
       {SEP, DIR, Conv("a.docx"), Fail(-11), Conv("b.docx"), Fail(-11)},
       {"begin", "add D/a.docx", Started(0), Failed(0, 4), "add D/b.docx", Started(1), Failed(1, 4), "release"}},
      // With the last file refused, the book's progress, failure and stop
      // land on the last row that went into it.
      {"BookWhoseLastFileWasRefusedFails", BOOK, {"a.html", "b.html", "c.html"}, {413}, {0, 0, 402}, {}, -1, -1, {},
       wxYES, {SEP, DIR, Conv("a.html"), Conv("b.html"), Conv("c.html"), Fail(402), Fail(413)},
       {"begin", "add D/a.html", "add D/b.html", "add D/c.html", Started(2), Failed(2, 4), "finish 0,1 D/merged.epub",
        Progress(1, 4, 50), Failed(1, 4), "release"}},
      {"BookWhoseLastFileWasRefusedStops", BOOK, {"a.docx", "b.docx"}, {0}, {0, 803}, {}, 0, -1, {}, wxYES,
       {SEP, DIR, Conv("a.docx"), Conv("b.docx"), Fail(803), STOP},
       {"begin", "add D/a.docx", "add D/b.docx", Started(1), Failed(1, 4), "finish 0 D/merged.epub",
        Progress(0, 4, 50), Stopped(0, 4), "release"}},
      {"BookBeginFailure", BOOK, {"a.html", "b.html"}, {0}, {}, {-33}, -1, -1, {}, wxYES, {SEP, DIR, Fail(-33)},
       {"begin", Failed(1, 4), "release"}},
      {"BookFinishFailureMarksTheLastRow", BOOK, {"a.html", "b.html"}, {413}, {}, {}, -1, -1, {}, wxYES,
       {SEP, DIR, Conv("a.html"), Conv("b.html"), Fail(413)},
       {"begin", "add D/a.html", "add D/b.html", "finish 0,1 D/merged.epub", Progress(1, 4, 50), Failed(1, 4),
        "release"}},
      {"BookOverwriteDeclined", BOOK, {"a.html"}, {0}, {}, {}, -1, -1, {0}, wxNO, {SEP, DIR, Conv("a.html")},
       {"begin", "add D/a.html", "release"}},
      {"BookStopDuringFinish", BOOK, {"a.html", "b.html"}, {0}, {}, {}, 0, -1, {}, wxYES,
       {SEP, DIR, Conv("a.html"), Conv("b.html"), STOP},
       {"begin", "add D/a.html", "add D/b.html", "finish 0,1 D/merged.epub", Progress(1, 4, 50), Stopped(1, 4),
        "release"}},
      {"BookExitDuringFinishReleases", BOOK, {"a.html"}, {0}, {}, {}, -1, 0, {}, wxYES,
       {SEP, DIR, Conv("a.html")}, {"begin", "add D/a.html", "finish 0 D/merged.epub", Progress(0, 4, 50), "release"}},
  };
  return cases;
}

// Replaces every occurrence, resuming the search after the inserted text so the replacement itself
// is not scanned again. For example, "/t/x" to "D" turns "/t/x/a /t/x" into "D/a D".
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

class LoopTable : public TempHome, public ::testing::WithParamInterface<LoopCase> {
 protected:
  // Each case starts with a running conversion, no exit request, and hooks that keep only
  // GetMobiToEpubExtension. Every host event is written to trace_ as the host receives it, so Note
  // lines and host events interleave exactly as the loops produce them.
  void SetUp() override {
    TempHome::SetUp();
    // Saved before being overwritten so TearDown can put the process-wide hooks back for later
    // tests.
    saved_ = theProductHooks;
    theProductHooks = ProductHooks{0, nullptr, nullptr, nullptr, nullptr, GetMobiToEpubExtension, nullptr};
    theConversionState = CONVERSION_RUNNING;
    theAbortRequested = false;
    host_.SetEventObserver([this](const HostEvent& event) { trace_.push_back(ToServiceText(event.Describe())); });
    SetConversionHost(&host_);
  }
  // Undoes SetUp in reverse order and also clears theMergeOutput, which SetUp leaves alone, so no
  // global from one case reaches the next.
  void TearDown() override {
    SetConversionHost(nullptr);
    SetStatusColumnSource(nullptr);
    theProductHooks = saved_;
    theConversionState = 0;
    theAbortRequested = false;
    theMergeOutput = false;
    TempHome::TearDown();
  }

  // The log's entries without their time, the folder as D.
  std::vector<std::string> LogEntries() const { return DailyLogEntries(folder_.path()); }

  // The step's result for its next call, pressing Stop or confirming the
  // exit where the case says so.
  int Result(const LoopCase& c, std::vector<int>& calls, int which) {
    // Every step and finish first reports one of two parts done. This is the 50 percent Progress
    // entry that each expected trace shows right after a step or finish line.
    ReportProgress(1, 2);
    int call = which;
    // Stop or the exit confirmation is set while the step is still running, so the loop sees it
    // only once this call returns. With stopAt 1, the second row still reports 50 before Stopped.
    if (call == c.stopAt) theConversionState = CONVERSION_STOPPING;
    if (call == c.abortAt) theAbortRequested = true;
    calls.push_back(call);
    // Calls past the results vector succeed, so a case with results {0} gets 0 from every call.
    return static_cast<size_t>(call) < c.results.size() ? c.results[static_cast<size_t>(call)] : 0;
  }

  // The temporary folder's path differs between runs, so it is written as D to match the table's
  // texts.
  void Note(const std::string& text) { trace_.push_back(Replace(text, folder_.path(), "D")); }

  HeadlessConversionHost host_;
  TempFolder folder_;
  std::vector<std::string> trace_;
  ProductHooks saved_;
};

// Comma-separated row numbers with no spaces: rows 0 and 2 become "0,2", and an empty list gives
// "".
std::string Join(const wxArrayInt& rows) {
  std::string out;
  for (int row : rows) out += (out.empty() ? "" : ",") + std::to_string(row);
  return out;
}

TEST_P(LoopTable, LogsReportsAndStepArguments) {
  const LoopCase& c = GetParam();
  bool pdf = c.loop == PDF_ROWS;
  // PDF rows hold six cells with the status at index 5, document rows five with it at index 4.
  // That is why expected statuses carry 5 or 4.
  SetStatusColumnSource([pdf] { return pdf ? 5 : 4; });
  ConversionThreadInit(nullptr);
  theThreadFinished = 1;
  // Outputs are written beside the inputs, so every output path in the expectations starts with D.
  host_.UseSourceDir();
  // The book loop's output is therefore "merged.epub" in that folder.
  host_.SetMergedName("merged");
  wxArrayInt rows;
  for (size_t i = 0; i < c.files.size(); ++i) {
    wxString name = wxString::FromUTF8(c.files[i]);
    // The base is everything before the last dot, or the whole name if there is none: "b\\c.pdf"
    // gives "b\\c", and "report" stays "report".
    wxString base = name.Contains(".") ? name.BeforeLast('.') : name;
    std::vector<wxString> cells;
    if (pdf) cells = {name, "1.0KB", "3", "Text Mode", "All Pages", "Not Converted"};
    else cells = {name, "1.0KB", "EPUB", base, "Not Converted"};
    // AddRow's returned row number is collected, so rows lists the rows in file order.
    rows.push_back(host_.AddRow(wxString::FromUTF8(folder_.path()) + "/" + name, cells));
  }
  for (int row : c.existing) {
    wxString name = wxString::FromUTF8(c.files[static_cast<size_t>(row)]);
    // An "old" file where the loop will write makes it ask the overwrite question. For the book
    // loop that place is merged.epub, whichever row is listed.
    WriteFile(folder_ / ToServiceText(c.loop == BOOK ? wxString("merged") : name.BeforeLast('.')) + ".epub", "old");
  }
  // Only Yes/No questions get the case's answer; every other message is acknowledged with wxOK.
  host_.SetMessageAnswer([&c](const HostMessage& message) {
    return (message.style & wxYES_NO) ? c.answer : wxOK;
  });

  std::vector<int> calls;
  int beginCalls = 0;
  size_t addRow = 0;
  // Returns one result per begin call, 0 past the vector. In the each loop a begin comes before
  // every row, so begins[n] belongs to row n.
  auto begin = [&]() {
    Note("begin");
    size_t at = static_cast<size_t>(beginCalls++);
    return at < c.begins.size() ? c.begins[at] : 0;
  };
  auto add = [&](const wxString& path) {
    Note("add " + ToServiceText(path));
    // The book loop indexes adds by call order, one per row. The each loop uses the current
    // begin's index, so in EachAddFailureFailsTheRow, adds {-11, 0} refuses a.docx and accepts
    // b.docx.
    size_t at = c.loop == BOOK ? addRow++ : static_cast<size_t>(beginCalls - 1);
    return at < c.adds.size() ? c.adds[at] : 0;
  };
  auto finish = [&](const wxArrayInt& bookRows, const wxString& title, const wxString& out, const wxString& author) {
    // The loops under test are expected to pass an empty title and author.
    EXPECT_TRUE(title.empty() && author.empty());
    Note("finish " + Join(bookRows) + " " + ToServiceText(out));
    // Finish shares the call counter with the row steps, so stopAt or abortAt 0 means the first
    // finish.
    return Result(c, calls, static_cast<int>(calls.size()));
  };
  auto release = [&]() { Note("release"); };

  switch (c.loop) {
    case PDF_ROWS:
      ConvertPdfRows(rows, [&](const wxString& path, const wxString& out, const wxString& range, const wxString& type) {
        Note("step " + ToServiceText(path) + " " + ToServiceText(out) + " " + ToServiceText(range) + " " +
             ToServiceText(type));
        return Result(c, calls, static_cast<int>(calls.size()));
      });
      break;
    case DOC_ROWS:
      // Each call of this step is handed the whole list of rows, not just its own row.
      ConvertRows(rows, [&](const wxArrayInt& runRows, const wxString& path, const wxString& out,
                            const wxString& type) {
        EXPECT_EQ(Join(runRows), Join(rows));
        Note("step " + ToServiceText(path) + " " + ToServiceText(out) + " " + ToServiceText(type));
        return Result(c, calls, static_cast<int>(calls.size()));
      });
      break;
    case EACH:
      // Both book loops take the same four callbacks, so one set of lambdas serves them; only how
      // often begin and finish are called differs.
      ConvertRowsEach(rows, finish, begin, add, release, true);
      break;
    case BOOK:
      ConvertRowsToBook(rows, finish, begin, add, release, true);
      break;
  }
  // The loop's name follows a failing comparison so the report shows which loop produced it.
  EXPECT_EQ(LogEntries(), c.log) << LoopName(c.loop);
  EXPECT_EQ(trace_, c.trace) << LoopName(c.loop);
  // Only the existing outputs were asked about.
  EXPECT_EQ(host_.Messages().size(), c.existing.size());
  for (const HostMessage& message : host_.Messages()) {
    EXPECT_EQ(message.style, wxYES_NO | wxICON_INFORMATION);
    EXPECT_EQ(message.parent, MessageParent::TopWindow);
    // The question names the existing output's full path inside the test folder.
    EXPECT_TRUE(message.text.StartsWith(" This file or directory " + wxString::FromUTF8(folder_.path()) + "/"));
    EXPECT_TRUE(message.text.EndsWith(" already exists.\n Are you sure you want to replace it? "));
  }
}

// Test names come from the cases, so a failure names its case directly.
INSTANTIATE_TEST_SUITE_P(Cases, LoopTable, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<LoopCase>& info) { return std::string(info.param.name); });

class RowNotice : public TempHome {};

// Only some step results come with a notice. Each result produces either one message, "Fail to
// convert file" plus the path with the reason appended, or none at all.
TEST_F(RowNotice, SaysWhyForTheFailuresThatHaveOne) {
  struct Case {
    int rc;
    const char* why;  // null: no notice
  } cases[] = {
      {EPUB_ERR_KF8_TEXT, ". Its Kindle (KF8) text cannot be read, so no book was made."},
      {FOXGLOVE_ERR_OPEN, ". It may be invalid, or the file is openning "},
      {EPUB_ERR_OPEN, nullptr},
      {0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rc);
    // A fresh host per result, so Messages holds only what this result produced.
    HeadlessConversionHost host;
    SetStatusColumnSource([] { return 4; });
    ConversionThreadInit(nullptr);
    theThreadFinished = 1;
    theConversionState = CONVERSION_RUNNING;
    SetConversionHost(&host);
    // An output folder that is there: only the row's own failure is told.
    host.UseCustomDir(home());
    wxArrayInt rows;
    rows.push_back(host.AddRow("/in/book.mobi", {"book.mobi", "1.0KB", "EPUB", "book", "Not Converted"}));
    // The step returns the case's code for the single row.
    ConvertRows(rows, [&](const wxArrayInt&, const wxString&, const wxString&, const wxString&) { return c.rc; });
    SetConversionHost(nullptr);
    SetStatusColumnSource(nullptr);
    theConversionState = 0;
    std::vector<HostMessage> messages = host.Messages();
    // ASSERT rather than EXPECT, so messages[0] is never read when no message came.
    ASSERT_EQ(messages.size(), c.why ? 1u : 0u);
    if (c.why) {
      EXPECT_EQ(messages[0].text, wxString("Fail to convert file /in/book.mobi") + c.why);
      EXPECT_EQ(messages[0].style, wxOK | wxICON_INFORMATION);
      EXPECT_EQ(messages[0].parent, MessageParent::TopWindow);
    }
  }
}

// Every "F" in dir is replaced by the temporary folder's path. With custom false the host stays in
// source-folder mode and dir is not used.
struct OutputDirCase {
  const char* name;
  bool custom;
  const char* dir;  // "F" for the test folder
  bool refused;
  const char* message;
};

void PrintTo(const OutputDirCase& c, std::ostream* os) { *os << c.name; }

class OutputDirCheck : public TempHome, public ::testing::WithParamInterface<OutputDirCase> {};

// CheckOutputDir returns true when it refuses the folder, and only then shows one message, centred
// and with no parent.
TEST_P(OutputDirCheck, RefusesWhatIsNoFolder) {
  const OutputDirCase& c = GetParam();
  TempFolder folder;
  // A regular file to point the output folder at, which must be refused just like a missing
  // folder.
  WriteFile(folder / "file", "x");
  HeadlessConversionHost host;
  // Replace is case-sensitive, so "F/file" becomes the folder's path followed by "/file".
  wxString dir = wxString::FromUTF8(Replace(c.dir, "F", folder.path()));
  if (c.custom) host.UseCustomDir(dir);
  SetConversionHost(&host);
  EXPECT_EQ(CheckOutputDir(), c.refused);
  SetConversionHost(nullptr);
  std::vector<HostMessage> messages = host.Messages();
  ASSERT_EQ(messages.size(), c.refused ? 1u : 0u);
  if (c.refused) {
    EXPECT_EQ(messages[0].text, c.message);
    EXPECT_EQ(messages[0].style, wxOK | wxCENTRE);
    EXPECT_EQ(messages[0].parent, MessageParent::None);
  }
}

const char* const kBrowse = "Please click [browse] button to choose an output directory.";
const char* const kMissing = "Output directory doesn't exist.";
// An empty custom folder asks the user to browse. A missing path and a regular file both get the
// same "doesn't exist" text.
INSTANTIATE_TEST_SUITE_P(Cases, OutputDirCheck,
                         ::testing::Values(OutputDirCase{"SourceFolderMode", false, "", false, ""},
                                           OutputDirCase{"EmptyFolder", true, "", true, kBrowse},
                                           OutputDirCase{"MissingFolder", true, "F/none", true, kMissing},
                                           OutputDirCase{"RegularFile", true, "F/file", true, kMissing},
                                           OutputDirCase{"ExistingFolder", true, "F", false, ""}),
                         [](const ::testing::TestParamInfo<OutputDirCase>& info) { return std::string(info.param.name); });

// Answering the mode question writes the chosen mode into column 3 of the queued rows only. Rows 1
// and 3 become "Image Mode", while rows 0 and 2 keep "Text Mode".
TEST(ConversionMode, IsWrittenIntoTheQueuedRows) {
  HeadlessConversionHost host;
  for (int i = 0; i < 4; ++i) host.AddRow("/in/" + std::to_string(i) + ".pdf", {"n", "s", "p", "Text Mode", "r"});
  // The second value is the "do not show again" tick. It is left off here, so the question comes
  // back on the next call.
  host.SetConversionModeAnswer("Image Mode", 0);
  SetConversionHost(&host);
  ProductHooks saved = theProductHooks;
  theProductHooks.kind = KIND_PDF_TO_EPUB;
  theConversionModeForAll = 0;
  wxArrayInt rows;
  rows.push_back(1);
  rows.push_back(3);
  AskConversionMode(2, rows, 3);
  EXPECT_EQ(host.ModeQuestions(), 1);
  std::vector<std::string> modes;
  for (int i = 0; i < 4; ++i) modes.push_back(ToServiceText(host.GetCellValue(i, 3)));
  EXPECT_EQ(modes, (std::vector<std::string>{"Text Mode", "Image Mode", "Text Mode", "Image Mode"}));
  // Not asked again once "do not show again" was ticked, nor for other kinds.
  host.SetConversionModeAnswer("Text Mode", 1);
  AskConversionMode(2, rows, 3);
  AskConversionMode(2, rows, 3);
  EXPECT_EQ(host.ModeQuestions(), 2);
  // Cleared before the kind changes, so the last call shows that the kind alone keeps the question
  // from being asked.
  theConversionModeForAll = 0;
  theProductHooks.kind = KIND_PDF_TO_HTML;
  AskConversionMode(2, rows, 3);
  EXPECT_EQ(host.ModeQuestions(), 2);
  theProductHooks = saved;
  // The mode chosen here is process-wide state and is cleared for later tests.
  theConversionMode.clear();
  SetConversionHost(nullptr);
}

// The second and third arguments give the percentage; the fourth, counted from 1, names a file of
// the book. With rows {4, 7}, file 2 switches the current row from 4 to 7 and announces it once.
// File 3 (past the book), file 0 and a null list leave it at 7.
TEST(BookProgress, SwitchesOnlyToARowOfTheBook) {
  HeadlessConversionHost host;
  std::vector<std::string> seen;
  host.SetEventObserver([&seen](const HostEvent& event) { seen.push_back(ToServiceText(event.Describe())); });
  SetConversionHost(&host);
  theConversionState = CONVERSION_RUNNING;
  wxArrayInt rows;
  rows.push_back(4);
  rows.push_back(7);
  theCurrentRow = 4;
  theMergeOutput = true;
  EXPECT_EQ(OnBookProgress(&rows, 1, 4, 2), 0);
  EXPECT_EQ(OnBookProgress(&rows, 2, 4, 3), 0);   // past the book's files
  EXPECT_EQ(OnBookProgress(&rows, 3, 4, 0), 0);   // no file number
  EXPECT_EQ(OnBookProgress(nullptr, 4, 4, 1), 0);
  theMergeOutput = false;
  // With merge output off, file 1 would be row 4, yet the report stays on row 7, so no switch
  // happens.
  EXPECT_EQ(OnBookProgress(&rows, 1, 2, 1), 0);
  // The column reads 0 here, where no status column source is installed. The percentages are 1 to
  // 4 of 4, then 1 of 2.
  EXPECT_EQ(seen, (std::vector<std::string>{"started 7", "status 7 0 1 25", "status 7 0 1 50", "status 7 0 1 75",
                                            "status 7 0 1 100", "status 7 0 1 50"}));
  theConversionState = CONVERSION_STOPPING;
  // While stopping, the call returns -2 instead of 0.
  EXPECT_EQ(OnBookProgress(&rows, 1, 2, 1), -2);
  theConversionState = 0;
  SetConversionHost(nullptr);
}

TEST(RowTexts, OfANonPdfFile) {
  TempFolder folder;
  // 2048 bytes, so the size text is expected to be "2.0KB".
  WriteFile(folder / "a b.mobi", std::string(2048, 'x'));
  wxString path = wxString::FromUTF8(folder / "a b.mobi");
  wxArrayString info = GetFileRowInfo(path);
  ASSERT_EQ(info.size(), 4u);
  EXPECT_EQ(info[0], path);
  EXPECT_EQ(info[1], "a b.mobi");
  EXPECT_EQ(info[2], "2.0KB");
  EXPECT_EQ(info[3], wxString::FromUTF8(folder.path()));
  // A bare name with no such file gives "0.0B" and an empty folder text.
  wxArrayString bare = GetFileRowInfo("name");
  EXPECT_EQ(bare[1], "name");
  EXPECT_EQ(bare[2], "0.0B");
  EXPECT_EQ(bare[3], "");
  // "All Pages" becomes "-1", while "1-3,5" passes through unchanged.
  EXPECT_EQ(MakePageRange("All Pages"), "-1");
  EXPECT_EQ(MakePageRange("1-3,5"), "1-3,5");
}

}  // namespace
