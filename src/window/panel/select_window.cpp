/*
 * Keeps the file list: a grid with one row per input file, plus paths, which holds each row's
 * source path at the same index. AddFiles splits the given paths and asks the file probe for each
 * row's texts. AddRow then refuses duplicates before the concrete list's InsertProbedRow hook
 * calls InsertRowCells. During a run, status events restyle the TuGridCellRenderer in each row's
 * last column, and the busy flag together with theThreadFinished tells other panels whether a run
 * lasts. The concrete list calls CreateGrid after Create, and until then most row methods find no
 * grid and do nothing.
 */
#include "window/panel/select_window.h"

#include <algorithm>

#include <wx/msgdlg.h>
#include <wx/weakref.h>

#include "core/domain_config.h"
#include "core/domain_product.h"
#include "core/file_util.h"
#include "core/product_identity.h"
#include "core/window_ids.h"
#include "core/app_events.h"
#include "jobs/conversion_thread.h"
#include "jobs/process_values.h"
#include "window/base/ru_grid.h"
#include "window/base/tu_grid_cell_renderer.h"
#include "window/panel/dnd_file.h"

wxIMPLEMENT_DYNAMIC_CLASS(SelectWindow, TuPieceWindow);

wxBEGIN_EVENT_TABLE(SelectWindow, TuPieceWindow)
  EVT_VO_GRID_CELL_RENDER(wxID_ANY, SelectWindow::OnRowStatus)
  EVT_COMMAND(wxID_ANY, EVT_ROW_STARTED, SelectWindow::OnRowStarted)
  EVT_MENU(ID_ADD_FILE, SelectWindow::OnAddFiles)
  EVT_MENU(ID_ADD_FOLDER, SelectWindow::OnAddFolder)
  EVT_MENU(ID_CLEAR_ALL, SelectWindow::OnClearAll)
  EVT_MENU(ID_DELETE, SelectWindow::OnDelete)
  EVT_MENU(ID_MOVE_UP, SelectWindow::OnMoveUp)
  EVT_MENU(ID_MOVE_DOWN, SelectWindow::OnMoveDown)
  EVT_MENU(ID_CONVERT_SELECTED, SelectWindow::OnConvertSelected)
  EVT_COMMAND(wxID_ANY, EVT_ADD_FILES, SelectWindow::OnFolderFiles)
  EVT_COMMAND(wxID_ANY, EVT_START_CONVERSION, SelectWindow::OnStart)
  EVT_COMMAND(wxID_ANY, EVT_SELECT_ALL, SelectWindow::OnSelectAll)
  EVT_COMMAND(wxID_ANY, EVT_SELECT_INVERT, SelectWindow::OnSelectInvert)
wxEND_EVENT_TABLE()

namespace {

const wxColour kProgressColour(252, 156, 0);
const wxColour kFailColour(240, 128, 128);
const int kRowHeight = 28;

}  // namespace

SelectWindow::SelectWindow() {}

SelectWindow::~SelectWindow() {}

bool SelectWindow::Create(wxBitmap* background, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                          const wxSize& size, long style) {
  SetBackground(background);
  if (!TuPieceWindow::Create(parent, background, id, pos, size, style, "panel")) return false;
  // The status column stays 0 until the concrete list sets its own, and the list is not busy after
  // Create.
  statusColumn = 0;
  busy = false;
  return true;
}

bool SelectWindow::CreateGrid(const wxSize& gridSize) {
  grid = new RuGrid(this, ID_FILE_GRID, wxPoint(0, 0), gridSize, wxWANTS_CHARS, "grid");
  // The list itself, not the grid, is the drop target, and wxWidgets frees the target with the
  // window.
  SetDropTarget(new DnDFile);
  SetupGrid();
  InstallStatusColumnSource();
  return true;
}

void SelectWindow::SetupGrid() {
  // The grid starts with no rows or columns; columns come from AddColumn and rows from
  // InsertRowCells.
  grid->CreateGrid(0, 0);
  grid->SetColLabelSize(20);
  grid->SetRowLabelSize(20);
  grid->SetScrollLineX(1);
  grid->SetLabelFont(grid->GetDefaultCellFont());
  grid->SetSelectionMode(wxGrid::wxGridSelectRows);
  grid->SetLabelBackgroundColour(wxColour(232, 232, 232));
  grid->EnableEditing(true);
  grid->SetCellHighlightPenWidth(0);
  // Read-only cells (most of a row) have a pen of their own.
  grid->SetCellHighlightROPenWidth(0);
  grid->SetGridLineColour(wxColour(232, 232, 232));
  grid->EnableDragGridSize(false);
  grid->DisableDragColSize();
  grid->DisableDragRowSize();
  // The key and right-click handlers go on the grid's inner window, the one that receives these
  // events over the cells.
  grid->GetGridWindow()->Bind(wxEVT_KEY_DOWN, &SelectWindow::OnKeyDown, this);
  grid->GetGridWindow()->Bind(wxEVT_RIGHT_UP, &SelectWindow::OnContextMenu, this);
  // Hidden until AddFiles adds a first row.
  grid->Hide();
}

