// Moving a frameless window by dragging one of its controls: the pressed
// control captures the mouse, and its motion events move the window. The
// drag offset lives in the caller.
#ifndef WINDOW_BASE_VO_WINDOW_MOVE_H
#define WINDOW_BASE_VO_WINDOW_MOVE_H

#include <wx/dc.h>
#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/window.h>

class VoWindowMove {
 public:
  VoWindowMove() {}
  virtual ~VoWindowMove() {}

  // window = the window to move, control = the pressed control.
  // The control captures the mouse (unless it holds it already);
  // offset = pointer on the screen - window position.
  static void OnLeftDown(wxWindow* window, wxWindow* control, const wxMouseEvent& event, wxPoint& offset);
  // With the left button down while the control holds the capture: the window
  // moves to pointer on the screen - offset.
  static void OnMouseMove(wxWindow* window, wxWindow* control, const wxMouseEvent& event, const wxPoint& offset);
  // Releases the capture when the control holds it.
  static void OnLeftUp(wxWindow* window, wxWindow* control);

  // The same drag showing an XOR outline on the screen until the release
  // moves the window; origin is where the outline is drawn.
  static void OnLeftDownOutline(wxWindow* window, wxWindow* control, const wxMouseEvent& event, wxPoint& offset,
                                wxPoint& origin);
  static void OnMouseMoveOutline(wxWindow* window, wxWindow* control, const wxMouseEvent& event,
                                 const wxPoint& offset, wxPoint& origin);
  static void OnLeftUpOutline(wxWindow* window, wxWindow* control, const wxMouseEvent& event, const wxPoint& offset,
                              wxPoint& origin);
  // Points every 2 pixels along the four edges of rect, corners included.
  static void DrawDottedRect(wxDC& dc, const wxRect& rect);

  // The pointer on the screen: the event's position turned by the window
  // that received it (a handler may be bound to a child's events).
  static wxPoint ScreenPoint(wxWindow* control, const wxMouseEvent& event);
  // A control that captures must handle the loss of the capture (GTK takes
  // it when a menu or dialog opens); without the capture the drag is over.
  static void OnCaptureLost(wxMouseCaptureLostEvent& event) { (void)event; }
};

#endif
