// Any edition opened as start-up opens it, by its class name, one at a time:
// the previous frame is gone (with its panels and services) before the next
// comes, and the process-wide values start fresh for each. The office-suite
// test answers as the test says; the program folder is the staged one.
#ifndef WINDOW_TOPLEVEL_TESTS_EDITIONS_FIXTURE_H
#define WINDOW_TOPLEVEL_TESTS_EDITIONS_FIXTURE_H

#include <filesystem>
#include <string>

#include "core/app_util.h"
#include "main_frame_fixture.h"
#include "pointer_driver.h"
#include "window/panel/select_window_epub.h"

namespace frametest {

class EditionTest : public MainFrameTest {
 protected:
  void SetUp() override {
    MainFrameTest::SetUp();
    theWordInstalled = 1;
    savedProgramDir_ = AppUtil::SetProgramDir(CONVERTER_STAGE_DIR "/bin");
    SetWordInstalled(true);
  }
  void TearDown() override {
    MainFrameTest::TearDown();
    SetWordCheck(WordCheck());
    AppUtil::SetProgramDir(savedProgramDir_);
    theWordInstalled = 1;
  }

  void SetWordInstalled(bool installed) {
    SetWordCheck([installed] { return installed; });
  }

  // The theme archive drawn for the edition's family.
  static std::string ThemeOf(const std::string& className) {
    std::string family = "document-list";
    if (className == "MainFrameOSPREY") family = "pdf-tabs";
    if (className == "MainFrameFALCON") family = "ebook-tabs";
    for (const char* pdf : {"BITTERN", "DUNLIN", "AVOCET", "LINNET", "GANNET", "ROOK", "SISKIN"})
      if (className == std::string("MainFrame") + pdf) family = "pdf-list";
    return std::string(CONVERTER_BINARY_DIR) + "/themes/" + family + ".zip";
  }

  // The edition as start-up makes it, on its family's theme; the one open
  // before is closed first.
  MainFrame* OpenEdition(const std::string& className) {
    Close();
    ImageUtil::SetThemeArchive(wxString::FromUTF8(ThemeOf(className)));
    theProductHooks = ProductHooks{};
    theMergeOutput = false;
    theConversionMode.clear();
    theConversionModeForAll = 0;
    wxString error;
    frame_ = OpenMainWindow(className, GetWindowTitle(), &error);
    EXPECT_TRUE(frame_) << className << ": " << Text(error);
    guitest::Pump(50);
    return frame_.get();
  }

  // Destroys the open edition and waits until it is gone.
  void Close() {
    if (!frame_) return;
    frame_->Destroy();
    EXPECT_TRUE(WaitUntilGone());
    guitest::Pump(20);
    if (wxTheApp) wxTheApp->SetTopWindow(nullptr);
  }

  SelectWindow* AnyList() const { return dynamic_cast<SelectWindow*>(wxWindow::FindWindowById(ID_FILE_LIST)); }
  SelectWindowEPUB* DocumentList() const {
    return dynamic_cast<SelectWindowEPUB*>(wxWindow::FindWindowById(ID_FILE_LIST));
  }

 private:
  wxString savedProgramDir_;
};

// An edition driven by the pointer: an output folder of the test's own, the
// window in the screen's bottom-right corner.
class EditionRunTest : public EditionTest {
 protected:
  void SetUp() override {
    EditionTest::SetUp();
    out_ = folder_ / "output";
    std::filesystem::create_directories(out_);
  }

  void OpenWindow(const std::string& className) {
    ASSERT_TRUE(OpenEdition(className));
    MoveToBottomRight(*frame_);
  }
  void ChooseOutputFolder() { frametest::ChooseOutputFolder(Find<OutputWindow>(ID_OUTPUT_WINDOW), out_); }
  StartWindow* Start() const { return Find<StartWindow>(ID_START_WINDOW); }
  std::string Status(int row) const { return RowStatus(AnyList(), row); }
  void Picture(const std::string& name) {
    EXPECT_TRUE(guitest::SaveScreenshot(frame_.get(), guitest::PictureDir() + "/" + name + ".png"));
  }

  std::string out_;
};

}  // namespace frametest

#endif
