/*
 * Draws a caption as its background bitmap with the label on top, in its own font and the
 * foreground colour, and drags window_to_move when one is given. Create stores the text and font
 * but keeps the size it is given. Only SetText fits the control to the text.
 */
#include "window/base/my_static_text.h"

#include <wx/dcclient.h>

#include "window/base/text_extent.h"
#include "window/base/vo_window_move.h"

wxIMPLEMENT_DYNAMIC_CLASS(MyStaticText, wxControl);

wxBEGIN_EVENT_TABLE(MyStaticText, wxControl)
  EVT_PAINT(MyStaticText::OnPaint)
  EVT_LEFT_DOWN(MyStaticText::OnLeftDown)
  EVT_LEFT_UP(MyStaticText::OnLeftUp)
  EVT_MOTION(MyStaticText::OnMouseMove)
  EVT_MOUSE_CAPTURE_LOST(MyStaticText::OnCaptureLost)
wxEND_EVENT_TABLE()

bool MyStaticText::Create(wxWindow* parent, wxWindowID id, const wxString& text, const wxFont& textFont,
                          wxWindow* windowToMove, const wxPoint& pos, const wxSize& size, long style,
                          const wxValidator& validator) {
  label = text;
  font = textFont;
  window_to_move = windowToMove;
  // The size passed in is used as it is; it is not fitted to the text.
  return wxControl::Create(parent, id, pos, size, style, validator, "control");
}

void MyStaticText::FitToText() { SetSize(TextExtent(label, font)); }

void MyStaticText::SetText(const wxString& text) {
  label = text;
  FitToText();
  // Refresh schedules a repaint with the new text and size.
  Refresh();
}

// The best size is whatever size the control has now, so a sizer keeps it unchanged.
wxSize MyStaticText::DoGetBestSize() const { return GetSize(); }

void MyStaticText::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  // Every caption gets its background before it is shown; without one there
  // is nothing to draw the text on.
  if (!background || !background->IsOk()) return;
  if (font.IsOk()) dc.SetFont(font);
  // The background is drawn without its mask, covering the whole caption first.
  dc.DrawBitmap(*background, 0, 0, false);
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  dc.SetTextForeground(GetForegroundColour());
  // In transparent mode this white text background is not painted.
  dc.SetTextBackground(*wxWHITE);
  dc.DrawText(label, 0, 0);
}

void MyStaticText::OnLeftDown(wxMouseEvent& event) {
  // Dragging happens only when a window to move was given at Create.
  if (window_to_move) VoWindowMove::OnLeftDown(window_to_move, this, event, drag_offset);
}

void MyStaticText::OnMouseMove(wxMouseEvent& event) {
  // Every motion is handed to the helper; unlike the title label, nothing here checks for a drag
  // or the capture.
  if (window_to_move) VoWindowMove::OnMouseMove(window_to_move, this, event, drag_offset);
}

void MyStaticText::OnLeftUp(wxMouseEvent&) {
  if (window_to_move) VoWindowMove::OnLeftUp(window_to_move, this);
}

// A lost capture is always forwarded, even when there is no window to move.
void MyStaticText::OnCaptureLost(wxMouseCaptureLostEvent& event) { VoWindowMove::OnCaptureLost(event); }
