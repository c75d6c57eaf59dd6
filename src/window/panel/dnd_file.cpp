/*
 * Handles drops on the file list in two stages. OnDropFiles scans each dropped name at once,
 * listing the matching files of each folder, counts what can be handled and posts AddDropped to
 * run after the toolkit's drop callback has returned. AddDropped finds the file list by id, joins
 * the accepted paths into one "|"-terminated string, shows a notice for each refused file and
 * hands the string to the list in one call.
 */
#include "window/panel/dnd_file.h"

#include <utility>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>

#include "core/domain_product.h"
#include "core/product_identity.h"
#include "core/window_ids.h"
#include "jobs/add_files.h"
#include "window/panel/select_window.h"

namespace {

void ShowDropNotice(const wxString& text) {
  wxMessageBox(text, GetMessageCaption(), wxOK | wxICON_INFORMATION, nullptr);
}

}  // namespace

std::vector<DnDFile::Dropped> DnDFile::ScanDropped(const wxArrayString& filenames) {
  const wxArrayString wildcards = DomainProduct::GetWildcards();
  std::vector<Dropped> dropped;
  dropped.reserve(filenames.size());
  for (const wxString& name : filenames) {
    Dropped item;
    item.name = name;
    item.folder = wxFileName::DirExists(name);
    if (item.folder) ListFolderFiles(name, wildcards, item.found);
    dropped.push_back(std::move(item));
  }
  return dropped;
}

bool DnDFile::OnDropFiles(wxCoord, wxCoord, const wxArrayString& filenames) {
  // Modal boxes inside the toolkit's drag-and-drop callback would run under
  // its grab: the scan is made here, the adding and the notices later.
  std::vector<Dropped> dropped = ScanDropped(filenames);
  size_t handled = 0;
  // A folder counts its found files and a plain file counts 1 whatever its extension; for example,
  // a folder with 3 matches plus 2 files gives 5.
  for (const Dropped& item : dropped) handled += item.folder ? item.found.size() : 1;
  // The scan result is moved into the lambda, so it outlives this call. Without wxTheApp nothing
  // is added, yet the return value still reports what was counted.
  if (wxTheApp) wxTheApp->CallAfter([dropped = std::move(dropped)] { AddDropped(dropped); });
  return handled > 0;
}

void DnDFile::AddDropped(const std::vector<Dropped>& dropped) {
  // The list is looked up only when the posted call runs; if it is gone by then, the drop is
  // ignored without a notice.
  auto* list = dynamic_cast<SelectWindow*>(wxWindow::FindWindowById(ID_FILE_LIST));
  if (!list) return;
  wxString joined;
  int handled = 0;
  for (const Dropped& item : dropped) {
    if (item.folder) {
      handled += JoinPaths(item.found, joined);
      continue;
    }
    const wxString name = ListFormPath(item.name);
    const wxString ext = name.AfterLast('.').Lower();
    // A "|" would split the name in the path list.
    if (DomainProduct::IsSupported(ext) && !name.Contains("|"))
      joined += name + "|";
    else
      ShowDropNotice("Fail to open file  \n " + name);
    // Refused files count as handled too, so the "No ... Files Added" notice appears only when
    // nothing was dropped besides folders with no matching files.
    ++handled;
  }
  if (handled > 0)
    list->AddFiles(joined);
  else
    ShowDropNotice("No " + GetFileTypeName() + " Files Added !");
}
