// The PDF edition end to end, in process, with the real pointer: the window
// as start-up makes it, its tabs, toolbar, output panel, Start and Stop
// clicked, the dialogs answered through the seams. Four corpus PDFs offered
// through the toolbar (one scanned, two refused) converted by every tab
// (every image format, both EPUB modes), the tab chosen before the files are
// added or after; every output read back, the status cells and the daily
// log. Stop while a book is made, close during a run, pictures of the window.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/settings.h>

#include "core/app_events.h"
#include "core/app_util.h"
#include "core/daily_log.h"
#include "epubcheck.h"
#include "jobs/process_values.h"
#include "jobs/window_conversion_host.h"
#include "main_frame_fixture.h"
#include "platform.h"
#include "pointer_driver.h"
#include "window/panel/tu_dialog.h"

namespace fs = std::filesystem;

namespace {

using frametest::ClickMiddle;
using frametest::Tab;
using frametest::Text;

// What the corpus says of the files (MANIFEST.md): pages, and sentences of
// the text layer.
struct Input {
  const char* file;
  int pages;
  std::vector<std::string> words;
};
const Input kReport = {
    "report-libreoffice.pdf", 8, {"Field Trials of Heirloom Vegetables", "The golden spade covers the hedge", "marigold"}};
const Input kScanned = {"scanned-img2pdf.pdf", 3, {}};
// Both pages are letter size (612 x 792 points), rendered at the engine's 150 dpi.
const wxSize kPageImage(1275, 1650);
// The list refuses these, each with a notice: a text file named .pdf, and a
// PDF whose owner forbids copying.
const char kNotAPdf[] = "not-a-pdf.pdf";
const char kRestricted[] = "restricted-owner-password-rc4-128-noprint-nocopy.pdf";
// A run long enough to be stopped or closed while it lasts.
const char kLarge[] = "large-groff.pdf";

const int kRunLimitMs = 240000;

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

class EndToEndTest : public frametest::MainFrameTest {
 protected:
  void SetUp() override {
    MainFrameTest::SetUp();
    out_ = folder_ / "output";
    fs::create_directories(out_);
  }

  // The window at start-up, in the screen's bottom-right corner.
  void OpenWindow() {
    ASSERT_TRUE(Open());
    frametest::MoveToBottomRight(*frame_);
  }

  void AddThroughToolbar(const std::vector<std::string>& files, const std::vector<int>& notices, int rows) {
    std::vector<wxString> paths;
    for (const std::string& file : files) paths.push_back(wxString::FromUTF8(file));
    frametest::AddThroughToolbar(List(), paths, notices, rows);
  }
  void ChooseOutputFolder() { frametest::ChooseOutputFolder(OutputPanel(), out_); }

  OutputWindow* OutputPanel() const { return Find<OutputWindow>(ID_OUTPUT_WINDOW); }
  StartWindow* Start() const { return Find<StartWindow>(ID_START_WINDOW); }
  bool RunEnded() const { return frametest::RunEnded(Start(), List()); }
  std::string Status(int row) const { return frametest::RowStatus(List(), row); }
  std::string StatusLine() const {
    std::string line;
    for (int row = 0; row < List()->GetRowCount(); ++row) line += Status(row) + " / ";
    return line;
  }
  bool AnyProgress() const {
    for (int row = 0; row < List()->GetRowCount(); ++row)
      if (Status(row).find('%') != std::string::npos) return true;
    return false;
  }

  void Picture(const std::string& name) {
    EXPECT_TRUE(guitest::SaveScreenshot(frame_.get(), guitest::PictureDir() + "/" + name + ".png"));
  }

