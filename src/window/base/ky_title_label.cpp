/*
 * Adds window dragging to the static label. A press, moves and release are handed to the
 * VoWindowMove helpers together with the top-level window. Those calls share drag_offset, which
 * the press records and each move reads, so a press must come before the moves that use it.
 */
#include "window/base/ky_title_label.h"

#include "window/base/toolkit_check.h"
#include "window/base/vo_window_move.h"

wxBEGIN_EVENT_TABLE(KyTitleLabel, KyStaticLabel)
  EVT_LEFT_DOWN(KyTitleLabel::OnLeftDown)
  EVT_LEFT_UP(KyTitleLabel::OnLeftUp)
  EVT_MOTION(KyTitleLabel::OnMouseMove)
  EVT_MOUSE_CAPTURE_LOST(KyTitleLabel::OnCaptureLost)
wxEND_EVENT_TABLE()

KyTitleLabel::KyTitleLabel(wxBitmap* parent_background, const wxString& label, wxWindow* parent, wxWindowID id,
                           const wxPoint& pos, const wxFont& font, const wxColour& colour, wxWindow* top_window)
    : KyStaticLabel(parent_background, label, parent, id, pos, font, colour),
      top_window_(top_window),
      drag_offset(0, 0) {}

void KyTitleLabel::OnLeftDown(wxMouseEvent& event) {
  // Without a window to move, the press is reported and ignored.
  TOOLKIT_CHECK(top_window_ != NULL, "KyTitleLabel::OnLeftDown");
  if (!top_window_) return;
  VoWindowMove::OnLeftDown(top_window_, this, event, drag_offset);
}

void KyTitleLabel::OnMouseMove(wxMouseEvent& event) {
  // Motion counts only while dragging with the left button down and this label holding the mouse
  // capture, so a move without a press here moves nothing.
  if (!(event.Dragging() && event.LeftIsDown() && HasCapture())) return;
  TOOLKIT_CHECK(top_window_ != NULL, "KyTitleLabel::OnMouseMove");
  if (!top_window_) return;
  VoWindowMove::OnMouseMove(top_window_, this, event, drag_offset);
}

// The release always goes to the helper, whatever the drag state.
void KyTitleLabel::OnLeftUp(wxMouseEvent&) { VoWindowMove::OnLeftUp(top_window_, this); }

// A lost capture is passed on to the helper.
void KyTitleLabel::OnCaptureLost(wxMouseCaptureLostEvent& event) { VoWindowMove::OnCaptureLost(event); }
