// The file lists' grid: Ctrl+click toggles rows, a click below the last row
// clears the selection, and cells' workers can be borrowed without taking a
// reference.
#ifndef WINDOW_BASE_RU_GRID_H
#define WINDOW_BASE_RU_GRID_H

#include <wx/grid.h>

class RuGrid : public wxGrid {
 public:
  RuGrid() {}
  RuGrid(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
         const wxSize& size = wxDefaultSize, long style = wxWANTS_CHARS, const wxString& name = wxGridNameStr);

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxWANTS_CHARS, const wxString& name = wxGridNameStr);

  void OnGridWindowLeftDown(wxMouseEvent& event);
  void OnCellLeftClick(wxGridEvent& event);

  // Every selected row once, in the order of the grid's selected blocks,
  // each block from its top row to its bottom row; not sorted.
  wxArrayInt GetAllSelectedRows() const;
  // Repaints one cell; a hidden cell (no width or height) is left alone.
  void RefreshCell(int row, int col);
  // The grid's own renderer or editor of the cell, not referenced for the
  // caller; null for a cell outside the grid.
  wxGridCellRenderer* BorrowCellRenderer(int row, int col);
  wxGridCellEditor* BorrowCellEditor(int row, int col);

 private:
  bool HasCell(int row, int col) const;

  wxDECLARE_CLASS(RuGrid);
  wxDECLARE_EVENT_TABLE();
};

#endif
