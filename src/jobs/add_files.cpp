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
#include "core/service_text.h"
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
  // The services take UTF-8 names only; the notice names the file itself.
  if (HoldsNonUtf8Bytes(path)) {
    ShowNotice(" Fail to open file  \n " + ShownFileName(path) + " \n Its name is not UTF-8 text.");
    return true;
  }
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

namespace {

bool IsDigit(wxUniChar c) { return c >= '0' && c <= '9'; }

// The end of the run of digits starting at `at`.
size_t DigitsEnd(const wxString& text, size_t at) {
  while (at < text.length() && IsDigit(text[at])) ++at;
  return at;
}

// Two runs of digits by their numbers, of any length: leading zeros
// skipped, then the longer run is the larger, then digit by digit.
int CompareNumbers(const wxString& a, size_t aBegin, size_t aEnd, const wxString& b, size_t bBegin, size_t bEnd) {
  while (aBegin < aEnd && a[aBegin] == '0') ++aBegin;
  while (bBegin < bEnd && b[bBegin] == '0') ++bBegin;
  if (aEnd - aBegin != bEnd - bBegin) return aEnd - aBegin < bEnd - bBegin ? -1 : 1;
  for (; aBegin < aEnd; ++aBegin, ++bBegin)
    if (a[aBegin] != b[bBegin]) return a[aBegin] < b[bBegin] ? -1 : 1;
  return 0;
}

}  // namespace

int CompareNaturally(const wxString& a, const wxString& b) {
  size_t i = 0;
  size_t j = 0;
  while (i < a.length() && j < b.length()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      const size_t aEnd = DigitsEnd(a, i);
      const size_t bEnd = DigitsEnd(b, j);
      if (int order = CompareNumbers(a, i, aEnd, b, j, bEnd)) return order;
      i = aEnd;
      j = bEnd;
      continue;
    }
    const wxUniChar x = wxTolower(a[i]);
    const wxUniChar y = wxTolower(b[j]);
    if (x != y) return x < y ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < a.length()) return 1;
  if (j < b.length()) return -1;
  // "a01" and "a1", "A" and "a": still one order, whatever the disk gave.
  return a.compare(b);
}

void ListFolderFiles(const wxString& folder, const wxArrayString& wildcards, wxArrayString& out) {
  wxArrayString found;
  for (const wxString& wildcard : wildcards) FileUtil::FindFiles(folder, found, wildcard);
  // The paths share their folder: their order is that of the names, one
  // order over every type (a merged book's pages follow it).
  found.Sort(CompareNaturally);
  for (const wxString& path : found) out.Add(path);
}

int CollectFolderFiles(const wxArrayString& wildcards, const wxString& folder, wxString& out) {
  wxArrayString found;
  ListFolderFiles(folder, wildcards, found);
  // A large folder takes a while; a stopped scan tells of no odd names.
  if (theScansStopped) return 0;
  return JoinPaths(found, out);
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
