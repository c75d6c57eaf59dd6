/*
 * Runs the file list's commands for SelectWindow: adding picked files or a scanned folder,
 * clearing, deleting, moving, selecting and inverting rows, the context menu and keys, and the
 * start of a conversion run. Clear, delete, move, the context menu and the Delete key do nothing
 * while the list is busy or has no grid, because a run refers to rows by their position. A delete
 * keeps the grid rows and the paths array in step, then calls NotifyRowsRemoved and
 * HideGridWhenEmpty so subclasses can update their panels. A run goes from OnStart or
 * OnConvertSelected through QueueAndStart to StartConversion. StartConversion checks again, asks
 * the subclass's ConfirmRun, marks the list busy, sets theConversionState to running, refreshes
 * the start panel and hands queuedRows to a new TaskThread.
 */
#include <memory>
// The file list's commands and the start of a run (SelectWindow).
#include <wx/dirdlg.h>
#include <wx/menu.h>

#include "core/dialog_seam.h"
#include "core/domain_config.h"
#include "core/domain_product.h"
#include "core/window_ids.h"
#include "jobs/add_files.h"
#include "jobs/conversion_loops.h"
#include "jobs/conversion_thread.h"
#include "jobs/process_values.h"
#include "jobs/task_thread.h"
#include "window/base/menu_seam.h"
#include "window/base/ru_grid.h"
#include "window/panel/select_window.h"
#include "window/panel/start_window.h"

namespace {

// Gives an empty string when no domain config object exists yet.
wxString LastConvertDir() { return theDomainConfig ? theDomainConfig->GetLastConvertDir() : wxString(); }

}  // namespace

void SelectWindow::OnAddFiles(wxCommandEvent&) {
  wxString chosen = ChooseInputFiles(LastConvertDir());
  // An empty choice (nothing picked) reaches AddFiles only for lists whose AddsEmptyChoice returns
  // true, such as the PDF list.
  if (!chosen.empty() || AddsEmptyChoice()) AddFiles(chosen);
}

void SelectWindow::OnAddFolder(wxCommandEvent&) { ChooseFolderAndScan(this); }

void SelectWindow::OnFolderFiles(wxCommandEvent& event) {
  // The scan was made for the kind current when it started; what no longer
  // belongs to the current kind stays out.
  wxString accepted;
  // The scan sends its paths as one '|'-joined string; '\0' as the escape character means none, so
  // backslashes in paths stay as they are. Empty pieces, such as the one after the trailing '|',
  // are skipped. The extension is lowercased before the check, e.g. "x/A.PDF" is checked as "pdf";
  // a path with no dot is checked whole.
  for (const wxString& path : wxSplit(event.GetString(), '|', '\0'))
    if (!path.empty() && DomainProduct::IsSupported(path.AfterLast('.').Lower())) accepted += path + "|";
  // Kept in the same '|'-terminated form AddFiles takes, e.g. "x/A.PDF|".
  AddFiles(accepted);
}

void SelectWindow::OnClearAll(wxCommandEvent&) {
  if (busy || !grid) return;
  if (GetRowCount() == 0) {
    ShowNotice("Clear failed! No file!");
    return;
  }
  // Declining the question leaves every row in place.
  if (AskConfirmation("Are you sure you want to clear all the items from the list?") != wxOK) return;
  DeleteAllRows();
}

// Returns how many rows went, or 0 when the list is empty, nothing is selected or the question is
// declined. It does not check busy itself; its callers do.
int SelectWindow::DeleteSelectedRows() {
  if (GetRowCount() == 0) {
    ShowNotice("Delete failed! No file!");
    return 0;
  }
  wxArrayInt selected;
  if (GetSelectedRows(selected) == 0) {
    ShowNotice("Delete failed! No selected file!");
    return 0;
  }
  if (AskConfirmation("Are you sure you want to remove the selected items from the list?") != wxOK) return 0;
  // From the bottom up, so the rows still to remove keep their numbers.
  grid->BeginBatch();
  // With rows 1 and 3 selected, row 3 goes first; deleting row 1 first would move the old row 3 to
  // 2, and the wrong row would be removed.
  for (size_t i = selected.size(); i-- > 0;) {
    const int row = selected[i];
    grid->DeleteRows(row, 1);
    // A row is removed from paths only when paths reaches that index.
    if (static_cast<size_t>(row) < paths.size()) paths.RemoveAt(row);
  }
  grid->EndBatch();
  // Subclasses update their panels only after the whole batch, not once per row.
  NotifyRowsRemoved();
  HideGridWhenEmpty();
  return static_cast<int>(selected.size());
}

void SelectWindow::OnDelete(wxCommandEvent&) {
  if (busy || !grid) return;
  DeleteSelectedRows();
}

// Moves only when exactly one row is selected; at an edge nothing happens and no notice is shown.
// With 3 rows and row 2 selected, moving down fails the test 2 < 2 and nothing swaps.
void SelectWindow::MoveSelectedRow(bool up) {
  if (busy || !grid) return;
  if (GetRowCount() == 0) {
    ShowNotice("Move failed! No file!");
    return;
  }
  wxArrayInt selected;
  const int count = GetSelectedRows(selected);
  if (count == 0) {
    ShowNotice("Move failed! No selected file!");
    return;
  }
  if (count > 1) {
    ShowNotice(up ? "Move up failed! Please select one file!" : "Move down failed! Please select one file!");
    return;
  }
  const int row = selected[0];
  if (up && row > 0) SwapRows(row - 1, row);
  // SwapRows takes the neighbour first in both directions.
  if (!up && row < GetRowCount() - 1) SwapRows(row + 1, row);
}

