/*
 * Tells the user at most once per run for each folder why a failed row's work folder or output
 * folder cannot be used. Two atomic flags record which folder has been told, and
 * ResetWorkFolderNotice clears them. TellUnusableFolders gathers the descriptions and shows them
 * in one message over the top window.
 */
#include "jobs/work_folder_notice.h"

#include <atomic>

#include <wx/defs.h>

#include "core/product_identity.h"
#include "core/work_folder.h"
#include "jobs/conversion_host.h"
#include "jobs/process_values.h"

namespace {
std::atomic<bool> theWorkFolderTold{false};
std::atomic<bool> theOutputFolderTold{false};
}  // namespace

void ResetWorkFolderNotice() { theWorkFolderTold = theOutputFolderTold = false; }

void TellUnusableFolders(int code) {
  wxString problem;
  if (!theWorkFolderTold) {
    problem = DescribeUnusableWorkDir(true);
    if (!problem.empty()) theWorkFolderTold = true;
  }
  ConversionHost& host = GetConversionHost();
  // With no current row there is no output folder to check, so its flag stays clear for a later
  // row.
  if (!theOutputFolderTold && theCurrentRow >= 0) {
    // The row's file gives the output its name.
    const wxString output =
        DescribeUnwritableOutputDir(host.GetOutputDir(theCurrentRow), host.GetRowPath(theCurrentRow).AfterLast('/'));
    if (!output.empty()) {
      theOutputFolderTold = true;
      // With both problems and code 3 the text reads "The conversion failed (code 3).", a blank
      // line, the work folder text, a blank line, then the output folder text.
      problem += (problem.empty() ? "" : "\n\n") + output;
    }
  }
  if (problem.empty()) return;
  HostMessage message;
  message.text = wxString::Format("The conversion failed (code %d).\n\n", code) + problem;
  message.caption = GetMessageCaption();
  message.style = wxOK | wxICON_INFORMATION;
  message.parent = MessageParent::TopWindow;
  host.ShowMessage(message);
}
