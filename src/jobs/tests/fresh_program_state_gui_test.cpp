// The window tests' fresh program state: a case that runs after one which
// changed every value the program keeps at file scope sees each at its
// start-up value.
#include "fresh_program_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/app_util.h"
#include "core/daily_log.h"
#include "core/domain_option.h"
#include "gui_test_support.h"
#include "jobs/add_files.h"
#include "jobs/conversion_host.h"
#include "jobs/conversion_thread.h"
#include "jobs/ferrule_process.h"
#include "jobs/headless_conversion_host.h"
#include "jobs/process_values.h"
#include "jobs/task_thread.h"
#include "test_folder.h"
#include "window/base/ky_menu_bar.h"
#include "window/panel/start_window.h"

namespace {

void NoRun(const wxArrayInt&) {}

// Stand-ins the changes point the program's values at.
HeadlessConversionHost theOtherHost;
char theTable[5];
template <typename T>
T* Table(int i) {
  return reinterpret_cast<T*>(&theTable[i]);
}

struct Value {
  const char* name;
  std::function<void()> change;     // what the earlier case left behind
  std::function<bool()> atStartUp;  // may put the value back to start-up
};

// Every value at file scope in src/ that a case can change.
std::vector<Value> Values() {
  using std::chrono::hours;
  return {
      {"theConversionState", [] { theConversionState = CONVERSION_STOPPING; }, [] { return theConversionState == 0; }},
      {"theAbortRequested", [] { theAbortRequested = true; }, [] { return !theAbortRequested; }},
      {"theThreadFinished", [] { theThreadFinished = 0; }, [] { return theThreadFinished == 1; }},
      {"theCurrentRow", [] { theCurrentRow = 7; }, [] { return theCurrentRow == 0; }},
      {"theMergeOutput", [] { theMergeOutput = true; }, [] { return !theMergeOutput; }},
      {"theConversionMode", [] { theConversionMode = "Image Mode"; }, [] { return theConversionMode.empty(); }},
      {"theConversionModeForAll", [] { theConversionModeForAll = 1; }, [] { return theConversionModeForAll == 0; }},
      {"theWordInstalled", [] { theWordInstalled = 0; }, [] { return theWordInstalled == 1; }},
      {"thePdfService", [] { thePdfService = Table<PdfService>(0); }, [] { return !thePdfService; }},
      {"theEpubService", [] { theEpubService = Table<EpubService>(1); }, [] { return !theEpubService; }},
      {"theYarrowService", [] { theYarrowService = Table<YarrowService>(2); }, [] { return !theYarrowService; }},
      {"theSorrelService", [] { theSorrelService = Table<SorrelService>(3); }, [] { return !theSorrelService; }},
      {"theFoxgloveService", [] { theFoxgloveService = Table<FoxgloveService>(4); },
       [] { return !theFoxgloveService; }},
      {"theProductHooks",
       [] {
         theProductHooks.kind = KIND_PDF_TO_EPUB;
         theProductHooks.run = NoRun;
       },
       [] { return theProductHooks.kind == 0 && !theProductHooks.run && !theProductHooks.filter; }},
      {"theDomainOption", [] { theDomainOption = new DomainOption(wxString()); }, [] { return !theDomainOption; }},
      {"theScansStopped", [] { StopFolderScans(); }, [] { return !FolderScansStopped(); }},
      {"the run's status column",
       [] {
         SetStatusColumnSource([] { return 5; });
         ConversionThreadInit(nullptr);
       },
       [] { return GetRunStatusColumn() == 0; }},
      {"the status column's source", [] { SetStatusColumnSource([] { return 5; }); },
       [] {
         ConversionThreadInit(nullptr);
         theThreadFinished = 1;
         return GetRunStatusColumn() == 0;
       }},
      {"the conversion host", [] { SetConversionHost(&theOtherHost); },
       [] { return &GetConversionHost() != &theOtherHost; }},
      {"the threads' start", [] { SetTaskStartFailure(TaskStartFailure::kCreate); },
       [] {
         // A thread started now runs its entry.
         std::atomic<bool> ran{false};
         StartTaskThread(new TaskThread(
             &ran,
             [](void* data) {
               *static_cast<std::atomic<bool>*>(data) = true;
               return 0;
             },
             nullptr, nullptr));
         const bool started = guitest::RunUntil([&] { return ran.load(); });
         guitest::RunUntil([] { return !AnyTaskThreadLive(); });
         return started;
       }},
      {"the ferrule program", [] { SetFerruleProgram("/elsewhere/ferrule"); },
       [] { return SetFerruleProgram(wxString()).empty(); }},
      {"the Word check", [] { SetWordCheck([] { return false; }); }, [] { return !SetWordCheck(WordCheck()); }},
      {"the program folder", [] { AppUtil::SetProgramDir("/elsewhere/bin"); },
       [] { return AppUtil::SetProgramDir(wxString()).empty(); }},
      {"the Log folder", [] { GetLogFilePath(); },
       [] { return GetLogFilePath().StartsWith(wxString::FromUTF8(std::getenv("HOME"))); }},
      {"the Stop guard", [] { StartWindow::SetStopGuard(hours(1)); },
       [] { return StartWindow::GetStopGuard() != hours(1); }},
      // Only a menu loop changes these; it puts them back as it ends.
      {"the menu loop", [] {}, [] { return KyMenuBar::GetOpenMenuId() == -1 && KyMenuBar::GetNextMenuId() == -1; }},
  };
}

// HOME in a folder of the case's own: the changes make a Log folder there.
class FreshProgramStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* home = std::getenv("HOME");
    realHome_ = home ? home : "";
    setenv("HOME", outer_.path().c_str(), 1);
  }
  void TearDown() override {
    setenv("HOME", realHome_.c_str(), 1);
    ForgetLogFolder();
  }
  TempFolder outer_;
  std::string realHome_;
};

TEST_F(FreshProgramStateTest, ACaseAfterOneThatChangedEveryValueSeesTheStartUpValues) {
  TempFolder earlier, later;
  DomainOption* leftOption = nullptr;
  {
    // The earlier case changes everything and its own state's end puts back
    // all that was not saved.
    guitest::FreshProgramState state(earlier.path());
    for (const Value& value : Values()) value.change();
    leftOption = theDomainOption;
  }
  delete leftOption;
  // A case that changed everything without a fresh state of its own.
  for (const Value& value : Values()) value.change();
  leftOption = theDomainOption;
  {
    guitest::FreshProgramState state(later.path());
    for (const Value& value : Values()) EXPECT_TRUE(value.atStartUp()) << value.name;
    EXPECT_EQ(state.Config(), theDomainConfig);
  }
  delete leftOption;
}

TEST_F(FreshProgramStateTest, ItsEndLeavesTheStartUpValuesAndPutsBackSettingsHooksAndHome) {
  TempFolder folder;
  DomainConfig* configBefore = theDomainConfig;
  const int kindBefore = theProductHooks.kind;
  DomainOption* leftOption = nullptr;
  {
    guitest::FreshProgramState state(folder.path());
    for (const Value& value : Values()) value.change();
    leftOption = theDomainOption;
  }
  delete leftOption;
  EXPECT_EQ(configBefore, theDomainConfig);
  EXPECT_EQ(kindBefore, theProductHooks.kind);
  EXPECT_EQ(outer_.path(), std::getenv("HOME"));
  for (const Value& value : Values()) {
    if (std::string(value.name) == "theProductHooks") continue;  // put back
    EXPECT_TRUE(value.atStartUp()) << value.name;
  }
}

}  // namespace
