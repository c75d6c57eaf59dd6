#include "window/panel/select_window_pdf.h"

#include <wx/msgdlg.h>

#include "core/domain_product.h"
#include "core/product_identity.h"
#include "core/window_ids.h"
#include "core/app_events.h"
#include "window/base/ru_grid.h"
#include "window/panel/tu_page_range_window.h"

wxIMPLEMENT_DYNAMIC_CLASS(SelectWindowPDF, SelectWindow);

wxBEGIN_EVENT_TABLE(SelectWindowPDF, SelectWindow)
  EVT_COMMAND(ID_FILE_LIST, EVT_PAGE_RANGE_CHANGED, SelectWindowPDF::OnPageRangeChanged)
  EVT_GRID_CMD_CELL_CHANGED(ID_FILE_GRID, SelectWindowPDF::OnCellChanged)
wxEND_EVENT_TABLE()

namespace {

// Queued to a panel that exists, or handled by it now; nothing is sent to
// a missing one.
void SendToPanel(int id, const wxEventType& type, int value = 0, const wxString& text = wxString(),
                 bool now = false) {
  wxWindow* panel = wxWindow::FindWindowById(id);
  if (!panel) return;
  auto* event = new wxCommandEvent(type, id);
  event->SetInt(value);
  event->SetString(text);
  if (!now) {
    QueueToWindow(id, event);
    return;
  }
  panel->GetEventHandler()->ProcessEvent(*event);
  delete event;
}

void ShowPageRange(const wxString& range, bool now = false) {
  if (range == "All Pages")
    SendToPanel(ID_PAGE_RANGE_WINDOW, EVT_SHOW_PAGE_RANGE, 1, wxString(), now);
  else
    SendToPanel(ID_PAGE_RANGE_WINDOW, EVT_SHOW_PAGE_RANGE, 2, range, now);
}

}  // namespace

SelectWindowPDF::SelectWindowPDF(wxBitmap* background, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                 const wxSize& size, long style) {
  Create(background, parent, id, pos, size, style);
}

bool SelectWindowPDF::Create(wxBitmap* background, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                             const wxSize& size, long style) {
  return SelectWindow::Create(background, parent, id, pos, size, style) &&
         CreateGrid(background && background->IsOk() ? background->GetSize() : size);
}

void SelectWindowPDF::SetupGrid() {
  SelectWindow::SetupGrid();
  ConnectSelectCell(true);
}

void SelectWindowPDF::ConnectSelectCell(bool on) {
  if (on == selectCellConnected) return;
  if (on) {
    Bind(wxEVT_GRID_SELECT_CELL, &SelectWindowPDF::OnSelectCell, this);
    Bind(wxEVT_GRID_RANGE_SELECTED, &SelectWindowPDF::OnRangeSelected, this);
  } else {
    Unbind(wxEVT_GRID_SELECT_CELL, &SelectWindowPDF::OnSelectCell, this);
    Unbind(wxEVT_GRID_RANGE_SELECTED, &SelectWindowPDF::OnRangeSelected, this);
  }
  selectCellConnected = on;
}

void SelectWindowPDF::BeginBusy() {
  SelectWindow::BeginBusy();
  ConnectSelectCell(false);
}

void SelectWindowPDF::EndBusy() {
  SelectWindow::EndBusy();
  ConnectSelectCell(true);
  // The rows may have been selected otherwise while the run lasted.
  ShowSelectedRange();
}

void SelectWindowPDF::AddFiles(const wxString& paths) {
  SendToPanel(ID_PREVIEW_WINDOW, EVT_ENABLE_PREVIEW);
  SelectWindow::AddFiles(paths);
}

void SelectWindowPDF::InsertProbedRow(int row, const wxArrayString& info, const wxString& outputType) {
  InsertRow(row, InfoAt(info, 0), InfoAt(info, 1), InfoAt(info, 2), InfoAt(info, 3), outputType, "All Pages");
}

