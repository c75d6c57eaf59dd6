/*
 * Returns the program's global state to a known start for each GUI test. A table of ProgramValue
 * entries gives, for each global, a name, a reset, a change to a value other than the reset one,
 * and a check that it is back at its reset state. FreshProgramState saves the product hooks and
 * domain config, resets every entry, and empties the per-process home folder. It then installs its
 * own DomainConfig over settings.cfg in the given folder; its destructor resets again, deletes
 * that config and restores what it saved. SetUpProcessHome makes a temporary HOME for the process,
 * and RemoveProcessHome deletes it.
 */
#include "fresh_program_state.h"

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <wx/string.h>

#include "core/app_util.h"
#include "core/daily_log.h"
#include "core/domain_option.h"
#include "jobs/add_files.h"
#include "jobs/conversion_host.h"
#include "jobs/conversion_thread.h"
#include "jobs/ferrule_process.h"
#include "jobs/headless_conversion_host.h"
#include "jobs/process_values.h"
#include "jobs/task_thread.h"
#include "window/base/ky_menu_bar.h"
#include "window/panel/start_window.h"
#include "epub_service.h"
#include "foxglove_service.h"
#include "pdf_service.h"
#include "sorrel_service.h"
#include "yarrow_service.h"

namespace guitest {
namespace {

// A run hook that is not null and does nothing, so a change can make the hook differ from its
// reset state.
void NoRun(const wxArrayInt&) {}

// Stand-ins the changes point the program's values at.
HeadlessConversionHost& OtherHost() {
  // One host for the process; its address lets the check tell it apart from the host in use after
  // a reset.
  static HeadlessConversionHost host;
  return host;
}
// One object of each service table's own type: a pointer that is not null
// and names no real table, never read through.
template <typename T>
T* Sentinel() {
  static T table{};
  return &table;
}

// Waits for a condition that a thread makes true; no window is involved.
bool Eventually(const std::function<bool()>& condition) {
  // It polls every 10 ms, 6000 times, so it waits about a minute, then checks once more before
  // giving up.
  for (int i = 0; i < 6000; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return condition();
}

std::vector<ProgramValue> MakeValues() {
  using std::chrono::hours;
  return {
      {"theConversionState", [] { theConversionState = 0; }, [] { theConversionState = CONVERSION_STOPPING; },
       [] { return theConversionState == 0; }},
      {"theAbortRequested", [] { theAbortRequested = false; }, [] { theAbortRequested = true; },
       [] { return !theAbortRequested; }},
      {"theThreadFinished", [] { theThreadFinished = 1; }, [] { theThreadFinished = 0; },
       [] { return theThreadFinished == 1; }},
      {"theCurrentRow", [] { theCurrentRow = 0; }, [] { theCurrentRow = 7; }, [] { return theCurrentRow == 0; }},
      {"theMergeOutput", [] { theMergeOutput = false; }, [] { theMergeOutput = true; },
       [] { return !theMergeOutput; }},
      {"theConversionMode", [] { theConversionMode.clear(); }, [] { theConversionMode = "Image Mode"; },
       [] { return theConversionMode.empty(); }},
      {"theConversionModeForAll", [] { theConversionModeForAll = 0; }, [] { theConversionModeForAll = 1; },
       [] { return theConversionModeForAll == 0; }},
      {"theWordInstalled", [] { theWordInstalled = 1; }, [] { theWordInstalled = 0; },
       [] { return theWordInstalled == 1; }},
      {"thePdfService", [] { thePdfService = nullptr; }, [] { thePdfService = Sentinel<PdfService>(); },
       [] { return !thePdfService; }},
      {"theEpubService", [] { theEpubService = nullptr; }, [] { theEpubService = Sentinel<EpubService>(); },
       [] { return !theEpubService; }},
      {"theYarrowService", [] { theYarrowService = nullptr; }, [] { theYarrowService = Sentinel<YarrowService>(); },
       [] { return !theYarrowService; }},
      {"theSorrelService", [] { theSorrelService = nullptr; }, [] { theSorrelService = Sentinel<SorrelService>(); },
       [] { return !theSorrelService; }},
      {"theFoxgloveService", [] { theFoxgloveService = nullptr; },
       [] { theFoxgloveService = Sentinel<FoxgloveService>(); }, [] { return !theFoxgloveService; }},
      {"theProductHooks", [] { theProductHooks = ProductHooks{}; },
       [] {
         // Both kind and run are set, so the check's test of either field sees the change.
         theProductHooks.kind = KIND_PDF_TO_EPUB;
         theProductHooks.run = NoRun;
       },
       [] { return theProductHooks.kind == 0 && !theProductHooks.run && !theProductHooks.filter; }},
      {"theDomainOption", [] { theDomainOption = nullptr; }, [] { theDomainOption = new DomainOption(wxString()); },
       [] { return !theDomainOption; }},
      {"theScansStopped", [] { ResumeFolderScans(); }, [] { StopFolderScans(); },
       [] { return !FolderScansStopped(); }},
      // The run's status column and where it is read.
      {"the run's status column", [] { ResetRunStatusColumn(); },
       [] {
         // The source only feeds the run's column through ConversionThreadInit. It is cleared
         // again, so that this entry changes the run's column and not the source.
         SetStatusColumnSource([] { return 5; });
         ConversionThreadInit(nullptr);
         SetStatusColumnSource(nullptr);
       },
       [] { return GetRunStatusColumn() == 0; }},
      {"the status column's source", [] { SetStatusColumnSource(nullptr); },
       [] { SetStatusColumnSource([] { return 5; }); },
       [] {
         // If the source is null, the run's column stays 0. After the test, theThreadFinished is
         // put back to its reset value 1 and the column is reset, so the check itself leaves the
         // state as reset.
         ConversionThreadInit(nullptr);
         theThreadFinished = 1;
         const bool none = GetRunStatusColumn() == 0;
         ResetRunStatusColumn();
         return none;
       }},
      {"the conversion host", [] { SetConversionHost(nullptr); }, [] { SetConversionHost(&OtherHost()); },
       [] { return &GetConversionHost() != &OtherHost(); }},
      {"the threads' start", [] { SetTaskStartFailure(TaskStartFailure::kNone); },
       [] { SetTaskStartFailure(TaskStartFailure::kCreate); },
       [] {
         // A thread started now runs its entry.
         std::atomic<bool> ran{false};
         // The thread's entry sets the flag it is given.
         StartTaskThread(new TaskThread(
             &ran,
             [](void* data) {
               *static_cast<std::atomic<bool>*>(data) = true;
               return 0;
             },
             nullptr, nullptr));
         // The check fails if the thread never ran within the wait.
         const bool started = Eventually([&] { return ran.load(); });
         // This waits for the thread to end, so no live task thread leaks into the next test.
         Eventually([] { return !AnyTaskThreadLive(); });
         return started;
       }},
      {"the ferrule program", [] { SetFerruleProgram(wxString()); }, [] { SetFerruleProgram("/elsewhere/ferrule"); },
       [] { return SetFerruleProgram(wxString()).empty(); }},
      {"the Word check", [] { SetWordCheck(WordCheck()); }, [] { SetWordCheck([] { return false; }); },
       [] { return !SetWordCheck(WordCheck()); }},
      {"the program folder", [] { AppUtil::SetProgramDir(wxString()); },
       [] { AppUtil::SetProgramDir("/elsewhere/bin"); }, [] { return AppUtil::SetProgramDir(wxString()).empty(); }},
      // The log folder of the day is found again in the emptied home.
      {"the Log folder", [] { ForgetLogFolder(); }, [] { GetLogFilePath(); },
       [] {
         // After a reset and an emptied home, the day's log path must be found again under the
         // current HOME.
         const char* home = std::getenv("HOME");
         return home && GetLogFilePath().StartsWith(wxString::FromUTF8(home));
       }},
      {"the Stop guard", [] { StartWindow::SetStopGuard(std::nullopt); },
       [] { StartWindow::SetStopGuard(hours(1)); }, [] { return StartWindow::GetStopGuard() != hours(1); }},
      // Only a menu loop changes these; it puts them back as it ends.
      {"the menu loop", [] { KyMenuBar::ResetMenuLoop(); }, [] {},
       [] { return KyMenuBar::GetOpenMenuId() == -1 && KyMenuBar::GetNextMenuId() == -1; }},
  };
}

// What the home folder held is gone; the folder stays.
void EmptyFolder(const std::string& folder) {
  // Errors are ignored: a missing folder or an entry that cannot be removed does not stop the
  // loop.
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
    std::filesystem::remove_all(entry.path(), ignored);
}

}  // namespace

const std::vector<ProgramValue>& ProgramValues() {
  // Built once, on the first call, and shared by every later caller.
  static const std::vector<ProgramValue> values = MakeValues();
  return values;
}

std::string& ProcessHome() {
  static std::string home;
  return home;
}

void SetUpProcessHome() {
  const char* tmp = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp; mkdtemp replaces the six X's in place.
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/converter-test-home-XXXXXX";
  // On failure, ProcessHome stays empty and HOME is unchanged, so fresh states then skip emptying
  // a home.
  if (!mkdtemp(pattern.data())) return;
  ProcessHome() = pattern;
  setenv("HOME", pattern.c_str(), 1);
}

void RemoveProcessHome() {
  if (ProcessHome().empty()) return;
  std::error_code ignored;
  // Errors are ignored, so a home already gone is not a failure.
  std::filesystem::remove_all(ProcessHome(), ignored);
}

FreshProgramState::FreshProgramState(const std::string& folder) {
  // Saved before the reset, which clears the hooks and nulls theDomainConfig.
  savedHooks_ = theProductHooks;
  savedConfig_ = theDomainConfig;
  ResetProgramValues();
  if (!ProcessHome().empty()) EmptyFolder(ProcessHome());
  // Each fresh state reads and writes its settings in its own folder, not in the home.
  config_ = new DomainConfig(wxString::FromUTF8(folder + "/settings.cfg"));
  theDomainConfig = config_;
}

FreshProgramState::~FreshProgramState() {
  // The reset nulls theDomainConfig before the config is deleted; then the saved config and hooks
  // are put back.
  ResetProgramValues();
  delete config_;
  theDomainConfig = savedConfig_;
  theProductHooks = savedHooks_;
}

void FreshProgramState::ResetProgramValues() {
  // Each entry's reset runs in table order.
  for (const ProgramValue& value : ProgramValues()) value.reset();
  // The settings are a fresh state's own, put back as it ends.
  theDomainConfig = nullptr;
}

}  // namespace guitest
