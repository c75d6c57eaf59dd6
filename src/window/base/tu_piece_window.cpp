/*
 * The panel holds its background by pointer and deletes it on replacement and on destruction. It
 * draws the bitmap at the origin with its mask, both on paint and when handed an erase event.
 */
#include "window/base/tu_piece_window.h"

#include <wx/dcclient.h>

wxIMPLEMENT_DYNAMIC_CLASS(TuPieceWindow, wxPanel);

wxBEGIN_EVENT_TABLE(TuPieceWindow, wxPanel)
  EVT_PAINT(TuPieceWindow::OnPaint)
wxEND_EVENT_TABLE()

TuPieceWindow::TuPieceWindow(wxWindow* parent, wxBitmap* background, wxWindowID id, const wxPoint& pos,
                             const wxSize& size, long style, const wxString& name) {
  Create(parent, background, id, pos, size, style, name);
}

TuPieceWindow::~TuPieceWindow() { delete background; }

bool TuPieceWindow::Create(wxWindow* parent, wxBitmap* bitmap, wxWindowID id, const wxPoint& pos,
                           const wxSize& size, long style, const wxString& name) {
  if (!wxPanel::Create(parent, id, pos, size, style, name)) return false;
  SetBackground(bitmap);
  return true;
}

void TuPieceWindow::SetBackground(wxBitmap* bitmap) {
  // Without this check, setting the held bitmap again would delete it and keep the dangling
  // pointer.
  if (bitmap != background) delete background;
  background = bitmap;
}

// This is not in the event table, so a caller must hand it an erase event; a null DC draws
// nothing.
void TuPieceWindow::DrawBackground(wxEraseEvent& event) {
  wxDC* dc = event.GetDC();
  if (dc && background && background->IsOk()) dc->DrawBitmap(*background, 0, 0, true);
}

void TuPieceWindow::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  if (background && background->IsOk()) dc.DrawBitmap(*background, 0, 0, true);
}