void SelectWindowPDF::InsertRow(int row, const wxString& path, const wxString& name, const wxString& size,
                                const wxString& pages, const wxString& outputType, const wxString& pageRange) {
  InsertRowCells(row, path,
                 {{CELL_INFO, name}, {CELL_INFO, size}, {CELL_INFO, pages}, {CELL_TYPE, outputType},
                  {CELL_RANGE, pageRange}});
}

void SelectWindowPDF::NotifyRowsRemoved() {
  SendToPanel(ID_PREVIEW_WINDOW, EVT_RESET_PREVIEW);
  // Text typed for a row that may be gone, or moved, is no row's.
  if (auto* range = dynamic_cast<TuPageRangeWindow*>(FindWindowById(ID_PAGE_RANGE_WINDOW))) range->ForgetTypedRange();
  ShowSelectedRange();
}

void SelectWindowPDF::ShowSelectedRange() {
  if (busy) return;
  wxArrayInt selected;
  const bool any = GetSelectedRows(selected) > 0 && HasRow(selected[0]);
  // At once: a choice the user makes next is not undone by it.
  ShowPageRange(any ? GetCellValue(selected[0], PDF_COL_PAGE_RANGE) : wxString("All Pages"), true);
}

bool SelectWindowPDF::CheckPageRange(int row, const wxString& range) {
  // The number at the start of the page-count text; 0 when there is none.
  const wxString pages = GetCellValue(row, PDF_COL_TOTAL_PAGES);
  long count = 0;
  for (wxUniChar c : pages) {
    if (c < '0' || c > '9') break;
    count = count * 10 + (c - '0');
    if (count > 1000000000L) break;
  }
  return IsValidPageRange(range, static_cast<int>(count));
}

void SelectWindowPDF::ValidatePageRangeCell(int row, int col) {
  if (!HasRow(row) || col < 0 || col >= grid->GetNumberCols()) return;
  wxString text = grid->GetCellValue(row, col);
  if (text == "All Pages") {
    ShowPageRange(text);
    return;
  }
  const wxString range = NormalizePageRange(text);
  if (!range.empty() && CheckPageRange(row, range)) {
    grid->SetCellValue(row, col, range);
    ShowPageRange(range);
    return;
  }
  // The cell is mended at once (a run may read it); the box waits until the
  // grid's edit has ended.
  grid->SetCellValue(row, col, "All Pages");
  // The panel no longer shows what the row held.
  wxArrayInt selected;
  if (GetSelectedRows(selected) > 0 && selected[0] == row) ShowSelectedRange();
  CallAfter([] {
    wxMessageBox("Invalid format or out of range!", GetMessageCaption(), wxOK | wxICON_INFORMATION, nullptr);
  });
}

void SelectWindowPDF::OnCellChanged(wxGridEvent& event) {
  if (event.GetCol() == PDF_COL_PAGE_RANGE) ValidatePageRangeCell(event.GetRow(), PDF_COL_PAGE_RANGE);
}

void SelectWindowPDF::OnSelectCell(wxGridEvent& event) {
  event.Skip();
  wxArrayInt selected;
  if (GetSelectedRows(selected) == 0 || GetRowCount() == 0) return;
  const int row = event.GetRow();
  if (!HasRow(row)) return;
  // The range follows once the selection has changed (OnRangeSelected).
  SendToPanel(ID_PREVIEW_WINDOW, EVT_PREVIEW_FILE);
}

// Every change of the selection, by the user or by a command, ends here.
void SelectWindowPDF::OnRangeSelected(wxGridRangeSelectEvent& event) {
  event.Skip();
  ShowSelectedRange();
}

bool SelectWindowPDF::ConfirmRun(int) {
  auto* range = dynamic_cast<TuPageRangeWindow*>(FindWindowById(ID_PAGE_RANGE_WINDOW));
  return !range || range->CommitTypedRange();
}

void SelectWindowPDF::OnPageRangeChanged(wxCommandEvent& event) {
  const int row = event.GetInt();
  if (HasRow(row) && PDF_COL_PAGE_RANGE < grid->GetNumberCols())
    grid->SetCellValue(row, PDF_COL_PAGE_RANGE, event.GetString());
}
