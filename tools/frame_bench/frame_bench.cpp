// Benchmark of the main window as start-up makes it: copies of a small corpus
// PDF added to the list in one go (each probed by the PDF engine), the time
// until the run has started, and during the run how late queued events are
// handled. Everything runs in a temporary home folder that is removed at the end.
//   xvfb-run -a build/tools/frame_bench [copies]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/image.h>

#include "app/main_app.h"
#include "core/domain_config.h"
#include "core/image_util.h"
#include "core/product_identity.h"
#include "jobs/app_events.h"
#include "jobs/process_values.h"
#include "platform.h"
#include "window/panel/select_window.h"
#include "window/panel/start_window.h"
#include "window/toplevel/main_frame.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

bool RunUntil(const std::function<bool()>& done, double limitSeconds) {
  Clock::time_point start = Clock::now();
  while (!done()) {
    if (Seconds(start) > limitSeconds) return false;
    wxTheApp->ProcessPendingEvents();
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
      while (loop->Pending()) loop->Dispatch();
    wxTheApp->ProcessIdle();
  }
  return true;
}

class BenchApp : public wxApp {
 public:
  bool OnInit() override {
    wxInitAllImageHandlers();
    wxFileSystem::AddHandler(new wxArchiveFSHandler);
    copies_ = argc > 1 ? std::max(1, std::atoi(argv[1].mb_str())) : 1000;
    CallAfter([this] {
      result_ = Run();
      ExitMainLoop();
    });
    return true;
  }
  int OnRun() override {
    wxApp::OnRun();
    return result_;
  }

 private:
  int Run() {
    char pattern[] = "/tmp/frame_bench_XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::string home = pattern;
    setenv("HOME", home.c_str(), 1);
    int rc = Measure(home);
    std::error_code ignored;
    fs::remove_all(home, ignored);
    return rc;
  }

  int Measure(const std::string& home) {
    ImageUtil::SetThemeArchive(CONVERTER_STAGE_DIR "/Themes/default.zip");
    theDomainConfig = new DomainConfig(wxString::FromUTF8(home + "/settings.cfg"));
    const std::string source = std::string(CONVERTER_CORPUS_DIR) + "/pdf/blank-single-page-libreoffice.pdf";
    fs::create_directories(home + "/in");
    wxString paths;
    for (int i = 0; i < copies_; ++i) {
      std::string copy = home + "/in/copy" + std::to_string(i) + ".pdf";
      fs::copy_file(source, copy);
      paths += wxString::FromUTF8(copy) + "|";
    }
    wxString error;
    MainFrame* frame = OpenMainWindow(kEditionClassName, GetWindowTitle(), &error);
    if (!frame) {
      std::fprintf(stderr, "frame_bench: %s\n", static_cast<const char*>(error.utf8_str()));
      return 1;
    }
    RunUntil([] { return false; }, 0.3);
    auto* list = dynamic_cast<SelectWindow*>(wxWindow::FindWindowById(ID_FILE_LIST));
    auto* start = dynamic_cast<StartWindow*>(wxWindow::FindWindowById(ID_START_WINDOW));

    Clock::time_point begin = Clock::now();
    list->AddFiles(paths);
    const double added = Seconds(begin);
    const int rows = list->GetRowCount();
    wxCommandEvent click(wxEVT_BUTTON, ID_START);
    start->GetEventHandler()->ProcessEvent(click);
    RunUntil([] { return theThreadFinished == 0 || theConversionState == CONVERSION_FINISHED; }, 30);
    const double started = Seconds(begin);

    // Queued events during the run: how long each waits for its turn.
    std::vector<double> delays;
    for (int i = 0; i < 100 && theThreadFinished == 0; ++i) {
      Clock::time_point queued = Clock::now();
      bool handled = false;
      CallAfter([&] {
        delays.push_back(Seconds(queued) * 1000);
        handled = true;
      });
      RunUntil([&] { return handled; }, 10);
      RunUntil([] { return false; }, 0.02);
    }
    StartWindow::SetStopGuard(std::chrono::milliseconds(0));
    wxCommandEvent stop(wxEVT_BUTTON, ID_STOP);
    start->GetEventHandler()->ProcessEvent(stop);
    RunUntil([] { return theThreadFinished == 1; }, 120);
    RunUntil([] { return false; }, 0.2);
    frame->Close();
    RunUntil([] { return wxWindow::FindWindowById(ID_MAIN_FRAME) == nullptr; }, 30);

    std::sort(delays.begin(), delays.end());
    std::printf("rows added: %d of %d copies\n", rows, copies_);
    std::printf("adding (probe included): %.3f s\n", added);
    std::printf("adding and starting the run: %.3f s\n", started);
    if (!delays.empty())
      std::printf("queued event during the run: median %.1f ms, worst %.1f ms (%zu samples)\n",
                  delays[delays.size() / 2], delays.back(), delays.size());
    delete theDomainConfig;
    theDomainConfig = nullptr;
    return rows == copies_ ? 0 : 1;
  }

  int copies_ = 1000;
  int result_ = 1;
};

}  // namespace

int main(int argc, char** argv) {
  os::EnsureUtf8Locale();
  setenv("GDK_BACKEND", "x11", 1);
  wxApp::SetInstance(new BenchApp);
  return wxEntry(argc, argv);
}
