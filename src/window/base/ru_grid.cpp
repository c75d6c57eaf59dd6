/*
 * A wxGrid with its own click rules and helpers for selections, repaints and cell workers. Create
 * binds a left-down handler on the cell window that clears the selection for a click below the
 * last row. The event table turns a Ctrl+click on a cell into toggling that row.
 * GetAllSelectedRows collects rows from the selected blocks. The Borrow methods check bounds
 * through HasCell before they ask the grid for the cell's renderer or editor.
 */
#include "window/base/ru_grid.h"

#include <set>

wxIMPLEMENT_CLASS(RuGrid, wxGrid);

wxBEGIN_EVENT_TABLE(RuGrid, wxGrid)
  EVT_GRID_CELL_LEFT_CLICK(RuGrid::OnCellLeftClick)
wxEND_EVENT_TABLE()

RuGrid::RuGrid(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
               const wxString& name) {
  Create(parent, id, pos, size, style, name);
}

bool RuGrid::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                    const wxString& name) {
  if (!wxGrid::Create(parent, id, pos, size, style, name)) return false;
  // The handler is bound on the inner cell window, where a click on empty space is no cell event;
  // a failed Create binds nothing.
  GetGridWindow()->Bind(wxEVT_LEFT_DOWN, &RuGrid::OnGridWindowLeftDown, this);
  return true;
}

void RuGrid::OnGridWindowLeftDown(wxMouseEvent& event) {
  // The click is in the cell window's scrolled coordinates.
  wxPoint at = CalcUnscrolledPosition(event.GetPosition());
  // With no clipping, a y below the last row gives wxNOT_FOUND. Skip lets the grid still handle
  // the click as usual.
  if (YToRow(at.y, false) == wxNOT_FOUND) ClearSelection();
  event.Skip();
}

void RuGrid::OnCellLeftClick(wxGridEvent& event) {
  if (!event.ControlDown()) {
    event.Skip();
    return;
  }
  const int row = event.GetRow();
  wxArrayInt selected = GetAllSelectedRows();
  // The event is not skipped here, so the grid's own click handling does not change the selection
  // as well; SelectRow with true adds the row to the rows already selected.
  if (selected.Index(row) != wxNOT_FOUND) {
    DeselectRow(row);
    Refresh(true);
  } else {
    SelectRow(row, true);
  }
}

wxArrayInt RuGrid::GetAllSelectedRows() const {
  // The grid keeps row selections as blocks too, so rows are taken from the
  // blocks alone, each once.
  wxArrayInt rows;
  std::set<int> seen;
  for (const wxGridBlockCoords& block : GetSelectedBlocks())
    for (int row = block.GetTopRow(); row <= block.GetBottomRow(); ++row)
      if (seen.insert(row).second) rows.Add(row);
  return rows;
}

void RuGrid::RefreshCell(int row, int col) {
  wxRect rect = CellToRect(row, col);
  if (rect.width <= 0 || rect.height <= 0) return;
  // CellToRect gives unscrolled grid coordinates, while the cell window is refreshed in scrolled
  // ones.
  rect.SetPosition(CalcScrolledPosition(rect.GetPosition()));
  GetGridWindow()->Refresh(true, &rect);
}

bool RuGrid::HasCell(int row, int col) const {
  return row >= 0 && col >= 0 && row < GetNumberRows() && col < GetNumberCols();
}

wxGridCellRenderer* RuGrid::BorrowCellRenderer(int row, int col) {
  if (!HasCell(row, col)) return nullptr;
  wxGridCellRenderer* renderer = GetCellRenderer(row, col);
  // GetCellRenderer adds a reference for the caller; that reference is dropped here while another
  // holder remains, so the caller must not DecRef the result.
  if (renderer && renderer->GetRefCount() > 1) renderer->DecRef();
  return renderer;
}

wxGridCellEditor* RuGrid::BorrowCellEditor(int row, int col) {
  if (!HasCell(row, col)) return nullptr;
  wxGridCellEditor* editor = GetCellEditor(row, col);
  if (editor && editor->GetRefCount() > 1) editor->DecRef();
  return editor;
}
