// The program end to end, in process: the window as start-up makes it, driven
// by the pointer (tabs, the toolbar, the output panel, Start and Stop), with
// the dialogs answered through the seams. Three corpus PDFs (one scanned, one
// refused) converted by every tab into a folder of the test's own, each
// output checked; Stop and close during a run; pictures of the whole window.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/settings.h>

#include "epubcheck.h"
#include "core/daily_log.h"
#include "main_frame_fixture.h"
#include "pdf_facts.h"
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

namespace fs = std::filesystem;

namespace {

using frametest::CorpusPdf;
using frametest::Tab;
using frametest::Text;

const char kReport[] = "report-libreoffice.pdf";
const char kScanned[] = "scanned-img2pdf.pdf";
const char kRefused[] = "not-a-pdf.pdf";
// A run long enough to be stopped or closed while it lasts.
const char kLarge[] = "large-groff.pdf";

const int kRunLimitMs = 240000;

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

  void Click(wxWindow* window) { frametest::ClickMiddle(window); }
  void ChooseTab(int kind) { frametest::ClickTab(kind); }

  // The toolbar's add-file button, the file dialog answered with the files;
  // the scanned file's offer declined, the refused file's notice taken.
  void AddThroughToolbar(const std::vector<std::string>& names, bool scannedOffer, int rows) {
    std::vector<wxString> paths;
    std::vector<int> notices;
    for (const std::string& name : names) {
      paths.push_back(CorpusPdf(name));
      if (name == kScanned && scannedOffer) notices.push_back(wxID_NO);
      if (name == kRefused) notices.push_back(wxID_OK);
    }
    frametest::AddThroughToolbar(List(), paths, notices, rows);
  }

  void AddPathsThroughToolbar(const std::vector<wxString>& paths, int rows) {
    frametest::AddThroughToolbar(List(), paths, {}, rows);
  }

  void ChooseOutputFolder() { frametest::ChooseOutputFolder(Find<OutputWindow>(ID_OUTPUT_WINDOW), out_); }

  StartWindow* Start() const { return Find<StartWindow>(ID_START_WINDOW); }

  void ClickStart() { frametest::ClickStart(Start()); }
  bool WaitForRunEnd() { return frametest::WaitForRunEnd(Start(), List(), kRunLimitMs); }

  std::string Status(int row) const { return frametest::RowStatus(List(), row); }
  bool AnyProgress() const {
    for (int row = 0; row < List()->GetRowCount(); ++row)
      if (Status(row).find('%') != std::string::npos) return true;
    return false;
  }

  static std::string Log() { return ReadFile(Text(GetLogFilePath())); }

  // The second click of a double click on Start would stop nothing.
  static void WaitPastDoubleClick() {
    int ms = wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC);
    guitest::Pump(std::max(ms, 500) + 100);
  }

  std::string out_;
};

struct KindCase {
  const char* name;
  int tab;
  const char* type;  // set on every row; "" keeps the tab's first type
  const char* mode;  // the mode the question's OK takes, for the EPUB tab
};

const KindCase kKinds[] = {
    {"html", KIND_PDF_TO_HTML, "", nullptr},
    {"jpg", KIND_PDF_TO_IMAGE, "JPG", nullptr},
    {"tif", KIND_PDF_TO_IMAGE, "TIF", nullptr},
    {"png", KIND_PDF_TO_IMAGE, "PNG", nullptr},
    {"bmp", KIND_PDF_TO_IMAGE, "BMP", nullptr},
    {"gif", KIND_PDF_TO_IMAGE, "GIF", nullptr},
    {"text", KIND_PDF_TO_TEXT, "", nullptr},
    {"epub_text", KIND_PDF_TO_EPUB, "", "Text Mode"},
    {"epub_image", KIND_PDF_TO_EPUB, "", "Image Mode"},
    {"word", KIND_PDF_TO_WORD, "", nullptr},
};

void PrintTo(const KindCase& c, std::ostream* out) { *out << c.name; }

class EachTab : public EndToEndTest, public ::testing::WithParamInterface<KindCase> {};

// Words of the report that every text output holds.
const char* const kReportWords[] = {"Heirloom", "marigold"};

void ExpectWords(const std::string& text, const std::string& what) {
  for (const char* word : kReportWords) EXPECT_NE(text.find(word), std::string::npos) << what << " lacks " << word;
}

