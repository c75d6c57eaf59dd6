// frame_bench [COPIES] [PDF]: the PDF edition's window as start-up makes it
// (it needs a display: run it under xvfb-run), on the staged theme, with a
// home folder of its own. COPIES copies (1000) of a small corpus PDF
// (pdf/blank-single-page-libreoffice.pdf) are added to the list as the file
// dialog hands them over, the probe of each file included, and the run is
// started with the Start button; then, while the run converts them to HTML,
// a second thread queues an event to the window every 20 ms and the time
// until the window handles it is taken. Prints the figures; exits non-zero
// when the window could not be made, a file was not listed or the run did
// not start.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/timer.h>

#include "app/main_app.h"
#include "core/domain_config.h"
#include "core/domain_option.h"
#include "core/image_util.h"
#include "core/product_identity.h"
#include "core/window_ids.h"
#include "jobs/process_values.h"
#include "jobs/task_thread.h"
#include "jobs/window_conversion_host.h"
#include "platform.h"
#include "window/base/vo_bitmap_button.h"
#include "window/panel/select_window.h"
#include "window/panel/start_window.h"
#include "window/toplevel/main_frame.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// A benchmark must never wait on a person: every dialog is counted and
// answered at once.
class AnswerEveryDialog : public wxModalDialogHook {
 public:
  int shown = 0;

 protected:
  int Enter(wxDialog*) override {
    ++shown;
    return wxID_NO;
  }
  void Exit(wxDialog*) override {}
};

class BenchApp : public wxApp {
 public:
  bool OnInit() override;
  int OnRun() override {
    const int rc = wxApp::OnRun();
    return rc ? rc : exitCode;
  }
  int OnExit() override;

 private:
  void AddAndStart();
  void OnRunCheck(wxTimerEvent&);
  void ProbeLatency();
  void Report();

  int copies = 1000;
  std::string source = std::string(CONVERTER_CORPUS_DIR) + "/pdf/blank-single-page-libreoffice.pdf";
  std::string scratch;
  std::vector<std::string> inputs;
  MainFrame* frame = nullptr;
  AnswerEveryDialog dialogs;
  wxTimer runCheck;
  int exitCode = 1;
  int listed = 0;

  Clock::time_point started;
  double addMs = 0, startMs = 0, firstRowMs = -1, runMs = 0;
  std::thread probe;
  std::atomic<bool> probing{false};
  std::mutex latencyLock;
  std::vector<double> latencies;
};

