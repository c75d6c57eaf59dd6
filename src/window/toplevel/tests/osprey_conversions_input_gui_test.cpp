// The PDF edition converting real files from end to end with the real
// pointer: three PDFs offered through the toolbar (one scanned, one refused),
// each tab run into a folder of its own (every image format, both EPUB
// modes), every output read back, the status cells and the daily log; Stop
// during a run.
#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/settings.h>

#include "epubcheck.h"
#include "core/app_util.h"
#include "core/daily_log.h"
#include "main_frame_fixture.h"
#include "platform.h"
#include "pointer_driver.h"
#include "window/base/tu_button.h"
#include "window/base/tu_grid_cell_renderer.h"
#include "window/base/vo_bitmap_button.h"
#include "window/base/vo_radio_button.h"
#include "window/panel/output_window.h"
#include "window/panel/radio_bars.h"
#include "window/panel/start_window.h"
#include "window/panel/tu_dialog.h"
#include "window/toplevel/tu_tool_bar.h"

namespace {

namespace fs = std::filesystem;
using frametest::Text;

// What the corpus says of the files (MANIFEST.md): pages, and the size of a
// page rendered at the engine's 150 dpi (letter, 612 x 792 points).
struct Input {
  const char* file;
  int pages;
  wxSize pageImage;
  std::vector<std::string> words;  // sentences of its text layer
};
const Input kReport = {"report-libreoffice.pdf", 8, wxSize(1275, 1650),
                       {"Field Trials of Heirloom Vegetables", "The golden spade covers the hedge"}};
const Input kScanned = {"scanned-img2pdf.pdf", 3, wxSize(1275, 1650), {}};
// The owner forbids copying: the list refuses it.
const char kRestricted[] = "restricted-owner-password-rc4-128-noprint-nocopy.pdf";
const char kLarge[] = "large-groff.pdf";

enum class Output { Html, Images, Text, Epub, Docx };

struct RunCase {
  const char* name;
  int tab;
  // Set on every row through the list; "" keeps the tab's first type.
  const char* type;
  // The answer to the conversion-mode question; 0 when none is asked.
  int modeAnswer;
  // The mode the rows show once the run has started.
  const char* rowsRunAs;
  Output output;
  // Whether the scanned file converts; otherwise its row fails.
  bool scannedConverts;
};

const RunCase kRuns[] = {
    {"Html", KIND_PDF_TO_HTML, "", 0, "HTML", Output::Html, true},
    {"ImagesJpg", KIND_PDF_TO_IMAGE, "JPG", 0, "JPG", Output::Images, true},
    {"ImagesTif", KIND_PDF_TO_IMAGE, "TIF", 0, "TIF", Output::Images, true},
    {"ImagesPng", KIND_PDF_TO_IMAGE, "PNG", 0, "PNG", Output::Images, true},
    {"ImagesBmp", KIND_PDF_TO_IMAGE, "BMP", 0, "BMP", Output::Images, true},
    {"ImagesGif", KIND_PDF_TO_IMAGE, "GIF", 0, "GIF", Output::Images, true},
    {"Text", KIND_PDF_TO_TEXT, "", 0, "Text", Output::Text, false},
    // OK takes the mode the question offers (the first) for every row.
    {"EpubTextMode", KIND_PDF_TO_EPUB, "", ID_MODE_OK, "Text Mode", Output::Epub, true},
    // Closed without OK: the rows keep the mode set on them.
    {"EpubImageMode", KIND_PDF_TO_EPUB, "Image Mode", wxID_CANCEL, "Image Mode", Output::Epub, true},
    {"Word", KIND_PDF_TO_WORD, "", 0, "Word", Output::Docx, true},
};

// Test names and listings show the case's name.
void PrintTo(const RunCase& run, std::ostream* out) { *out << run.name; }

std::string Corpus(const std::string& name) { return std::string(CONVERTER_CORPUS_DIR) + "/pdf/" + name; }
std::string Stem(const std::string& file) { return file.substr(0, file.rfind('.')); }

// The log's lines without the time, from the last run's separator on.
std::vector<std::string> LastRunLog() {
  std::vector<std::string> lines;
  std::istringstream log(ReadFile(Text(GetLogFilePath())));
  const std::regex stamp("^# \\d\\d:\\d\\d:\\d\\d (.*)$");
  std::string line;
  while (std::getline(log, line)) {
    if (line == "# " + std::string(45, '.')) {
      lines.clear();
      continue;
    }
    std::smatch m;
    lines.push_back(std::regex_match(line, m, stamp) ? m[1].str() : "unexpected: " + line);
  }
  return lines;
}

// A document opened by soffice through the profile folder given (never the
// user's own) and saved as plain text into scratch.
struct OfficeText {
  bool opened = false;
  std::string text;
};
OfficeText ReadWithOffice(const std::string& soffice, const std::string& document, const std::string& scratch,
                          const std::string& profile) {
  fs::create_directories(scratch);
  os::ProcessOptions options;
  options.timeoutMs = 120000;
  options.workDir = scratch;
  options.outputFile = scratch + "/soffice.log";
  const std::string text = scratch + "/" + Stem(fs::path(document).filename().string()) + ".txt";
  // A fresh profile can make the first start restart itself and drop the
  // conversion: a second start converts.
  for (int attempt = 0; attempt < 2 && !fs::exists(text); ++attempt)
    os::RunProcess({soffice, "-env:UserInstallation=file://" + profile, "--headless", "--convert-to",
                    "txt:Text", "--outdir", scratch, document},
                   options);
  OfficeText read;
  read.opened = fs::exists(text);
  if (read.opened) read.text = ReadFile(text);
  return read;
}

class OspreyConversions : public frametest::MainFrameTest {
 protected:
  void SetUp() override {
    MainFrameTest::SetUp();
    ASSERT_TRUE(Open());
    frametest::MoveToBottomRight(*frame_);
    tools_ = Find<TuToolBar>(ID_TOOL_BAR);
    output_ = Find<OutputWindow>(ID_OUTPUT_WINDOW);
    start_ = Find<StartWindow>(ID_START_WINDOW);
    ASSERT_TRUE(tools_ && output_ && start_);
  }