// Every page of the PDF as an image file of the type that decodes at the
// page's size.
void ExpectPageImages(const std::string& folder, const std::string& type, int pages) {
  std::string ext = wxString(type).Lower().ToStdString();
  wxSize first;
  for (int page = 1; page <= pages; ++page) {
    std::string path = folder + "/" + std::to_string(page) + "." + ext;
    ASSERT_TRUE(IsFile(path)) << path;
    wxImage image;
    ASSERT_TRUE(image.LoadFile(wxString::FromUTF8(path))) << path;
    if (page == 1) first = image.GetSize();
    EXPECT_EQ(first, image.GetSize()) << path;
  }
  // The letter page (612 x 792 points) at the engine's 150 dpi.
  EXPECT_NEAR(612 * 150 / 72, first.x, 1) << type;
  EXPECT_NEAR(792 * 150 / 72, first.y, 1) << type;
  EXPECT_FALSE(IsFile(folder + "/" + std::to_string(pages + 1) + "." + ext));
}

// The DOCX as LibreOffice reads it, as plain text.
std::string DocxText(const std::string& docx, const std::string& scratch) {
  std::string soffice = os::FindOfficeConverter();
  if (soffice.empty()) return "";
  os::ProcessOptions options;
  options.timeoutMs = 240000;
  options.workDir = scratch;
  options.outputFile = scratch + "/soffice.log";
  std::string txt = scratch + "/" + fs::path(docx).stem().string() + ".txt";
  // A fresh profile can make the first start restart itself and drop the conversion.
  for (int attempt = 0; attempt < 2 && !IsFile(txt); ++attempt)
    os::RunProcess({soffice, "-env:UserInstallation=file://" + scratch + "/profile", "--headless", "--convert-to",
                    "txt:Text", "--outdir", scratch, docx},
                   options);
  return ReadFile(txt);
}