  std::string out_;
};

enum class Output { Html, Images, Text, Epub, Docx };

struct TabCase {
  const char* name;
  int tab;
  // Whether the tab is clicked before the files are added (and is the kind
  // they are added under) or after (the rows are carried over to it).
  bool tabFirst;
  // Set on every row through the list; "" keeps the tab's first type.
  const char* type;
  // The conversion mode chosen last before the run, which the question
  // shows; null for none.
  const char* lastMode;
  // The answer to the conversion-mode question; 0 when none is asked.
  int modeAnswer;
  // The type or mode the rows show once the run has started.
  const char* rowsRunAs;
  Output output;
  // Whether the scanned file converts; otherwise its row fails.
  bool scannedConverts;
};

const TabCase kTabs[] = {
    // The window starts on the HTML tab.
    {"Html", KIND_PDF_TO_HTML, true, "", nullptr, 0, "HTML", Output::Html, true},
    {"ImagesJpg", KIND_PDF_TO_IMAGE, true, "JPG", nullptr, 0, "JPG", Output::Images, true},
    {"ImagesTifAfterTheFiles", KIND_PDF_TO_IMAGE, false, "TIF", nullptr, 0, "TIF", Output::Images, true},
    {"ImagesPng", KIND_PDF_TO_IMAGE, true, "PNG", nullptr, 0, "PNG", Output::Images, true},
    {"ImagesBmpAfterTheFiles", KIND_PDF_TO_IMAGE, false, "BMP", nullptr, 0, "BMP", Output::Images, true},
    {"ImagesGif", KIND_PDF_TO_IMAGE, true, "GIF", nullptr, 0, "GIF", Output::Images, true},
    {"Text", KIND_PDF_TO_TEXT, true, "", nullptr, 0, "Text", Output::Text, false},
    {"TextAfterTheFiles", KIND_PDF_TO_TEXT, false, "", nullptr, 0, "Text", Output::Text, false},
    // OK with no mode chosen before takes the mode the question offers first.
    {"EpubTextModeAfterTheFiles", KIND_PDF_TO_EPUB, false, "", nullptr, ID_MODE_OK, "Text Mode", Output::Epub, true},
    // The question shows the mode chosen last; OK takes it.
    {"EpubImageModeChosenBefore", KIND_PDF_TO_EPUB, true, "", "Image Mode", ID_MODE_OK, "Image Mode", Output::Epub,
     true},
    // Closed without OK: the rows keep the mode set on them.
    {"EpubImageModeWithoutOkAfterTheFiles", KIND_PDF_TO_EPUB, false, "Image Mode", nullptr, wxID_CANCEL, "Image Mode",
     Output::Epub, true},
    {"Word", KIND_PDF_TO_WORD, true, "", nullptr, 0, "Word", Output::Docx, true},
    {"WordAfterTheFiles", KIND_PDF_TO_WORD, false, "", nullptr, 0, "Word", Output::Docx, true},
};

// Test names and listings show the case's name.
void PrintTo(const TabCase& c, std::ostream* out) { *out << c.name; }

class EachTab : public EndToEndTest, public ::testing::WithParamInterface<TabCase> {
 protected:
  void ChooseTab(int kind) {
    // Clicking the tab the window shows would change nothing.
    if (kind != KIND_PDF_TO_HTML) frametest::ClickTab(kind);
  }