  static void Click(wxWindow* window) { frametest::ClickMiddle(window); }

  wxString StatusText(int row) const { return wxString::FromUTF8(frametest::RowStatus(List(), row)); }

  // Add File on the toolbar, the files chosen in its dialog; every notice
  // the list shows is answered in turn.
  void AddThroughToolbar(const std::vector<std::string>& files, const std::vector<int>& notices, int rows) {
    std::vector<wxString> paths;
    for (const std::string& file : files) paths.push_back(wxString::FromUTF8(file));
    frametest::AddThroughToolbar(List(), paths, notices, rows);
  }

  // The tab clicked, unless the window shows it already.
  void ChooseTab(int kind) {
    if (!frametest::Tab(kind)->IsChecked()) frametest::ClickTab(kind);
  }

  // Customize, then Browse answered with a fresh folder.
  std::string ChooseNewOutputFolder(const std::string& name) {
    const std::string folder = folder_ / name;
    fs::create_directories(folder);
    frametest::ChooseOutputFolder(output_, folder);
    return folder;
  }

  bool RunEnded() const { return frametest::RunEnded(start_, List()); }
  // Start clicked; true once the run has ended and the frame has taken its end.
  bool RunToTheEnd() {
    frametest::ClickStart(start_);
    return !HasFatalFailure() && frametest::WaitForRunEnd(start_, List(), 150000);
  }

