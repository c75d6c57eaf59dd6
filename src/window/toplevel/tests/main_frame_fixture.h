// The main window as start-up makes it (the edition created by name, laid out,
// made the top window and shown) on the staged theme, with fresh settings, a
// home folder of its own and no run state, for the main frame's tests.
#ifndef WINDOW_TOPLEVEL_TESTS_MAIN_FRAME_FIXTURE_H
#define WINDOW_TOPLEVEL_TESTS_MAIN_FRAME_FIXTURE_H

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/weakref.h>

#include "app/main_app.h"
#include "core/domain_config.h"
#include "core/domain_option.h"
#include "core/domain_product.h"
#include "core/image_util.h"
#include "core/product_identity.h"
#include "core/window_ids.h"
#include "fresh_program_state.h"
#include "gui_test_support.h"
#include "jobs/process_values.h"
#include "staged_theme.h"
#include "test_folder.h"
#include "window/base/ru_grid.h"
#include "window/panel/select_window_pdf.h"
#include "window/toplevel/main_frame.h"

namespace frametest {

inline wxString CorpusPdf(const std::string& name) {
  return wxString::FromUTF8(std::string(CONVERTER_CORPUS_DIR) + "/pdf/" + name);
}

using guitest::Text;

inline std::vector<guitest::DialogRecord> MessageBoxes() {
  std::vector<guitest::DialogRecord> boxes;
  for (const guitest::DialogRecord& record : guitest::Dialogs())
    if (record.kind == "wxMessageDialog") boxes.push_back(record);
  return boxes;
}

class MainFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state_.emplace(folder_.path());
    savedOption_ = theDomainOption;
    option_ = new DomainOption(wxString::FromUTF8(folder_ / "option.cfg"));
    option_->downloadUrl = "http://example.invalid/download";
    theDomainOption = option_;
  }
  void TearDown() override {
    guitest::RunUntil([] { return theThreadFinished == 1; }, 120000);
    if (frame_) frame_->Destroy();
    WaitUntilGone();
    guitest::Pump(20);
    if (wxTheApp) wxTheApp->SetTopWindow(nullptr);
    state_.reset();
    theDomainOption = savedOption_;
    delete option_;
  }

  // The window start-up shows; fails the test when it cannot be made.
  MainFrame* Open() {
    wxString error;
    frame_ = OpenMainWindow(kEditionClassName, GetWindowTitle(), &error);
    EXPECT_TRUE(frame_) << Text(error);
    guitest::Pump(50);
    return frame_.get();
  }

  // Runs the loop, idle time included (the window's deferred destroy comes
  // then), until the window is gone.
  bool WaitUntilGone(int timeoutMs = 5000) {
    return guitest::RunUntil(
        [this] {
          if (wxTheApp) wxTheApp->ProcessIdle();
          return !frame_;
        },
        timeoutMs);
  }

  SelectWindowPDF* List() const { return dynamic_cast<SelectWindowPDF*>(wxWindow::FindWindowById(ID_FILE_LIST)); }
  template <typename Panel>
  Panel* Find(int id) const {
    return dynamic_cast<Panel*>(wxWindow::FindWindowById(id));
  }

  // Files added to the list as the toolbar adds them.
  void Add(const std::vector<wxString>& files, int rows) {
    wxString text;
    for (const wxString& file : files) text += file + "|";
    List()->AddFiles(text);
    guitest::RunUntil([&] { return List()->GetRowCount() == rows; });
    guitest::Pump(20);
  }

  guitest::StagedTheme theme_;
  TempFolder folder_;
  // Null once the window has been destroyed.
  wxWeakRef<MainFrame> frame_;

 private:
  std::optional<guitest::FreshProgramState> state_;
  DomainOption* savedOption_ = nullptr;
  DomainOption* option_ = nullptr;
};

}  // namespace frametest

#endif