void SelectWindow::InstallStatusColumnSource() {
  // The run reads the column on the GUI thread; a list gone by then gives 0.
  wxWeakRef<SelectWindow> list(this);
  SetStatusColumnSource([list] { return list ? list->GetStatusColumn() : 0; });
}

bool SelectWindow::IsRunLasting() {
  // While theThreadFinished is 0, a run counts as lasting whatever the list says. After that the
  // list's busy flag decides, and if no list is found, no run lasts.
  if (theThreadFinished == 0) return true;
  auto* list = dynamic_cast<SelectWindow*>(wxWindow::FindWindowById(ID_FILE_LIST));
  return list && list->IsBusy();
}

bool SelectWindow::HasRow(int row) const { return grid && row >= 0 && row < grid->GetNumberRows(); }

int SelectWindow::GetRowCount() { return grid ? grid->GetNumberRows() : 0; }

wxString SelectWindow::GetRowPath(int row) {
  // Both the grid's row count and paths are checked, because the two are kept separately.
  if (!HasRow(row) || static_cast<size_t>(row) >= paths.size()) return wxString();
  return paths[row];
}

int SelectWindow::GetSelectedRows(wxArrayInt& rows) {
  if (!grid) return 0;
  rows = grid->GetAllSelectedRows();
  rows.Sort(FileUtil::CompareInts);
  return static_cast<int>(rows.size());
}

wxString SelectWindow::GetCellValue(int row, int col) {
  if (!grid || !grid->GetTable() || !HasRow(row) || col < 0 || col >= grid->GetNumberCols()) return wxString();
  return grid->GetTable()->GetValue(row, col);
}

wxString SelectWindow::GetMergedName() { return wxString(); }

void SelectWindow::OnRowStarted(wxCommandEvent& event) {
  const int row = event.GetInt();
  if (!HasRow(row) || statusColumn < 0 || statusColumn >= grid->GetNumberCols()) return;
  // The status text is blanked, then the row goes through OnRowStatus with a built converting
  // event, so the same range checks apply.
  grid->SetCellValue(row, statusColumn, " ");
  VoGridCellRenderCommandEvent converting(row, statusColumn, VoGridCellRenderCommandEvent::STATE_CONVERTING, 0);
  OnRowStatus(converting);
}

void SelectWindow::OnRowStatus(VoGridCellRenderCommandEvent& event) {
  if (!HasRow(event.row) || event.column != statusColumn || event.column < 0 ||
      event.column >= grid->GetNumberCols())
    return;
  // Only cells whose renderer is a TuGridCellRenderer are restyled; any other cell is left as it
  // is.
  auto* renderer = dynamic_cast<TuGridCellRenderer*>(grid->BorrowCellRenderer(event.row, event.column));
  if (!renderer) return;
  switch (event.state) {
    case VoGridCellRenderCommandEvent::STATE_CONVERTING:
      renderer->SetColour(*wxWHITE);
      renderer->SetText("Converting...");
      break;
    case VoGridCellRenderCommandEvent::STATE_PROGRESS: {
      // A report of 130 shows as 100% and one of -5 as 0%.
      const int percent = std::clamp(event.GetInt(), 0, 100);
      renderer->SetColour(kProgressColour);
      renderer->percent = percent;
      renderer->SetText(wxString::Format("%d%%", percent));
      break;
    }
    case VoGridCellRenderCommandEvent::STATE_STOPPED:
      // Stop keeps the percent already reached, so the bar stays where the row stopped.
      renderer->SetColour(kProgressColour);
      renderer->SetText("Stop");
      break;
    case VoGridCellRenderCommandEvent::STATE_FAILED:
      // The whole cell, not the sliver of progress the row had reached.
      renderer->SetColour(kFailColour);
      renderer->percent = 100;
      renderer->SetText("Fail");
      break;
    default:
      break;
  }
  grid->RefreshCell(event.row, event.column);
}

