/*
 * Drags a frameless window by one of its controls. A press captures the mouse on the control and
 * stores the pointer's screen offset from the window's top-left; each drag motion then puts the
 * window at pointer minus offset, so the grabbed point stays under the cursor. The outline variant
 * leaves the window in place during the drag, draws an XOR rectangle at origin and moves the
 * window once on release. The caller keeps offset and origin between calls, and the press handler
 * must run before the motion and release handlers.
 */
#include "window/base/vo_window_move.h"

#include <wx/dcscreen.h>

namespace {

// Motion only counts while the left button is held and this control still owns the capture, so
// moves after a release or a lost capture do nothing.
bool IsDrag(wxWindow* control, const wxMouseEvent& event) {
  return event.Dragging() && event.LeftIsDown() && control->HasCapture();
}

// XOR drawing makes a second draw of the same rectangle restore the screen, which is how an old
// outline is erased; the DC's previous logical function is put back afterwards.
void DrawOutline(const wxRect& rect) {
  wxScreenDC dc;
  wxRasterOperationMode previous = dc.GetLogicalFunction();
  dc.SetLogicalFunction(wxXOR);
  dc.SetPen(wxPen(*wxWHITE, 1));
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.DrawRectangle(rect);
  dc.SetLogicalFunction(previous);
}

}  // namespace

wxPoint VoWindowMove::ScreenPoint(wxWindow* control, const wxMouseEvent& event) {
  wxWindow* from = wxDynamicCast(event.GetEventObject(), wxWindow);
  if (!from) from = control;
  return from->ClientToScreen(event.GetPosition());
}

void VoWindowMove::OnLeftDown(wxWindow* window, wxWindow* control, const wxMouseEvent& event, wxPoint& offset) {
  if (!control->HasCapture()) control->CaptureMouse();
  // Example: window at (100,50) and press at screen (130,60) give offset (30,10).
  offset = ScreenPoint(control, event) - window->GetPosition();
}

void VoWindowMove::OnMouseMove(wxWindow* window, wxWindow* control, const wxMouseEvent& event,
                               const wxPoint& offset) {
  if (!IsDrag(control, event)) return;
  // With offset (30,10), a pointer at screen (200,90) puts the window at (170,80).
  window->Move(ScreenPoint(control, event) - offset);
}

void VoWindowMove::OnLeftUp(wxWindow* window, wxWindow* control) {
  (void)window;
  if (control->HasCapture()) control->ReleaseMouse();
}

void VoWindowMove::OnLeftDownOutline(wxWindow* window, wxWindow* control, const wxMouseEvent& event,
                                     wxPoint& offset, wxPoint& origin) {
  OnLeftDown(window, control, event, offset);
  origin = window->GetPosition();
  DrawOutline(wxRect(origin, window->GetSize()));
}

void VoWindowMove::OnMouseMoveOutline(wxWindow* window, wxWindow* control, const wxMouseEvent& event,
                                      const wxPoint& offset, wxPoint& origin) {
  if (!IsDrag(control, event)) return;
  // Erase the outline at the old origin before drawing it at the new one, or each step would leave
  // a trail.
  DrawOutline(wxRect(origin, window->GetSize()));
  origin = ScreenPoint(control, event) - offset;
  DrawOutline(wxRect(origin, window->GetSize()));
}

void VoWindowMove::OnLeftUpOutline(wxWindow* window, wxWindow* control, const wxMouseEvent& event,
                                   const wxPoint& offset, wxPoint& origin) {
  if (!control->HasCapture()) return;
  control->ReleaseMouse();
  // The last outline is erased before the move, or it would stay on the screen; Freeze and Thaw
  // batch the repaint of the moved window.
  DrawOutline(wxRect(origin, window->GetSize()));
  window->Freeze();
  window->Move(ScreenPoint(control, event) - offset);
  window->Thaw();
}

void VoWindowMove::DrawDottedRect(wxDC& dc, const wxRect& rect) {
  const int x = rect.x, y = rect.y, w = rect.width, h = rect.height;
  for (int i = x; i <= x + w; i += 2) {
    dc.DrawPoint(i, y);
    dc.DrawPoint(i, y + h);
  }
  for (int i = y; i <= y + h; i += 2) {
    dc.DrawPoint(x, i);
    dc.DrawPoint(x + w, i);
  }
}
