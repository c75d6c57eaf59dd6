/*
 * Builds synthetic left-button mouse events for a window and hands each straight to the window's
 * event handler, so a test sees its effect before the next one is sent. PlayMouse turns a script
 * of words into SendMouse and Enable calls, in order, all at one point.
 */
#include "mouse_script.h"

#include <sstream>

#include <gtest/gtest.h>

namespace guitest {

wxMouseEvent MouseEvent(wxWindow* window, wxEventType type, const wxPoint& at, bool leftDown) {
  wxMouseEvent event(type);
  event.SetEventObject(window);
  event.SetId(window->GetId());
  event.m_x = at.x;
  event.m_y = at.y;
  event.m_leftDown = leftDown;
  return event;
}

void SendMouse(wxWindow* window, wxEventType type, const wxPoint& at, bool leftDown) {
  wxMouseEvent event = MouseEvent(window, type, at, leftDown);
  window->GetEventHandler()->ProcessEvent(event);
}

void SendMouse(wxWindow* window, wxEventType type, const wxPoint& at) {
  // Only a press or a double click counts as holding the left button, so "up", "motion", "enter"
  // and "leave" are all sent with the button released.
  SendMouse(window, type, at, type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK);
}

void PlayMouse(wxWindow* window, const std::string& script, wxPoint at) {
  // wxDefaultPosition (-1,-1) stands for a point not given and becomes the client centre; for
  // example, a 200x100 client area gives (100,50).
  if (at == wxDefaultPosition) at = wxPoint(window->GetClientSize().x / 2, window->GetClientSize().y / 2);
  std::istringstream words(script);
  std::string word;
  while (words >> word) {
    if (word == "enter")
      SendMouse(window, wxEVT_ENTER_WINDOW, at);
    else if (word == "leave")
      SendMouse(window, wxEVT_LEAVE_WINDOW, at);
    else if (word == "motion")
      SendMouse(window, wxEVT_MOTION, at);
    else if (word == "down")
      SendMouse(window, wxEVT_LEFT_DOWN, at);
    else if (word == "up")
      SendMouse(window, wxEVT_LEFT_UP, at);
    else if (word == "dclick")
      SendMouse(window, wxEVT_LEFT_DCLICK, at);
    else if (word == "disable")
      window->Enable(false);
    else if (word == "enable")
      window->Enable(true);
    else
      ADD_FAILURE() << "unknown mouse word \"" << word << "\"";
  }
}

}  // namespace guitest
