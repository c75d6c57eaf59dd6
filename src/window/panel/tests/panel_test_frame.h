// What the panel tests share: the staged theme, a settings object, a small
// top window standing in for the main frame (it answers the run's start and
// end as the frame does) and row probes of the two lists.
#ifndef WINDOW_PANEL_TESTS_PANEL_TEST_FRAME_H
#define WINDOW_PANEL_TESTS_PANEL_TEST_FRAME_H

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

#include "app/main_app.h"
#include "core/app_util.h"
#include "core/domain_config.h"
#include "core/domain_product.h"
#include "core/file_util.h"
#include "core/image_util.h"
#include "core/product_identity.h"
#include "core/window_ids.h"
#include "fresh_program_state.h"
#include "gui_test_support.h"
#include "core/app_events.h"
#include "jobs/process_values.h"
#include "staged_theme.h"
#include "test_folder.h"
#include "window/panel/select_window.h"

namespace paneltest {

// The main screen image of the staged theme and the place of each panel on it.
inline wxBitmap& Screen() {
  static wxBitmap screen;
  if (!screen.IsOk()) {
    ImageUtil::SetThemeArchive(guitest::StagedTheme::Path());
    screen = ImageUtil::LoadThemeBitmap("image/screen1.png", wxBITMAP_TYPE_PNG);
  }
  return screen;
}
inline wxBitmap* Piece(const wxRect& rect) {
  return ImageUtil::CreateSubBitmap(Screen(), rect.x, rect.y, rect.width, rect.height);
}
const wxRect kFileListRect(10, 94, 480, 284);
const wxRect kOutputRect(10, 447, 620, 114);
const wxRect kStartRect(646, 460, 93, 90);

// Answers the run's start and end as the main frame does.
class TestFrame : public wxFrame {
 public:
  TestFrame() : wxFrame(nullptr, ID_MAIN_FRAME, "panels", wxPoint(0, 0), wxSize(760, 580)) {
    SetBackgroundColour(*wxWHITE);
    Bind(EVT_CONVERSION_STARTED, [this](wxCommandEvent&) {
      ++started;
      if (auto* list = List()) list->BeginBusy();
    });
    Bind(EVT_CONVERSION_FINISHED, [this](wxCommandEvent&) {
      ++finished;
      if (auto* list = List()) list->EndBusy();
      if (onFinished) onFinished();
    });
  }
  SelectWindow* List() const { return dynamic_cast<SelectWindow*>(FindWindowById(ID_FILE_LIST, this)); }

  int started = 0;
  int finished = 0;
  // The start panel's update, once that panel exists.
  std::function<void()> onFinished;
};

// Probe texts as the kinds give them: path, name, size (and the PDF's page
// count), folder. A name holding "refused" is refused.
inline wxArrayString ProbeRow(const wxString& path, bool pdf, const wxString& pages) {
  wxArrayString info;
  if (path.Contains("refused")) return info;
  info.Add(path);
  info.Add(path.AfterLast('/'));
  int64_t length = FileUtil::GetFileLength(path);
  info.Add(FormatFileSize(length < 0 ? 0 : static_cast<uint64_t>(length)));
  if (pdf) info.Add(pages);
  info.Add(path.BeforeLast('/'));
  return info;
}

// Every test gets fresh settings, the PDF kind and no run state.
class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state_.emplace(folder_.path());
    UsePdfKind();
    frame_ = new TestFrame;
    wxTheApp->SetTopWindow(frame_);
  }
  void TearDown() override {
    guitest::RunUntil([] { return theThreadFinished == 1; });
    // Deleted at once: a frame left for idle time would still hold its file
    // list when the next case of the same process looks it up by id.
    delete frame_;
    frame_ = nullptr;
    guitest::Pump(30);
    state_.reset();
  }
  static void UsePdfKind() {
    theProductHooks.kind = KIND_PDF_TO_HTML;
    theProductHooks.filter = GetPdfToHtmlFilter;
    theProductHooks.wildcards = GetPdfToHtmlWildcards;
    theProductHooks.accepts = IsPdfToHtmlFile;
  }
  static void UseWordKind() {
    theProductHooks.kind = KIND_WORD_TO_EPUB;
    theProductHooks.filter = GetDocxToEpubFilter;
    theProductHooks.wildcards = GetDocxToEpubWildcards;
    theProductHooks.accepts = IsDocxToEpubFile;
  }
  // A file of the test's folder with some bytes in it (none when empty).
  wxString Make(const std::string& name, const std::string& bytes = "%PDF-1.4 test") {
    WriteFile(folder_ / name, bytes);
    return wxString::FromUTF8(folder_ / name);
  }
  wxString Dir() const { return wxString::FromUTF8(folder_.path()); }

  TempFolder folder_;
  TestFrame* frame_ = nullptr;

 private:
  std::optional<guitest::FreshProgramState> state_;
};

using guitest::Text;

inline std::vector<std::string> DialogTexts() {
  std::vector<std::string> texts;
  for (const auto& record : guitest::Dialogs()) texts.push_back(record.text);
  return texts;
}

}  // namespace paneltest

#endif