TEST_P(EachTab, ConvertsTheListIntoTheChosenFolder) {
  const KindCase& c = GetParam();
  OpenWindow();
  if (c.tab != KIND_PDF_TO_HTML) ChooseTab(c.tab);
  // Only the image tab adds a scanned PDF without the offer of the other version.
  AddThroughToolbar({kReport, kScanned, kRefused}, c.tab != KIND_PDF_TO_IMAGE, 2);
  ASSERT_EQ(kReport, Text(List()->GetCellValue(0, PDF_COL_FILE_NAME)));
  ASSERT_EQ(kScanned, Text(List()->GetCellValue(1, PDF_COL_FILE_NAME)));
  if (*c.type)
    for (int row = 0; row < 2; ++row) List()->GetGrid()->SetCellValue(row, PDF_COL_OUTPUT_TYPE, c.type);
  ChooseOutputFolder();
  if (c.mode) {
    // The list asks the mode before the run; OK takes the one shown, the last chosen.
    theConversionMode = c.mode;
    guitest::AnswerDialog("TuDialog", ID_MODE_OK);
  }
  if (std::string(c.name) == "png") {
    EXPECT_TRUE(guitest::SaveScreenshot(frame_.get(), guitest::PictureDir() + "/main_frame_osprey_ready.png"));
  }
  ClickStart();
  ASSERT_TRUE(WaitForRunEnd()) << "the run did not end";
  guitest::Pump(100);

  const std::string log = Log();
  for (int row = 0; row < 2; ++row) {
    std::string status = Status(row);
    EXPECT_TRUE(status == "100%" || status == "Fail") << c.name << " row " << row << ": " << status;
    // The row's line, then its result.
    const std::string converting = " Converting [" + Text(CorpusPdf(row == 0 ? kReport : kScanned)) + "] [0]\n";
    size_t at = log.find(converting);
    ASSERT_NE(at, std::string::npos) << log;
    std::string result = log.substr(at + converting.size(), log.find('\n', at + converting.size()) - at - converting.size());
    EXPECT_NE(result.find(status == "Fail" ? " Fail [] [" : " Finished [] [0]"), std::string::npos) << result;
  }
  EXPECT_EQ("100%", Status(0)) << c.name;
  if (c.mode) {
    EXPECT_EQ(c.mode, Text(List()->GetCellValue(0, PDF_COL_OUTPUT_TYPE)));
    EXPECT_EQ("Conversion Mode", Text(List()->GetGrid()->GetColLabelValue(PDF_COL_OUTPUT_TYPE)));
  }
  EXPECT_NE(log.find("Output Dir  [" + out_ + "]"), std::string::npos) << log;

  const std::string report = out_ + "/report-libreoffice";
  switch (c.tab) {
    case KIND_PDF_TO_HTML:
      ASSERT_TRUE(IsFile(report + ".html"));
      ExpectWords(ReadFile(report + ".html"), "the HTML");
      break;
    case KIND_PDF_TO_IMAGE:
      ExpectPageImages(report, c.type, 8);
      if (Status(1) == "100%") {
        EXPECT_TRUE(IsDir(out_ + "/scanned-img2pdf"));
      }
      break;
    case KIND_PDF_TO_TEXT:
      ASSERT_TRUE(IsFile(report + ".txt"));
      ExpectWords(ReadFile(report + ".txt"), "the text");
      // A scanned PDF has no text to give.
      EXPECT_EQ("Fail", Status(1));
      break;
    case KIND_PDF_TO_EPUB:
      ASSERT_TRUE(IsFile(report + ".epub"));
      ExpectValidEpub(report + ".epub");
      ASSERT_TRUE(IsFile(out_ + "/scanned-img2pdf.epub"));
      ExpectValidEpub(out_ + "/scanned-img2pdf.epub");
      break;
    case KIND_PDF_TO_WORD: {
      ASSERT_TRUE(IsFile(report + ".docx"));
      std::string scratch = folder_ / "office";
      fs::create_directories(scratch);
      std::string text = DocxText(report + ".docx", scratch);
      if (os::FindOfficeConverter().empty()) GTEST_SKIP() << "LibreOffice is not installed";
      ExpectWords(text, "the DOCX");
      break;
    }
  }
  // Nothing was written beside the sources or elsewhere in the test's folder.
  for (const auto& entry : fs::directory_iterator(folder_.path())) {
    std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "output" || name == "home" || name == "office" || name == "settings.cfg") << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Osprey, EachTab, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

TEST_F(EndToEndTest, StopMarksTheRowStoppedAndLeavesTheRest) {
  OpenWindow();
  ChooseTab(KIND_PDF_TO_IMAGE);
  // Enough pages that the run is still going after the double-click time,
  // also on an idle machine: a run that ended would put Start under the
  // click meant for Stop.
  const int kRows = 12;
  std::vector<wxString> paths;
  fs::create_directories(folder_ / "sources");
  for (int copy = 0; copy < kRows; ++copy) {
    std::string path = folder_ / ("sources/large-" + std::to_string(copy) + ".pdf");
    fs::copy_file(Text(CorpusPdf(kLarge)), path);
    paths.push_back(wxString::FromUTF8(path));
  }
  AddPathsThroughToolbar(paths, kRows);
  for (int row = 0; row < kRows; ++row) List()->GetGrid()->SetCellValue(row, PDF_COL_OUTPUT_TYPE, "PNG");
  ChooseOutputFolder();
  ClickStart();
  ASSERT_TRUE(guitest::RunUntil([this] { return AnyProgress() || theThreadFinished == 1; }, kRunLimitMs));
  WaitPastDoubleClick();
  EXPECT_TRUE(guitest::SaveScreenshot(frame_.get(), guitest::PictureDir() + "/main_frame_osprey_running.png"));
  ASSERT_TRUE(Start()->GetStopButton()->IsShown()) << "the run ended before Stop could be clicked";
  Click(Start()->GetStopButton());
  ASSERT_TRUE(WaitForRunEnd());
  guitest::Pump(100);
  int stopped = -1;
  std::string statuses;
  for (int row = 0; row < kRows; ++row) {
    if (Status(row) == "Stop") stopped = row;
    statuses += Status(row) + " ";
  }
  ASSERT_GE(stopped, 0) << statuses;
  for (int row = stopped + 1; row < kRows; ++row) EXPECT_EQ("Not Converted", Status(row)) << row;
  // The panels are usable again.
  EXPECT_TRUE(Tab(KIND_PDF_TO_HTML)->IsEnabled());
  EXPECT_TRUE(Find<OutputWindow>(ID_OUTPUT_WINDOW)->GetBrowseButton()->IsEnabled());
  EXPECT_TRUE(guitest::SaveScreenshot(frame_.get(), guitest::PictureDir() + "/main_frame_osprey_stopped.png"));
}

TEST_F(EndToEndTest, CloseDuringARunAsksThenEndsTheRunAndTheWindowOnce) {
  OpenWindow();
  ChooseTab(KIND_PDF_TO_IMAGE);
  AddThroughToolbar({kLarge, kReport}, false, 2);
  ChooseOutputFolder();
  ClickStart();
  ASSERT_TRUE(guitest::RunUntil([this] { return AnyProgress() || theThreadFinished == 1; }, kRunLimitMs));
  ASSERT_EQ(0, theThreadFinished) << "the run ended before the window could be closed";

  // The caption bar's close button; Cancel: the window and the run go on.
  guitest::AnswerMessageBox(wxID_CANCEL);
  Click(wxWindow::FindWindowById(ID_TITLE_CLOSE));
  ASSERT_TRUE(guitest::RunUntil([] { return frametest::MessageBoxes().size() == 1; }, 10000));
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
  Click(wxWindow::FindWindowById(ID_TITLE_CLOSE));
  ASSERT_TRUE(guitest::RunUntil([] { return frametest::MessageBoxes().size() == 2; }, 10000));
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