  void ExpectOutput(const RunCase& run, const Input& input, const std::string& folder) {
    const std::string stem = folder + "/" + Stem(input.file);
    switch (run.output) {
      case Output::Html: {
        const std::string html = ReadFile(stem + ".html");
        EXPECT_NE(html.find("<html"), std::string::npos) << stem;
        for (const std::string& words : input.words) EXPECT_NE(html.find(words), std::string::npos) << words;
        // Every picture the page shows is there and decodes.
        const std::regex picture("<img src=\"([^\"]+)\"");
        for (std::sregex_iterator it(html.begin(), html.end(), picture), end; it != end; ++it) {
          wxImage image;
          EXPECT_TRUE(image.LoadFile(wxString::FromUTF8(folder + "/" + (*it)[1].str()))) << (*it)[1];
        }
        break;
      }
      case Output::Text: {
        const std::string text = ReadFile(stem + ".txt");
        for (const std::string& words : input.words) EXPECT_NE(text.find(words), std::string::npos) << words;
        break;
      }
      case Output::Images: {
        const std::string ext = wxString(run.type).Lower().ToStdString();
        int files = 0;
        for (const auto& entry : fs::directory_iterator(stem)) files += entry.is_regular_file();
        EXPECT_EQ(input.pages, files) << stem;
        for (int page = 1; page <= input.pages; ++page) {
          const std::string file = stem + "/" + std::to_string(page) + "." + ext;
          wxImage image;
          EXPECT_TRUE(image.LoadFile(wxString::FromUTF8(file))) << file;
          EXPECT_EQ(input.pageImage, image.GetSize()) << file;
        }
        break;
      }
      case Output::Epub:
        ExpectValidEpub(stem + ".epub");
        break;
      case Output::Docx: {
        ASSERT_TRUE(IsFile(stem + ".docx")) << stem;
        const std::string soffice = os::FindOfficeConverter();
        if (soffice.empty()) GTEST_SKIP() << "LibreOffice is not installed: the DOCX is not opened";
        const OfficeText read =
            ReadWithOffice(soffice, stem + ".docx", folder_ / ("office-" + Stem(input.file)), folder_ / "office-profile");
        EXPECT_TRUE(read.opened) << stem << ".docx did not open in LibreOffice";
        for (const std::string& words : input.words) EXPECT_NE(read.text.find(words), std::string::npos) << words;
        break;
      }
    }
  }

