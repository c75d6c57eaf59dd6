// Status cells of the file lists: the cell's own text, then a progress bar
// and a status text over it. TuRegularCellRenderer paints a finished cell.
#ifndef WINDOW_BASE_TU_GRID_CELL_RENDERER_H
#define WINDOW_BASE_TU_GRID_CELL_RENDERER_H

#include <wx/colour.h>
#include <wx/grid.h>
#include <wx/generic/grideditors.h>
#include <wx/string.h>

class TuGridCellRenderer : public wxGridCellStringRenderer {
 public:
  TuGridCellRenderer() {}

  void SetColour(const wxColour& colour) { barColour = colour; }
  void SetText(const wxString& value) { text = value; }
  const wxColour& GetColour() const { return barColour; }
  const wxString& GetText() const { return text; }

  void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
            bool isSelected) override;
  wxGridCellRenderer* Clone() const override;

  // Width of the bar in percent of the cell width; 0 draws none. Not clamped.
  int percent = 0;

 private:
  wxString text;
  wxColour barColour;
};

class TuRegularCellRenderer : public wxGridCellStringRenderer {
 public:
  void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
            bool isSelected) override;
  wxGridCellRenderer* Clone() const override { return new TuRegularCellRenderer; }
};

// The drop-down of a choice cell covers its cell exactly, so its list opens
// under the cell from its left edge, as wide as the column where the choices
// fit (the toolkit's own editor takes its best size centred on the cell:
// wider than a narrow column, left of it, and ending above its bottom).
class TuGridCellChoiceEditor : public wxGridCellChoiceEditor {
 public:
  using wxGridCellChoiceEditor::wxGridCellChoiceEditor;
  void SetSize(const wxRect& rect) override;
  wxGridCellEditor* Clone() const override { return new TuGridCellChoiceEditor(*this); }
};

#endif