bool BenchApp::OnInit() {
  if (argc > 1) copies = std::max(1, std::atoi(argv[1].utf8_str()));
  if (argc > 2) source = std::string(argv[2].utf8_str());
  std::string pattern = (fs::temp_directory_path() / "frame-bench-XXXXXX").string();
  if (!mkdtemp(&pattern[0])) return false;
  scratch = pattern;
  // Settings, log and work folders go to a home of its own.
  fs::create_directories(scratch + "/home");
  setenv("HOME", (scratch + "/home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (scratch + "/home/.config").c_str(), 1);
  os::EnsureUtf8Locale();
  fs::create_directories(scratch + "/in");
  for (int i = 0; i < copies; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/in/copy-%05d.pdf", i);
    inputs.push_back(scratch + name);
    fs::copy_file(source, inputs.back());
  }

  theDomainConfig = new DomainConfig(wxString::FromUTF8(scratch + "/settings.cfg"));
  theDomainOption = new DomainOption(CONVERTER_STAGE_DIR "/option.cfg");
  theDomainOption->Load();
  wxFileSystem::AddHandler(new wxArchiveFSHandler);
  wxInitAllImageHandlers();
  ImageUtil::SetThemeArchive(CONVERTER_STAGE_DIR "/Themes/default.zip");
  dialogs.Register();
  InstallWindowConversionHost();

  wxString error;
  frame = OpenMainWindow(kEditionClassName, GetWindowTitle(), &error);
  if (!frame) {
    std::fprintf(stderr, "frame_bench: %s\n", static_cast<const char*>(error.utf8_str()));
    return false;
  }
  runCheck.SetOwner(this);
  Bind(wxEVT_TIMER, &BenchApp::OnRunCheck, this);
  // Once the window has been shown and painted.
  CallAfter([this] { CallAfter(&BenchApp::AddAndStart); });
  return true;
}

void BenchApp::AddAndStart() {
  auto* list = dynamic_cast<SelectWindow*>(wxWindow::FindWindowById(ID_FILE_LIST));
  auto* start = dynamic_cast<StartWindow*>(wxWindow::FindWindowById(ID_START_WINDOW));
  if (!list || !start) {
    std::fprintf(stderr, "frame_bench: the window has no file list or start panel\n");
    ExitMainLoop();
    return;
  }
  // The text the file dialog's choice becomes.
  wxString paths;
  for (const std::string& input : inputs) paths += wxString::FromUTF8(input) + "|";

  const Clock::time_point t0 = Clock::now();
  list->AddFiles(paths);
  list->Update();
  const Clock::time_point t1 = Clock::now();
  wxCommandEvent click(wxEVT_BUTTON, ID_START);
  click.SetEventObject(start->GetStartButton());
  start->GetStartButton()->GetEventHandler()->ProcessEvent(click);
  const Clock::time_point t2 = Clock::now();
  addMs = Ms(t1 - t0);
  startMs = Ms(t2 - t1);
  started = t2;
  listed = list->GetRowCount();
  std::printf("rows listed: %d of %d\n", listed, copies);
  std::printf("add %d files (probe included): %.0f ms\n", copies, addMs);
  std::printf("start the run: %.0f ms\n", startMs);
  std::printf("add and start: %.0f ms (goal: under 2000 ms)\n", addMs + startMs);
  if (theConversionState != CONVERSION_RUNNING) {
    std::fprintf(stderr, "frame_bench: the run did not start\n");
    ExitMainLoop();
    return;
  }
  probing = true;
  probe = std::thread(&BenchApp::ProbeLatency, this);
  runCheck.Start(5);
}

// A queued call every 20 ms; each records how long it waited for the GUI
// thread.
void BenchApp::ProbeLatency() {
  while (probing) {
    const Clock::time_point posted = Clock::now();
    CallAfter([this, posted] {
      const double waited = Ms(Clock::now() - posted);
      std::lock_guard<std::mutex> hold(latencyLock);
      latencies.push_back(waited);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void BenchApp::OnRunCheck(wxTimerEvent&) {
  auto* list = dynamic_cast<SelectWindow*>(wxWindow::FindWindowById(ID_FILE_LIST));
  if (firstRowMs < 0 && list && list->GetCellValue(0, list->GetStatusColumn()) != "Not Converted")
    firstRowMs = Ms(Clock::now() - started);
  if (theConversionState != CONVERSION_FINISHED || theThreadFinished != 1 || (list && list->IsBusy())) return;
  runCheck.Stop();
  runMs = Ms(Clock::now() - started);
  probing = false;
  probe.join();
  // The calls still queued run now.
  ProcessPendingEvents();
  Report();
  exitCode = listed == copies ? 0 : 1;
  frame->Close(true);
}

void BenchApp::Report() {
  std::vector<double> waits;
  {
    std::lock_guard<std::mutex> hold(latencyLock);
    waits = latencies;
  }
  std::sort(waits.begin(), waits.end());
  auto at = [&waits](double share) {
    return waits.empty() ? 0.0 : waits[std::min(waits.size() - 1, static_cast<size_t>(share * waits.size()))];
  };
  std::printf("first row shown converting after the start: %.0f ms\n", firstRowMs);
  std::printf("run of %d rows: %.0f ms (%.1f rows/s)\n", copies, runMs, copies * 1000.0 / std::max(runMs, 1.0));
  std::printf("queued event during the run, %zu samples: median %.1f ms, 99th %.1f ms, max %.1f ms (goal: under 100 ms)\n",
              waits.size(), at(0.5), at(0.99), waits.empty() ? 0.0 : waits.back());
  std::printf("dialogs shown: %d\n", dialogs.shown);
}

int BenchApp::OnExit() {
  WaitForEndingTaskThreads();
  delete theDomainConfig;
  theDomainConfig = nullptr;
  delete theDomainOption;
  theDomainOption = nullptr;
  std::error_code ignored;
  if (!scratch.empty()) fs::remove_all(scratch, ignored);
  return wxApp::OnExit();
}

}  // namespace

int main(int argc, char** argv) {
  setenv("GDK_BACKEND", "x11", 1);
  // Set by hand: the program's own application class is declared in the
  // start-up header this tool shares.
  wxApp::SetInstance(new BenchApp);
  return wxEntry(argc, argv);
}
