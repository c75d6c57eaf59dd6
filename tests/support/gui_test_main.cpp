// main() of the window tests: the toolkit is set up once for the whole run
// with the program's compact style and theme handlers, assertion reports are
// recorded, log messages go to standard error and every dialog is answered
// from the test's script, so that nothing can block a headless run.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/log.h>
#include <wx/toplevel.h>

#include "fresh_program_state.h"
#include "gui_test_support.h"
#include "platform.h"
#include "jobs/task_thread.h"
#include "jobs/window_conversion_host.h"
#include "window/base/compact_style.h"

namespace guitest {
void RecordAssert(const std::string& where, const std::string& message);
void InstallHooks();
}

namespace {

class TestApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

void OnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
              const wxString& msg) {
  std::string where = std::string(file.utf8_str()) + ":" + std::to_string(line) + " " +
                      std::string(func.utf8_str());
  std::string text = msg.empty() ? std::string(cond.utf8_str()) : std::string(msg.utf8_str());
  guitest::RecordAssert(where, text);
  std::fprintf(stderr, "assertion: %s: %s\n", where.c_str(), text.c_str());
}

bool theAnswersLeft = false;
bool theThreadsLeft = false;
bool theWindowsLeft = false;

// Destroy() leaves a top-level window for idle time, which the tests' event
// pumping does not reach: idle work is done here, so that the window is gone.
bool TopLevelWindowsGone() {
  if (wxTheApp) wxTheApp->ProcessIdle();
  return wxTopLevelWindows.empty();
}

// Every test starts with empty records and must use all its scripted answers.
// The threads it started end with it: one still running would report into
// the next test, or still be there when the toolkit is cleaned up. So do its
// windows: one left would be found by id, or hold focus, in the next test of
// the same process; it is named and deleted.
class DialogScriptCheck : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { guitest::BeginTest(); }
  void OnTestEnd(const ::testing::TestInfo& info) override {
    if (!guitest::RunUntil([] { return !AnyTaskThreadLive(); }, 30000)) {
      std::fprintf(stderr, "a thread started by %s.%s is still running\n", info.test_suite_name(), info.name());
      theThreadsLeft = true;
    }
    if (!guitest::EndTest()) theAnswersLeft = true;
    if (!guitest::RunUntil(TopLevelWindowsGone, 30000)) {
      theWindowsLeft = true;
      while (!wxTopLevelWindows.empty()) {
        wxWindow* window = wxTopLevelWindows.GetFirst()->GetData();
        std::fprintf(stderr, "a window (%s \"%s\") of %s.%s is still there\n",
                     static_cast<const char*>(wxString(window->GetClassInfo()->GetClassName()).utf8_str()),
                     static_cast<const char*>(window->GetLabel().utf8_str()), info.test_suite_name(), info.name());
        delete window;
      }
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();

  os::EnsureUtf8Locale();
  // Before the toolkit starts its threads, which read the environment.
  guitest::SetUpProcessHome();
  // As the program: shapes, moves and injected input need GTK's X11 backend.
  setenv("GDK_BACKEND", "x11", 1);
  wxApp::SetInstance(new TestApp);
  if (!wxEntryStart(argc, argv)) {
    std::fprintf(stderr, "the window toolkit could not start (no display?)\n");
    guitest::RemoveProcessHome();
    return 1;
  }
  wxSetAssertHandler(OnAssert);
  delete wxLog::SetActiveTarget(new wxLogStderr);
  wxInitAllImageHandlers();
  wxFileSystem::AddHandler(new wxArchiveFSHandler);
  InstallCompactStyle();
  guitest::InstallHooks();
  ::testing::UnitTest::GetInstance()->listeners().Append(new DialogScriptCheck);
  // As the program: runs report to the windows of the test.
  InstallWindowConversionHost();
  wxTheApp->CallOnInit();
  int result;
  {
    // An active loop lets queued events and modal dialogs run inside tests.
    wxEventLoopGuarantor loop;
    result = RUN_ALL_TESTS();
  }
  if (theAnswersLeft || theThreadsLeft || theWindowsLeft) result = 1;
  // Worker threads that have ended may still be leaving the toolkit.
  WaitForEndingTaskThreads();
  wxTheApp->OnExit();
  wxEntryCleanup();
  guitest::RemoveProcessHome();
  return result;
}
