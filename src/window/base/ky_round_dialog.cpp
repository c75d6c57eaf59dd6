/*
 * Gives the shaped round dialog a rounded-rectangle outline derived from the background's size.
 */
#include "window/base/ky_round_dialog.h"

#include "window/base/round_rect_region.h"

wxIMPLEMENT_DYNAMIC_CLASS(KyRoundDialog, wxDialog);

wxRegion KyRoundDialog::Outline(const wxBitmap& background, int radius, int border) {
  const wxSize size = background.GetSize();
  // For a 200x100 background with border 2, the outline spans (2, 2) to (198, 98).
  return MakeRoundRectRegion(border, border, size.x - border, size.y - border, radius, radius);
}