wxString SelectWindow::AddColumn(const wxString& label, int width) {
  // The label is kept even without a grid, and its place in columnLabels makes the last label the
  // status column for InsertRowCells.
  columnLabels.push_back(label);
  if (grid) {
    grid->AppendCols(1);
    const int col = grid->GetNumberCols() - 1;
    grid->SetColLabelValue(col, label);
    grid->SetColSize(col, width);
    grid->SetColLabelAlignment(wxALIGN_LEFT, wxALIGN_CENTRE);
  }
  return label;
}

void SelectWindow::SetColumnLabel(int col, const wxString& label) {
  if (col < 0 || static_cast<size_t>(col) >= columnLabels.size()) return;
  columnLabels[col] = label;
  if (grid && col < grid->GetNumberCols()) grid->SetColLabelValue(col, label);
}

void SelectWindow::BeginBusy() { busy = true; }

void SelectWindow::EndBusy() {
  if (grid) grid->ForceRefresh();
  busy = false;
}

wxString SelectWindow::InfoAt(const wxArrayString& info, size_t index) {
  // An index past the end gives an empty string, such as index 3 of a two-entry answer.
  return index < info.size() ? info[index] : wxString();
}

wxString SelectWindow::OutputBaseName(const wxString& fileName) {
  // A name without "." (or only a leading one) keeps its whole text, never
  // an empty base that would write "folder/.epub".
  wxString base = fileName.Contains(".") ? fileName.BeforeLast('.') : fileName;
  return base.empty() ? fileName : base;
}

void SelectWindow::ShowNotice(const wxString& text) {
  wxMessageBox(text, GetMessageCaption(), wxOK | wxICON_INFORMATION, this);
}

int SelectWindow::AskConfirmation(const wxString& text) {
  return wxMessageBox(text, GetMessageCaption(), wxOK | wxCANCEL | wxICON_INFORMATION, this);
}

// AddFiles formats this with a size of 0 and appends the path after it.
wxString SelectWindow::GetSizeText() const { return " It's not a valid file,file size is %dKB. \n "; }

void SelectWindow::AddFiles(const wxString& text) {
  if (!grid) return;
  // An escape character of '\0' means no escaping. The trailing "|" gives an empty last piece, so
  // "a.pdf|b.pdf|" yields "a.pdf", "b.pdf" and "", and the empty one is skipped.
  wxArrayString list = wxSplit(text, '|', '\0');
  for (const wxString& path : list) {
    if (path.empty()) continue;
    // The last directory is saved before the size check, so even a refused file changes it, and a
    // path without "/" clears it.
    if (theDomainConfig) theDomainConfig->SetLastConvertDir(path.Contains("/") ? path.BeforeLast('/') : wxString());
    if (FileUtil::GetFileLength(path) == 0) {
      ShowNotice(wxString::Format(GetSizeText(), 0) + path);
      continue;
    }
    // With no probe set the answer is empty, and the file is skipped as if the probe had refused
    // it.
    wxArrayString info = fileProbe ? fileProbe(path) : wxArrayString();
    if (info.empty()) continue;
    grid->Show();
    AddRow(info);
    // The list repaints after each file, so a long batch shows its rows as they are added.
    Refresh(true);
    Update();
  }
}

void SelectWindow::AddRow(const wxArrayString& info) {
  if (!grid || info.empty()) return;
  const wxString& path = info[0];
  for (int row = 0; row < GetRowCount(); ++row) {
    if (GetRowPath(row) == path) {
      ShowNotice(" This file already exists  \n " + path);
      return;
    }
  }
  wxString outputType;
  // A PDF-to-EPUB row takes the global mode when theConversionModeForAll is 0 and a mode is set.
  // Otherwise it takes the first offered choice, or "" when no choice is offered.
  if (theProductHooks.kind == KIND_PDF_TO_EPUB && theConversionModeForAll == 0 && !theConversionMode.empty())
    outputType = theConversionMode;
  else if (!choices.empty())
    outputType = choices[0];
  InsertProbedRow(GetRowCount(), info, outputType);
}

void SelectWindow::InsertProbedRow(int, const wxArrayString&, const wxString&) {}

