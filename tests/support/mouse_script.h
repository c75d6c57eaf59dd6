// Mouse input for window tests as a short script of words, delivered to a
// window as the toolkit delivers it: synthesised events processed through the
// window's handler chain (so pushed handlers, such as a control's region, see
// them first), one after the other.
#ifndef TESTS_SUPPORT_MOUSE_SCRIPT_H
#define TESTS_SUPPORT_MOUSE_SCRIPT_H

#include <string>

#include <wx/event.h>
#include <wx/window.h>

namespace guitest {

// A mouse event of this type at a point of the window's client area, with
// the left button held or not.
wxMouseEvent MouseEvent(wxWindow* window, wxEventType type, const wxPoint& at, bool leftDown);
// One such event processed by the window; the left button is held for a
// press or a double click unless leftDown says otherwise.
void SendMouse(wxWindow* window, wxEventType type, const wxPoint& at);
void SendMouse(wxWindow* window, wxEventType type, const wxPoint& at, bool leftDown);

// Words, separated by spaces: "enter", "leave", "motion", "down", "up",
// "dclick" (left button), and "disable" / "enable", which call the window's
// Enable. Every mouse event happens at `at` (the centre of the window when
// not given). An unknown word fails the running test.
void PlayMouse(wxWindow* window, const std::string& script, wxPoint at = wxDefaultPosition);

}  // namespace guitest

#endif