void SelectWindow::OnMoveUp(wxCommandEvent&) { MoveSelectedRow(true); }

void SelectWindow::OnMoveDown(wxCommandEvent&) { MoveSelectedRow(false); }

void SelectWindow::OnSelectAll(wxCommandEvent&) {
  if (grid) grid->SelectAll();
}

void SelectWindow::OnSelectInvert(wxCommandEvent&) {
  if (!grid) return;
  wxArrayInt selected;
  // With nothing selected, inverting selects every row.
  if (GetSelectedRows(selected) == 0) {
    grid->SelectAll();
  } else {
    // Each row flips: with 4 rows and row 1 selected, rows 0, 2 and 3 end up selected and row 1
    // does not.
    for (int row = 0; row < GetRowCount(); ++row) {
      if (selected.Index(row) != wxNOT_FOUND)
        grid->DeselectRow(row);
      else
        grid->SelectRow(row, true);
    }
  }
  Refresh();
}

// The caller owns the returned menu; OnContextMenu frees it through a unique_ptr.
wxMenu* SelectWindow::MakeContextMenu() {
  auto* menu = new wxMenu;
  menu->Append(ID_ADD_FILE, "Add File");
  menu->Append(ID_ADD_FOLDER, "Add Folder");
  menu->Append(ID_DELETE, "Delete");
  menu->Append(ID_CLEAR_ALL, "Clear All");
  menu->AppendSeparator();
  menu->Append(ID_MOVE_UP, "Move Up");
  menu->Append(ID_MOVE_DOWN, "Move Down");
  menu->AppendSeparator();
  menu->Append(ID_CONVERT_SELECTED, "Convert Selected");
  return menu;
}

void SelectWindow::OnContextMenu(wxMouseEvent& event) {
  if (busy || !grid) return;
  std::unique_ptr<wxMenu> menu(MakeContextMenu());
  // The mouse position is in the grid window's coordinates; it goes to screen coordinates and then
  // to this panel's, because the menu is shown on the panel.
  ShowPopupMenu(*this, *menu, ScreenToClient(grid->GetGridWindow()->ClientToScreen(event.GetPosition())));
}

void SelectWindow::OnKeyDown(wxKeyEvent& event) {
  // Ctrl+A selects every row, even while busy, since selection moves no row.
  if (event.ControlDown() && event.GetKeyCode() == 65) {
    if (grid) grid->SelectAll();
    return;
  }
  if (event.GetKeyCode() == WXK_DELETE) {
    // A run names its rows by position: none may go while it lasts.
    if (busy || !grid) return;
    // When nothing was deleted (empty list, no selection or the question declined), the subclass's
    // refresh still runs; a successful delete has already called it.
    if (DeleteSelectedRows() == 0) NotifyRowsRemoved();
    return;
  }
  // Arrows, Tab, Enter and F2 keep working in the grid.
  event.Skip();
}

void SelectWindow::OnStart(wxCommandEvent&) {
  // theThreadFinished == 0 means a worker exists; a true result from CheckOutputDir also keeps the
  // run from starting.
  if (busy || theThreadFinished == 0 || CheckOutputDir()) return;
  wxArrayInt rows;
  // Every row, in order from 0 to the last.
  for (int row = 0; row < GetRowCount(); ++row) rows.Add(row);
  QueueAndStart(rows);
}

void SelectWindow::OnConvertSelected(wxCommandEvent&) {
  if (busy || theThreadFinished == 0 || CheckOutputDir()) return;
  wxArrayInt rows;
  // With nothing selected the list stays empty, and StartConversion then stops at its count check.
  GetSelectedRows(rows);
  QueueAndStart(rows);
}

void SelectWindow::QueueAndStart(const wxArrayInt& rows) {
  // Kept as a member because the TaskThread receives its address and reads the row numbers after
  // this returns.
  queuedRows = rows;
  AskConversionMode(static_cast<int>(queuedRows.size()), queuedRows, GetOutputTypeColumn());
  StartConversion(static_cast<int>(queuedRows.size()));
}

void SelectWindow::StartConversion(int count) {
  // An empty queue starts nothing and sets no state.
  if (count <= 0) return;
  // Until the run's first event the frame has not made the list busy; the
  // list does so itself, and no second run starts while a worker exists
  // or once the program is closing.
  if (busy || theThreadFinished == 0 || theAbortRequested) return;
  // The subclass may refuse here, e.g. when its merged-name or page-range step is cancelled;
  // nothing has changed yet.
  if (!ConfirmRun(count)) return;
  BeginBusy();
  InstallStatusColumnSource();
  NotifyConversionStarted();
  // Must come before UpdateButtons, which reads this state to show Stop in place of Start.
  theConversionState = CONVERSION_RUNNING;
  // When no start panel exists, only its buttons are left unchanged.
  if (auto* start = dynamic_cast<StartWindow*>(FindWindowById(ID_START_WINDOW))) start->UpdateButtons();
  StartTaskThread(new TaskThread(&queuedRows, ConversionThreadEntry, ConversionThreadInit, ConversionThreadExit));
}
