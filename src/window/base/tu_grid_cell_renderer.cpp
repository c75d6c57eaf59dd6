/*
 * Both renderers let the standard string renderer draw the cell first and then paint over it:
 * either a partial bar with a label, or a full orange box labelled 100%.
 */
#include "window/base/tu_grid_cell_renderer.h"

#include <wx/dc.h>
#include <wx/settings.h>

void TuGridCellRenderer::Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
                              bool isSelected) {
  wxGridCellStringRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);
  dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
  dc.SetPen(*wxBLACK_PEN);
  // A bar colour never set leaves the bar unfilled.
  dc.SetBrush(barColour.IsOk() ? wxBrush(barColour) : *wxTRANSPARENT_BRUSH);
  // Multiplied before dividing: percent 40 in a 150-pixel cell gives 40 * 150 / 100 = 60 pixels.
  if (percent != 0) dc.DrawRectangle(rect.x, rect.y, percent * rect.width / 100, rect.height);
  dc.SetTextForeground(*wxBLACK);
  dc.DrawLabel(text, wxNullBitmap, rect, wxALIGN_LEFT | wxALIGN_TOP, -1);
}

// The copy keeps percent, text and colour, so it draws the same bar.
wxGridCellRenderer* TuGridCellRenderer::Clone() const {
  auto* copy = new TuGridCellRenderer;
  copy->percent = percent;
  copy->text = text;
  copy->barColour = barColour;
  return copy;
}

void TuRegularCellRenderer::Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
                                 bool isSelected) {
  wxGridCellStringRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);
  dc.SetPen(*wxBLACK_PEN);
  dc.SetBrush(wxBrush(wxColour(252, 156, 0)));
  dc.DrawRectangle(rect);
  dc.SetTextForeground(*wxWHITE);
  dc.DrawLabel("100%", wxNullBitmap, rect, wxALIGN_LEFT | wxALIGN_TOP, -1);
}

void TuGridCellChoiceEditor::SetSize(const wxRect& rect) {
  // The rect is applied as given, and wxSIZE_ALLOW_MINUS_ONE keeps a -1 from meaning a default
  // size.
  if (m_control) m_control->SetSize(rect, wxSIZE_ALLOW_MINUS_ONE);
}
