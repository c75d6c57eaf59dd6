// A folder scan whose thread cannot be created or cannot be run: nothing is
// added, nothing is told, and the scan's own data goes with the thread (the
// sanitizer build's leak check sees what would be left).
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/frame.h>

#include "core/app_events.h"
#include "core/domain_product.h"
#include "core/window_ids.h"
#include "gui_test_support.h"
#include "jobs/add_files.h"
#include "jobs/task_thread.h"
#include "test_folder.h"

namespace {

TEST(FolderScanStart, AThreadThatCannotStartAddsNothingAndKeepsNothing) {
  const ProductHooks saved = theProductHooks;
  theProductHooks.filter = GetHtmlToEpubFilter;
  theProductHooks.wildcards = GetHtmlToEpubWildcards;
  theProductHooks.accepts = IsHtmlToEpubFile;
  TempFolder folder;
  std::ofstream(folder / "x.htm") << "<p>x</p>";
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "list");
  wxWindow* list = new wxWindow(frame, ID_FILE_LIST);
  int received = 0;
  list->Bind(EVT_ADD_FILES, [&received](wxCommandEvent&) { ++received; });

  for (TaskStartFailure failure : {TaskStartFailure::kCreate, TaskStartFailure::kRun}) {
    SetTaskStartFailure(failure);
    StartFolderScan(wxString::FromUTF8(folder.path()));
    SetTaskStartFailure(TaskStartFailure::kNone);
    // One refused its run is counted until it has gone on its own thread.
    EXPECT_TRUE(guitest::RunUntil([] { return !AnyTaskThreadLive(); })) << static_cast<int>(failure);
    guitest::Pump(100);
    EXPECT_EQ(0, received) << static_cast<int>(failure);
    EXPECT_TRUE(guitest::Dialogs().empty()) << static_cast<int>(failure);
  }
  // A thread that starts still scans.
  StartFolderScan(wxString::FromUTF8(folder.path()));
  EXPECT_TRUE(guitest::RunUntil([&received] { return received == 1; }));
  EXPECT_TRUE(guitest::RunUntil([] { return !AnyTaskThreadLive(); }));
  delete frame;
  theProductHooks = saved;
}

}  // namespace
