#include "jobs/add_files.h"

#include <atomic>
#include <memory>

#include <wx/app.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>

#include "core/dialog_seam.h"
#include "core/domain_config.h"
#include "core/domain_product.h"
#include "core/file_util.h"
#include "core/product_identity.h"
#include "core/window_ids.h"
#include "core/app_events.h"
#include "jobs/conversion_host.h"
#include "jobs/process_values.h"
#include "jobs/task_thread.h"

namespace {

std::atomic<bool> theScansStopped{false};

// Through the host, which shows it on the GUI thread, also when asked from a
// scan's worker (and prints it in the tools).
void ShowNotice(const wxString& text) {
  HostMessage message;
  message.text = text;
  message.caption = GetMessageCaption();
  message.style = wxOK | wxICON_INFORMATION;
  GetConversionHost().ShowMessage(message);
}

void RefuseFile(const wxString& path) { ShowNotice(" Fail to open file  \n " + path); }

// Appends one path; false (and the notice) when "|" would split it.
bool AppendPath(const wxString& path, wxString& out) {
  if (path.Contains("|")) {
    RefuseFile(path);
    return false;
  }
  out += ListFormPath(path) + "|";
  return true;
}

}  // namespace

bool RefuseNonRegularFile(const wxString& path) {
  if (!FileUtil::IsNonRegularFile(path)) return false;
  RefuseFile(path);
  return true;
}

wxString ListFormPath(const wxString& path) {
  wxString form = path;
  if (wxFileName::GetPathSeparator() == '\\') form.Replace("\\", "/");
  return form;
}

FolderScan::FolderScan(const wxString& folder_)
    : folder(folder_), wildcards(DomainProduct::GetWildcards()), typeName(GetFileTypeName()) {}

int JoinPaths(const wxArrayString& paths, wxString& out) {
  int count = 0;
  for (const wxString& path : paths)
    if (AppendPath(path, out)) ++count;
  return count;
}

int CollectFolderFiles(const wxArrayString& wildcards, const wxString& folder, wxString& out) {
  int total = 0;
  for (const wxString& wildcard : wildcards) {
    wxArrayString found;
    FileUtil::FindFiles(folder, found, wildcard);
    // A large folder takes a while; a stopped scan tells of no odd names.
    if (theScansStopped) break;
    total += JoinPaths(found, out);
  }
  return total;
}

wxString ChooseInputFiles(const wxString& defaultFolder) {
  wxFileDialog dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, "Select One or More Files", defaultFolder,
                      wxEmptyString, MakeDialogWildcard(DomainProduct::GetFilter()),
                      wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE, wxDefaultPosition, wxDefaultSize,
                      "filedlg");
  wxArrayString chosen;
  if (ShowFileDialog(dialog, &chosen) != wxID_OK || chosen.empty()) return wxString();
  wxString list;
  for (const wxString& path : chosen) {
    wxString ext = path.AfterLast('.').Lower();
    if (DomainProduct::IsSupported(ext))
      AppendPath(path, list);
    else
      RefuseFile(path);
  }
  return list;
}

void ChooseFolderAndScan(wxWindow* parent) {
  wxDirDialog dialog(parent, "Select a folder", theDomainConfig ? theDomainConfig->GetLastConvertDir() : wxString(), 0,
                     wxDefaultPosition, wxDefaultSize, "wxDirCtrl");
  wxString folder;
  if (ShowDirDialog(dialog, &folder) != wxID_OK) return;
  if (theDomainConfig) theDomainConfig->SetLastConvertDir(folder);
  StartFolderScan(folder);
}

namespace {
// The scan's thread frees it as it goes, also when it never ran its entry
// (it could not be created or started).
void EndFolderScan(void* userData) { delete static_cast<FolderScan*>(userData); }
}  // namespace

int AddFolderTask(void* userData) {
  const FolderScan* scan = static_cast<const FolderScan*>(userData);
  wxString list;
  const int found = CollectFolderFiles(scan->wildcards, scan->folder, list);
  if (theScansStopped) return 0;
  if (found > 0) {
    auto* event = new wxCommandEvent(EVT_ADD_FILES, ID_FILE_LIST);
    event->SetString(list);
    QueueToWindow(ID_FILE_LIST, event);
  } else {
    ShowNotice("No " + scan->typeName + " Added !");
  }
  return 0;
}

void StartFolderScan(const wxString& folder) {
  // The program is closing.
  if (theAbortRequested || theScansStopped) return;
  StartTaskThread(new TaskThread(new FolderScan(folder), AddFolderTask, nullptr, EndFolderScan));
}

void StopFolderScans() { theScansStopped = true; }

void ResumeFolderScans() { theScansStopped = false; }

bool FolderScansStopped() { return theScansStopped; }
