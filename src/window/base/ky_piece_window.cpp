/*
 * A panel whose size comes from its owned background at Create, painted with that background
 * through its mask. DoSetShape cuts the window to a region made from a bitmap.
 */
#include "window/base/ky_piece_window.h"

#include <wx/dcclient.h>

#include "window/base/control_shape.h"
#include "window/base/toolkit_check.h"

wxBEGIN_EVENT_TABLE(KYPieceWindow, wxPanel)
  EVT_PAINT(KYPieceWindow::OnPaint)
wxEND_EVENT_TABLE()

KYPieceWindow::~KYPieceWindow() { delete background; }

// The background must already be set by the constructor; a missing or bad one gives a 0x0 panel.
bool KYPieceWindow::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, long style) {
  TOOLKIT_CHECK(background != NULL, "kyPieceWindow::Create");
  if (background) TOOLKIT_CHECK(background->IsOk(), "kyPieceWindow::Create");
  wxSize size(0, 0);
  if (background && background->IsOk()) size = background->GetSize();
  return wxPanel::Create(parent, id, pos, size, style, "panel");
}

// The region comes from the bitmap passed in, not the background, so the shape and the picture may
// differ.
void KYPieceWindow::DoSetShape(const wxBitmap& bitmap) { SetControlRegion(this, MakeMaskRegion(bitmap)); }

void KYPieceWindow::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  if (background && background->IsOk()) dc.DrawBitmap(*background, 0, 0, true);
}
