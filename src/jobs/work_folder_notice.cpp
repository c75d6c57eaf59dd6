#include "jobs/work_folder_notice.h"

#include <atomic>

#include <wx/defs.h>

#include "core/product_identity.h"
#include "core/work_folder.h"
#include "jobs/conversion_host.h"

namespace {
std::atomic<bool> theWorkFolderTold{false};
}  // namespace

void ResetWorkFolderNotice() { theWorkFolderTold = false; }

void TellUnusableWorkFolder(int code) {
  if (theWorkFolderTold) return;
  const wxString problem = DescribeUnusableWorkDir();
  if (problem.empty()) return;
  theWorkFolderTold = true;
  HostMessage message;
  message.text = wxString::Format("The conversion failed (code %d).\n\n", code) + problem;
  message.caption = GetMessageCaption();
  message.style = wxOK | wxICON_INFORMATION;
  message.parent = MessageParent::TopWindow;
  GetConversionHost().ShowMessage(message);
}
