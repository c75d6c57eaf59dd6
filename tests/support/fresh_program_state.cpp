#include "fresh_program_state.h"

#include <cstdlib>
#include <filesystem>

#include <wx/string.h>

#include "core/app_util.h"
#include "core/daily_log.h"
#include "core/domain_option.h"
#include "jobs/add_files.h"
#include "jobs/conversion_host.h"
#include "jobs/conversion_thread.h"
#include "jobs/ferrule_process.h"
#include "jobs/process_values.h"
#include "jobs/task_thread.h"
#include "window/base/ky_menu_bar.h"
#include "window/panel/start_window.h"

namespace guitest {

FreshProgramState::FreshProgramState(const std::string& folder) {
  savedHooks_ = theProductHooks;
  savedConfig_ = theDomainConfig;
  ResetProgramValues();
  const char* home = std::getenv("HOME");
  home_ = home ? home : "";
  std::filesystem::create_directories(folder + "/home");
  setenv("HOME", (folder + "/home").c_str(), 1);
  config_ = new DomainConfig(wxString::FromUTF8(folder + "/settings.cfg"));
  theDomainConfig = config_;
}

FreshProgramState::~FreshProgramState() {
  ResetProgramValues();
  delete config_;
  theDomainConfig = savedConfig_;
  theProductHooks = savedHooks_;
  setenv("HOME", home_.c_str(), 1);
}

void FreshProgramState::ResetProgramValues() {
  // The table of process-wide values.
  theConversionState = 0;
  theAbortRequested = false;
  theThreadFinished = 1;
  theCurrentRow = 0;
  theMergeOutput = false;
  theConversionMode.clear();
  theConversionModeForAll = 0;
  theWordInstalled = 1;
  thePdfService = nullptr;
  theEpubService = nullptr;
  theYarrowService = nullptr;
  theSorrelService = nullptr;
  theFoxgloveService = nullptr;
  theProductHooks = ProductHooks{};
  theDomainConfig = nullptr;
  theDomainOption = nullptr;
  // What the jobs keep: the scans' stop, the run's status column and where
  // it is read, the reports' receiver, the threads' start, the outside
  // program, the Word check.
  ResumeFolderScans();
  SetStatusColumnSource(nullptr);
  ResetRunStatusColumn();
  SetConversionHost(nullptr);
  SetTaskStartFailure(TaskStartFailure::kNone);
  SetFerruleProgram(wxString());
  SetWordCheck(WordCheck());
  // The program's own folder, the log folder of the day (HOME may move),
  // the Stop guard and the menu loop.
  AppUtil::SetProgramDir(wxString());
  ForgetLogFolder();
  StartWindow::SetStopGuard(std::nullopt);
  KyMenuBar::ResetMenuLoop();
}

}  // namespace guitest