  TuToolBar* tools_ = nullptr;
  OutputWindow* output_ = nullptr;
  StartWindow* start_ = nullptr;
};

class OspreyTabRun : public OspreyConversions, public ::testing::WithParamInterface<RunCase> {};

TEST_P(OspreyTabRun, ConvertsTheCorpusIntoTheChosenFolder) {
  const RunCase& run = GetParam();
  const std::string report = Corpus(kReport.file), scanned = Corpus(kScanned.file);
  // The scanned file is offered the version that reads scanned pages (No),
  // the restricted one is refused with a notice (OK).
  AddThroughToolbar({report, scanned, Corpus(kRestricted)}, {wxID_NO, wxID_OK}, 2);
  ASSERT_EQ(3u, guitest::Dialogs().size());
  EXPECT_NE(guitest::Dialogs()[1].text.find("is a scanned PDF"), std::string::npos) << guitest::Dialogs()[1].text;
  EXPECT_NE(guitest::Dialogs()[2].text.find(kRestricted), std::string::npos) << guitest::Dialogs()[2].text;
  EXPECT_EQ(report, Text(List()->GetRowPath(0)));
  EXPECT_EQ(scanned, Text(List()->GetRowPath(1)));

  ChooseTab(run.tab);
  if (*run.type)
    for (int row = 0; row < 2; ++row) List()->GetGrid()->SetCellValue(row, PDF_COL_OUTPUT_TYPE, run.type);
  const std::string folder = ChooseNewOutputFolder(run.name);
  if (run.modeAnswer) guitest::AnswerDialog("TuDialog", run.modeAnswer);
  ASSERT_TRUE(RunToTheEnd()) << Text(StatusText(0)) << " / " << Text(StatusText(1));

  const std::vector<const Input*> inputs = {&kReport, &kScanned};
  std::vector<std::string> expectedLog = {"Output Dir  [" + folder + "] [0]"};
  for (int row = 0; row < 2; ++row) {
    const Input& input = *inputs[row];
    const bool converts = row == 0 || run.scannedConverts;
    SCOPED_TRACE(input.file);
    EXPECT_EQ(run.rowsRunAs, Text(List()->GetCellValue(row, PDF_COL_OUTPUT_TYPE)));
    EXPECT_EQ(converts ? "100%" : "Fail", Text(StatusText(row)));
    expectedLog.push_back("Converting [" + Corpus(input.file) + "] [0]");
    if (converts) {
      expectedLog.push_back("Finished [] [0]");
      ExpectOutput(run, input, folder);
    } else {
      // A failed row leaves nothing behind.
      expectedLog.push_back("Fail");
      EXPECT_FALSE(fs::exists(folder + "/" + Stem(input.file) + ".txt"));
    }
  }
  std::vector<std::string> log = LastRunLog();
  ASSERT_EQ(expectedLog.size(), log.size()) << ReadFile(Text(GetLogFilePath()));
  for (size_t i = 0; i < log.size(); ++i) {
    if (expectedLog[i] == "Fail")
      EXPECT_TRUE(std::regex_match(log[i], std::regex("Fail \\[\\] \\[-?[1-9][0-9]*\\]"))) << log[i];
    else
      EXPECT_EQ(expectedLog[i], log[i]);
  }
  // The file dialog, the two notices, the folder dialog and the mode question.
  EXPECT_EQ(4u + (run.modeAnswer ? 1u : 0u), guitest::Dialogs().size());
  EXPECT_TRUE(guitest::Asserts().empty()) << guitest::Asserts().front();
}

INSTANTIATE_TEST_SUITE_P(EachTab, OspreyTabRun, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// Stop while a book is being made: the row before keeps its book, the
// stopped row shows "Stop", and no half-made book is left behind.
TEST_F(OspreyConversions, StopDuringABookMarksTheRowStopped) {
  AddThroughToolbar({Corpus(kReport.file), Corpus(kLarge)}, {}, 2);
  ChooseTab(KIND_PDF_TO_EPUB);
  for (int row = 0; row < 2; ++row) List()->GetGrid()->SetCellValue(row, PDF_COL_OUTPUT_TYPE, "Image Mode");
  const std::string folder = ChooseNewOutputFolder("stop");
  guitest::AnswerDialog("TuDialog", wxID_CANCEL);
  VoBitmapButton* stop = start_->GetStopButton();
  Click(start_->GetStartButton());
  ASSERT_TRUE(guitest::RunUntil([&] { return stop->IsShown(); }, 30000));
  // Stop sits where Start was: a click within the double-click time would
  // be the second half of a double click on Start.
  const auto shown = std::chrono::steady_clock::now();
  const auto doubleClick = std::chrono::milliseconds(std::max(wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC), 500));
  ASSERT_TRUE(guitest::RunUntil(
      [&] { return StatusText(1).EndsWith("%") && std::chrono::steady_clock::now() - shown > doubleClick; }, 120000))
      << Text(StatusText(0)) << " / " << Text(StatusText(1));
  Click(stop);
  ASSERT_TRUE(guitest::RunUntil([&] { return RunEnded(); }, 120000)) << Text(StatusText(1));

  EXPECT_EQ("100%", Text(StatusText(0)));
  EXPECT_EQ("Stop", Text(StatusText(1)));
  ExpectValidEpub(folder + "/" + Stem(kReport.file) + ".epub");
  EXPECT_FALSE(fs::exists(folder + "/" + Stem(kLarge) + ".epub"));
  const std::vector<std::string> expected = {"Output Dir  [" + folder + "] [0]",
                                             "Converting [" + Corpus(kReport.file) + "] [0]", "Finished [] [0]",
                                             "Converting [" + Corpus(kLarge) + "] [0]", "Stop [] [0]"};
  EXPECT_EQ(expected, LastRunLog()) << ReadFile(Text(GetLogFilePath()));
  // The stopped book's work folder is gone with it.
  for (const auto& entry : fs::recursive_directory_iterator(Text(GetWorkDir())))
    EXPECT_EQ(std::string::npos, entry.path().string().find("epub_temp")) << entry.path();
}

}  // namespace