void SelectWindow::InsertRowCells(int row, const wxString& path, const std::vector<Cell>& cells) {
  // row may equal the row count, which appends the row.
  if (!grid || row < 0 || row > grid->GetNumberRows()) return;
  grid->InsertRows(row, 1);
  const int columns = grid->GetNumberCols();
  const int lastColumn = static_cast<int>(columnLabels.size()) - 1;
  // The status cell gets its own renderer, the one OnRowStatus and SwapRows later restyle.
  if (lastColumn >= 0 && lastColumn < columns) grid->SetCellRenderer(row, lastColumn, new TuGridCellRenderer);
  // At the row's number: entries left beyond the rows stay behind it.
  paths.Insert(path, std::min(static_cast<size_t>(row), paths.size()));
  // Cells stop before the status column and at the grid's width. With four labels, four columns
  // and five cells, cells 0 to 2 are written, the rest are dropped, and column 3 gets "Not
  // Converted".
  for (size_t i = 0; i < cells.size() && static_cast<int>(i) < std::min(lastColumn, columns); ++i) {
    const int col = static_cast<int>(i);
    grid->SetCellAlignment(row, col, wxALIGN_LEFT, wxALIGN_CENTRE);
    grid->SetCellValue(row, col, cells[i].text);
    switch (cells[i].kind) {
      case CELL_INFO:
        grid->SetReadOnly(row, col);
        break;
      case CELL_TYPE:
        grid->SetCellEditor(row, col, new TuGridCellChoiceEditor(choices, false));
        break;
      case CELL_NAME:
        break;
      case CELL_RANGE: {
        wxArrayString ranges;
        ranges.Add("All Pages");
        ranges.Add("1,2,4-5");
        grid->SetCellEditor(row, col, new TuGridCellChoiceEditor(ranges, true));
        grid->SetCellOverflow(row, col, false);
        break;
      }
    }
  }
  grid->SetRowSize(row, kRowHeight);
  if (lastColumn >= 0 && lastColumn < columns) {
    grid->SetCellAlignment(row, lastColumn, wxALIGN_LEFT, wxALIGN_CENTRE);
    grid->SetCellValue(row, lastColumn, "Not Converted");
    grid->SetReadOnly(row, lastColumn);
  }
}

void SelectWindow::DeleteRow(int row) {
  if (!HasRow(row)) return;
  const int count = grid->GetNumberRows();
  // The neighbour is selected before the deletion. With three rows, deleting row 1 selects row 2,
  // which then becomes row 1. Deleting the last row selects the one above it, and deleting a
  // single row leaves nothing selected.
  if (count > 1) grid->SelectRow(row == count - 1 ? row - 1 : row + 1);
  // paths shrinks with the grid, so later rows keep their own paths.
  if (static_cast<size_t>(row) < paths.size()) paths.RemoveAt(row);
  grid->DeleteRows(row, 1);
  HideGridWhenEmpty();
}

void SelectWindow::DeleteAllRows() {
  if (!grid) return;
  if (grid->GetNumberRows() > 0) grid->DeleteRows(0, grid->GetNumberRows());
  paths.Clear();
  NotifyRowsRemoved();
  grid->Hide();
}

void SelectWindow::HideGridWhenEmpty() {
  if (grid && grid->GetNumberRows() == 0) grid->Hide();
}

void SelectWindow::SwapRows(int a, int b) {
  if (!HasRow(a) || !HasRow(b)) return;
  if (static_cast<size_t>(std::max(a, b)) < paths.size()) {
    wxString path = paths[a];
    paths[a] = paths[b];
    paths[b] = path;
  }
  // Renderers stay with their cells, so their progress, text and colour are exchanged instead. A
  // missing or shared renderer leaves the status drawing unswapped.
  auto* first = dynamic_cast<TuGridCellRenderer*>(grid->BorrowCellRenderer(a, statusColumn));
  auto* second = dynamic_cast<TuGridCellRenderer*>(grid->BorrowCellRenderer(b, statusColumn));
  if (first && second && first != second) {
    std::swap(first->percent, second->percent);
    wxString text = first->GetText();
    wxColour colour = first->GetColour();
    first->SetText(second->GetText());
    first->SetColour(second->GetColour());
    second->SetText(text);
    second->SetColour(colour);
  }
  const int columns = grid->GetNumberCols();
  // Both rows are read in full before any write, so the copy into row b still sees row a's
  // original texts.
  wxArrayString textsA, textsB;
  for (int col = 0; col < columns; ++col) {
    textsA.Add(grid->GetCellValue(a, col));
    textsB.Add(grid->GetCellValue(b, col));
  }
  for (int col = 0; col < columns; ++col) {
    grid->SetCellValue(a, col, textsB[col]);
    grid->SetCellValue(b, col, textsA[col]);
  }
  grid->SelectRow(a);
}
