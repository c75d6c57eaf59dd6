#include "window/base/ky_round_dialog.h"

#include "window/base/round_rect_region.h"

wxIMPLEMENT_DYNAMIC_CLASS(KyRoundDialog, wxDialog);

KyRoundDialog::KyRoundDialog(wxBitmap* background, wxBitmap* close_normal, wxBitmap* close_current,
                             wxBitmap* close_pressed, wxWindow* parent, wxWindowID id, const wxString& title,
                             const wxPoint& pos, wxIntPtr reserved1, wxIntPtr reserved2, int drag_height, int radius,
                             int border, const wxPoint& title_pos, const wxPoint& close_pos)
    : RoundDialog("KyRoundDialog", background, close_normal, close_current, close_pressed, drag_height, radius,
                  border, title_pos, close_pos) {
  this->reserved1 = reserved1;
  this->reserved2 = reserved2;
  Create(parent, id, title, pos);
}

void KyRoundDialog::DoSetShape() {
  const wxSize size = background->GetSize();
  SetShape(MakeRoundRectRegion(border, border, size.x - border, size.y - border, radius, radius));
}