  // The row's output read back: the words of its text layer, every picture
  // and page image decoding at the page's size, books epubcheck accepts, a
  // DOCX LibreOffice opens.
  void ExpectOutput(const TabCase& c, const Input& input) {
    const std::string stem = out_ + "/" + Stem(input.file);
    switch (c.output) {
      case Output::Html: {
        ASSERT_TRUE(IsFile(stem + ".html")) << stem;
        const std::string html = ReadFile(stem + ".html");
        EXPECT_NE(html.find("<html"), std::string::npos) << stem;
        for (const std::string& words : input.words) EXPECT_NE(html.find(words), std::string::npos) << words;
        // Every picture the page shows is there and decodes.
        const std::regex picture("<img src=\"([^\"]+)\"");
        for (std::sregex_iterator it(html.begin(), html.end(), picture), end; it != end; ++it) {
          wxImage image;
          EXPECT_TRUE(image.LoadFile(wxString::FromUTF8(out_ + "/" + (*it)[1].str()))) << (*it)[1];
        }
        break;
      }
      case Output::Text: {
        ASSERT_TRUE(IsFile(stem + ".txt")) << stem;
        const std::string text = ReadFile(stem + ".txt");
        for (const std::string& words : input.words) EXPECT_NE(text.find(words), std::string::npos) << words;
        break;
      }
      case Output::Images: {
        // A folder of the file's name holding one image a page, and nothing else.
        ASSERT_TRUE(IsDir(stem)) << stem;
        const std::string ext = wxString(c.type).Lower().ToStdString();
        int files = 0;
        for (const auto& entry : fs::directory_iterator(stem)) files += entry.is_regular_file();
        EXPECT_EQ(input.pages, files) << stem;
        for (int page = 1; page <= input.pages; ++page) {
          const std::string file = stem + "/" + std::to_string(page) + "." + ext;
          wxImage image;
          EXPECT_TRUE(image.LoadFile(wxString::FromUTF8(file))) << file;
          EXPECT_EQ(kPageImage, image.GetSize()) << file;
        }
        break;
      }
      case Output::Epub:
        ASSERT_TRUE(IsFile(stem + ".epub")) << stem;
        ExpectValidEpub(stem + ".epub");
        break;
      case Output::Docx: {
        ASSERT_TRUE(IsFile(stem + ".docx")) << stem;
        const std::string soffice = os::FindOfficeConverter();
        if (soffice.empty()) GTEST_SKIP() << "LibreOffice is not installed: the DOCX is not opened";
        const OfficeText read = ReadWithOffice(soffice, stem + ".docx", folder_ / ("office/" + Stem(input.file)),
                                               folder_ / "office/profile");
        EXPECT_TRUE(read.opened) << stem << ".docx did not open in LibreOffice";
        for (const std::string& words : input.words) EXPECT_NE(read.text.find(words), std::string::npos) << words;
        break;
      }
    }
  }
};

TEST_P(EachTab, ConvertsTheCorpusIntoTheChosenFolder) {
  const TabCase& c = GetParam();
  OpenWindow();
  ASSERT_TRUE(Tab(KIND_PDF_TO_HTML)->IsChecked());
  if (c.tabFirst) ChooseTab(c.tab);
  // The scanned file is offered the version that reads scanned pages (No),
  // except by the image tab, which takes it as it is; the refused ones bring
  // a notice each (OK).
  const bool offer = !(c.tabFirst && c.tab == KIND_PDF_TO_IMAGE);
  std::vector<int> notices = {wxID_OK, wxID_OK};
  if (offer) notices.insert(notices.begin(), wxID_NO);
  const std::string report = Corpus(kReport.file), scanned = Corpus(kScanned.file);
  AddThroughToolbar({report, scanned, Corpus(kNotAPdf), Corpus(kRestricted)}, notices, 2);
  ASSERT_EQ(1 + notices.size(), guitest::Dialogs().size());
  size_t notice = 1;
  if (offer) {
    const std::string& text = guitest::Dialogs()[notice++].text;
    EXPECT_NE(text.find("is a scanned PDF"), std::string::npos) << text;
  }
  // The text file is not recognised; the restricted one is named.
  for (const char* refusal : {"File can't be recognized!", kRestricted}) {
    const guitest::DialogRecord& record = guitest::Dialogs()[notice++];
    EXPECT_EQ("wxMessageDialog", record.kind);
    EXPECT_NE(record.text.find(refusal), std::string::npos) << record.text;
  }
  ASSERT_EQ(kReport.file, Text(List()->GetCellValue(0, PDF_COL_FILE_NAME)));
  ASSERT_EQ(kScanned.file, Text(List()->GetCellValue(1, PDF_COL_FILE_NAME)));
  EXPECT_EQ(report, Text(List()->GetRowPath(0)));
  EXPECT_EQ(scanned, Text(List()->GetRowPath(1)));

  if (!c.tabFirst) ChooseTab(c.tab);
  if (*c.type)
    for (int row = 0; row < 2; ++row) List()->GetGrid()->SetCellValue(row, PDF_COL_OUTPUT_TYPE, c.type);
  ChooseOutputFolder();
  if (c.lastMode) theConversionMode = c.lastMode;
  if (c.modeAnswer) guitest::AnswerDialog("TuDialog", c.modeAnswer);
  if (std::string(c.name) == "ImagesPng") Picture("main_frame_osprey_ready");
  frametest::RunFromStart(Start(), List(), kRunLimitMs);
  if (HasFatalFailure()) return;

  const std::vector<const Input*> inputs = {&kReport, &kScanned};
  std::vector<std::string> expectedLog = {"Output Dir  [" + out_ + "] [0]"};
  for (int row = 0; row < 2; ++row) {
    const Input& input = *inputs[row];
    const bool converts = row == 0 || c.scannedConverts;
    SCOPED_TRACE(input.file);
    EXPECT_EQ(c.rowsRunAs, Text(List()->GetCellValue(row, PDF_COL_OUTPUT_TYPE)));
    EXPECT_EQ(converts ? "100%" : "Fail", Status(row));
    expectedLog.push_back("Converting [" + Corpus(input.file) + "] [0]");
    if (converts) {
      expectedLog.push_back("Finished [] [0]");
      ExpectOutput(c, input);
    } else {
      // A failed row leaves nothing behind.
      expectedLog.push_back("Fail");
      EXPECT_FALSE(fs::exists(out_ + "/" + Stem(input.file) + ".txt"));
    }
  }
  if (c.tab == KIND_PDF_TO_EPUB) {
    EXPECT_EQ("Conversion Mode", Text(List()->GetGrid()->GetColLabelValue(PDF_COL_OUTPUT_TYPE)));
  }
  // The run's lines in the daily log: the folder, then each row and its result.
  const std::vector<std::string> log = LastRunLog();
  ASSERT_EQ(expectedLog.size(), log.size()) << ReadFile(Text(GetLogFilePath()));
  for (size_t i = 0; i < log.size(); ++i) {
    if (expectedLog[i] == "Fail")
      EXPECT_TRUE(std::regex_match(log[i], std::regex("Fail \\[\\] \\[-?[1-9][0-9]*\\]"))) << log[i];
    else
      EXPECT_EQ(expectedLog[i], log[i]);
  }
  // The file dialog, the notices, the folder dialog and the mode question.
  EXPECT_EQ(2u + notices.size() + (c.modeAnswer ? 1u : 0u), guitest::Dialogs().size());
  EXPECT_TRUE(guitest::Asserts().empty()) << guitest::Asserts().front();
  // Nothing was written beside the sources or elsewhere in the test's folder.
  for (const auto& entry : fs::directory_iterator(folder_.path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "output" || name == "home" || name == "office" || name == "settings.cfg") << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Osprey, EachTab, ::testing::ValuesIn(kTabs),
                         [](const ::testing::TestParamInfo<TabCase>& info) { return std::string(info.param.name); });

// The program's own host, holding the worker in its first progress report of
// one row until the test lets it go: Stop then lands while that row's book is
// being made, however fast the machine makes it.
class HoldingHost : public WindowConversionHost {
 public:
  explicit HoldingHost(int row) : row_(row) {}
  void RowStatus(int row, int column, int state, int percent) override {
    WindowConversionHost::RowStatus(row, column, state, percent);
    if (row != row_ || state != VoGridCellRenderCommandEvent::STATE_PROGRESS) return;
    std::unique_lock<std::mutex> lock(mutex_);
    held_ = true;
    changed_.wait(lock, [this] { return released_; });
  }
  bool Held() {
    std::lock_guard<std::mutex> lock(mutex_);
    return held_;
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  const int row_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false, released_ = false;
};

// Stop while a book is being made: the row before keeps its book, the
// stopped row shows "Stop" and leaves no half-made book behind, the rows
// after are not converted, and the panels are usable again.
TEST_F(EndToEndTest, StopDuringABookMarksTheRowStoppedAndLeavesTheRest) {
  OpenWindow();
  // Two more copies of the large file after it, for the rows a stop leaves.
  std::vector<std::string> files = {Corpus(kReport.file), Corpus(kLarge)};
  fs::create_directories(folder_ / "sources");
  for (int copy = 1; copy <= 2; ++copy) {
    files.push_back(folder_ / ("sources/large-" + std::to_string(copy) + ".pdf"));
    fs::copy_file(Corpus(kLarge), files.back());
  }
  const int rows = static_cast<int>(files.size());
  AddThroughToolbar(files, {}, rows);
  frametest::ClickTab(KIND_PDF_TO_EPUB);
  for (int row = 0; row < rows; ++row) List()->GetGrid()->SetCellValue(row, PDF_COL_OUTPUT_TYPE, "Image Mode");
  ChooseOutputFolder();
  guitest::AnswerDialog("TuDialog", wxID_CANCEL);
  VoBitmapButton* stop = Start()->GetStopButton();
  // Left in place (let go) by a case that fails with its run still going.
  auto* host = new HoldingHost(1);
  struct LetGo {
    HoldingHost* host;
    ~LetGo() {
      if (host) host->Release();
    }
  } letGo{host};
  SetConversionHost(host);
  frametest::ClickStart(Start());
  ASSERT_TRUE(guitest::RunUntil([&] { return stop->IsShown(); }, 30000));
  // Stop sits where Start was: a click within the double-click time would
  // be the second half of a double click on Start.
  const auto shown = std::chrono::steady_clock::now();
  const auto doubleClick = std::chrono::milliseconds(std::max(wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC), 500));
  ASSERT_TRUE(guitest::RunUntil(
      [&] {
        return host->Held() && Status(1).find('%') != std::string::npos &&
               std::chrono::steady_clock::now() - shown > doubleClick;
      },
      120000))
      << StatusLine();
  Picture("main_frame_osprey_running");
  ClickMiddle(stop);
  ASSERT_TRUE(guitest::RunUntil([&] { return theConversionState == CONVERSION_STOPPING; }, 30000)) << StatusLine();
  host->Release();
  ASSERT_TRUE(guitest::RunUntil([&] { return RunEnded(); }, 120000)) << StatusLine();
  guitest::Pump(100);
  SetConversionHost(nullptr);
  delete host;
  letGo.host = nullptr;

  EXPECT_EQ("100%", Status(0));
  EXPECT_EQ("Stop", Status(1));
  for (int row = 2; row < rows; ++row) EXPECT_EQ("Not Converted", Status(row)) << row;
  ExpectValidEpub(out_ + "/" + Stem(kReport.file) + ".epub");
  EXPECT_FALSE(fs::exists(out_ + "/" + Stem(kLarge) + ".epub"));
  for (int copy = 1; copy <= 2; ++copy) EXPECT_FALSE(fs::exists(out_ + "/large-" + std::to_string(copy) + ".epub"));
  const std::vector<std::string> expected = {"Output Dir  [" + out_ + "] [0]",
                                             "Converting [" + Corpus(kReport.file) + "] [0]", "Finished [] [0]",
                                             "Converting [" + Corpus(kLarge) + "] [0]", "Stop [] [0]"};
  EXPECT_EQ(expected, LastRunLog()) << ReadFile(Text(GetLogFilePath()));
  // The stopped book's work folder is gone with it.
  for (const auto& entry : fs::recursive_directory_iterator(Text(GetWorkDir())))
    EXPECT_EQ(std::string::npos, entry.path().string().find("epub_temp")) << entry.path();
  // The panels are usable again.
  EXPECT_TRUE(Tab(KIND_PDF_TO_HTML)->IsEnabled());
  EXPECT_TRUE(OutputPanel()->GetBrowseButton()->IsEnabled());
  Picture("main_frame_osprey_stopped");
}

TEST_F(EndToEndTest, CloseDuringARunAsksThenEndsTheRunAndTheWindowOnce) {
  OpenWindow();
  frametest::ClickTab(KIND_PDF_TO_IMAGE);
  AddThroughToolbar({Corpus(kLarge), Corpus(kReport.file)}, {}, 2);
  ChooseOutputFolder();
  frametest::ClickStart(Start());
  ASSERT_TRUE(guitest::RunUntil([this] { return AnyProgress() || theThreadFinished == 1; }, kRunLimitMs));
  ASSERT_EQ(0, theThreadFinished) << "the run ended before the window could be closed";

  // The caption bar's close button; Cancel: the window and the run go on.
  guitest::AnswerMessageBox(wxID_CANCEL);
  ClickMiddle(wxWindow::FindWindowById(ID_TITLE_CLOSE));
  ASSERT_TRUE(guitest::RunUntil([] { return frametest::MessageBoxes().size() == 1; }, 60000));
  EXPECT_EQ("The file is converting, do you want to exit this program?", frametest::MessageBoxes()[0].text);
  ASSERT_FALSE(WaitUntilGone(150));

  EXPECT_FALSE(theAbortRequested);
  EXPECT_EQ(CONVERSION_RUNNING, theConversionState);

  int destroyed = 0;
  frame_->Bind(wxEVT_DESTROY, [&destroyed, this](wxWindowDestroyEvent& event) {
    if (event.GetEventObject() == frame_.get()) ++destroyed;
    event.Skip();
  });
  // OK: the run ends at once, and the window with it.
  guitest::AnswerMessageBox(wxID_OK);
  ClickMiddle(wxWindow::FindWindowById(ID_TITLE_CLOSE));
  ASSERT_TRUE(guitest::RunUntil([] { return frametest::MessageBoxes().size() == 2; }, 60000));
  EXPECT_TRUE(theAbortRequested);
  ASSERT_TRUE(WaitUntilGone(kRunLimitMs));
  EXPECT_EQ(1, destroyed);
  EXPECT_EQ(1, theThreadFinished);
  EXPECT_FALSE(thePdfService);
  EXPECT_FALSE(theYarrowService);
  // The second row was never started.
  EXPECT_FALSE(IsDir(out_ + "/report-libreoffice"));
}

}  // namespace
