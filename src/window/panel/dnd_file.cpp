#include "window/panel/dnd_file.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>

#include "core/domain_product.h"
#include "core/file_util.h"
#include "core/product_identity.h"
#include "core/window_ids.h"
#include "jobs/add_files.h"
#include "window/panel/select_window.h"

namespace {

void ShowDropNotice(const wxString& text) {
  wxMessageBox(text, GetMessageCaption(), wxOK | wxICON_INFORMATION, nullptr);
}

}  // namespace

bool DnDFile::OnDropFiles(wxCoord, wxCoord, const wxArrayString& filenames) {
  // Modal boxes inside the toolkit's drag-and-drop callback would run under
  // its grab: the count is made here, the adding later.
  const wxArrayString wildcards = DomainProduct::GetWildcards();
  int handled = 0;
  for (const wxString& name : filenames) {
    if (!wxFileName::DirExists(name)) {
      ++handled;
      continue;
    }
    for (const wxString& wildcard : wildcards) {
      wxArrayString found;
      FileUtil::FindFiles(name, found, wildcard);
      handled += static_cast<int>(found.size());
    }
  }
  if (wxTheApp) {
    wxArrayString names = filenames;
    wxTheApp->CallAfter([names] { AddDropped(names); });
  }
  return handled > 0;
}

void DnDFile::AddDropped(const wxArrayString& filenames) {
  auto* list = dynamic_cast<SelectWindow*>(wxWindow::FindWindowById(ID_FILE_LIST));
  if (!list) return;
  wxString joined;
  int handled = 0;
  for (const wxString& dropped : filenames) {
    if (wxFileName::DirExists(dropped)) {
      handled += CollectFolderFiles(DomainProduct::GetWildcards(), dropped, joined);
      continue;
    }
    const wxString name = ListFormPath(dropped);
    const wxString ext = name.AfterLast('.').Lower();
    // A "|" would split the name in the path list.
    if (DomainProduct::IsSupported(ext) && !name.Contains("|"))
      joined += name + "|";
    else
      ShowDropNotice("Fail to open file  \n " + name);
    ++handled;
  }
  if (handled > 0)
    list->AddFiles(joined);
  else
    ShowDropNotice("No " + GetFileTypeName() + " Files Added !");
}
