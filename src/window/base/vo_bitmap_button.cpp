/*
 * Mouse handlers set the state and repaint at once through ChangeState. OnPaint lays the
 * background bitmap or colour, then the image for that state, falling back to the normal image
 * where a state has none. A release that follows a press in the button sends wxEVT_BUTTON.
 */
#include "window/base/vo_bitmap_button.h"

#include <wx/dcclient.h>

#include "window/base/button_images.h"

wxIMPLEMENT_DYNAMIC_CLASS(VoBitmapButton, wxControl);

// The handlers are virtual: a derived button's overrides receive the events.
wxBEGIN_EVENT_TABLE(VoBitmapButton, wxControl)
  EVT_PAINT(VoBitmapButton::OnPaint)
  EVT_ENTER_WINDOW(VoBitmapButton::OnEnter)
  EVT_LEAVE_WINDOW(VoBitmapButton::OnLeave)
  EVT_LEFT_DOWN(VoBitmapButton::OnLeftDown)
  EVT_LEFT_DCLICK(VoBitmapButton::OnLeftDClick)
  EVT_LEFT_UP(VoBitmapButton::OnLeftUp)
wxEND_EVENT_TABLE()

VoBitmapButton::VoBitmapButton(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                               const wxValidator& validator) {
  Create(parent, id, pos, size, style, validator);
}

VoBitmapButton::~VoBitmapButton() { DeleteOwnedBitmaps({&normal, &current, &pressed}); }

bool VoBitmapButton::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                            const wxValidator& validator) {
  // Cleared before the window is created, so after a failed Create the destructor meets only null
  // pointers.
  normal = pressed = current = disabled = nullptr;
  if (!wxControl::Create(parent, id, pos, size, style, validator, "control")) return false;
  // Create resets this, so a background bitmap set before Create is not painted.
  has_background = false;
  return true;
}

void VoBitmapButton::SetBackgroundBitmap(const wxBitmap& bitmap) {
  background = bitmap;
  has_background = true;
}

bool VoBitmapButton::SetBackgroundColour(const wxColour& colour) {
  has_background = false;
  return wxControl::SetBackgroundColour(colour);
}

bool VoBitmapButton::Enable(bool enable) {
  state = enable ? STATE_NORMAL : STATE_DISABLED;
  // Switched first, then drawn: a paint before the switch would draw the
  // old state, and nothing else repaints the button.
  return EnableAndRepaint(*this, enable);
}

// Goes through Enable, so the state becomes STATE_DISABLED as well.
bool VoBitmapButton::Disable() { return Enable(false); }

// Reports the current size as the best size, so the best size follows whatever size the button was
// given.
wxSize VoBitmapButton::DoGetBestSize() const { return GetSize(); }

void VoBitmapButton::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  const wxSize size = GetSize();
  if (has_background) {
    if (background.IsOk()) dc.DrawBitmap(background, 0, 0, true);
  } else {
    const wxColour colour = GetBackgroundColour();
    // Brush and pen share the colour, so the filled rectangle has no border of another colour.
    dc.SetBrush(wxBrush(colour, wxBRUSHSTYLE_SOLID));
    dc.SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
    dc.DrawRectangle(0, 0, size.x, size.y);
  }
  const wxBitmap* image = normal;
  switch (state) {
    case STATE_CURRENT:
      if (!current) {
        // The hover outline is drawn here: GTK shows nothing drawn outside a paint.
        const wxSize best = GetBestSize();
        dc.SetPen(*wxRED_PEN);
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(0, 0, best.x, best.y);
        // Without a hover image only the red outline is drawn, and the normal image is not.
        return;
      }
      image = current;
      break;
    case STATE_PRESSED:
      if (pressed) image = pressed;
      break;
    case STATE_DISABLED:
      if (disabled) image = disabled;
      break;
    default:
      // Off with its panel: shown as off too.
      if (!IsEnabled() && disabled) image = disabled;
      break;
  }
  // Only the normal image is checked; a failed check leaves just the background.
  if (image == normal && !CheckNormalImage(normal, "VoBitmapButton::OnPaint")) return;
  if (image->IsOk()) dc.DrawBitmap(*image, 0, 0, true);
}

void VoBitmapButton::ChangeState(int newState, bool erase) {
  state = newState;
  Refresh(erase);
  // Update paints the refreshed area now rather than at a later paint.
  Update();
}

void VoBitmapButton::OnEnter(wxMouseEvent&) { ChangeState(STATE_CURRENT); }

void VoBitmapButton::OnLeave(wxMouseEvent&) {
  if (IsEnabled()) ChangeState(STATE_LEFT);
}

void VoBitmapButton::OnLeftDown(wxMouseEvent&) { ChangeState(STATE_PRESSED); }

void VoBitmapButton::OnLeftDClick(wxMouseEvent&) { ChangeState(STATE_PRESSED, false); }

void VoBitmapButton::OnLeftUp(wxMouseEvent&) {
  // Press, leave, re-enter and release: the re-entry set STATE_CURRENT, so no click is sent.
  if (state != STATE_PRESSED) return;
  ChangeState(STATE_CLICKED);
  wxCommandEvent click(wxEVT_BUTTON, GetId());
  click.SetEventObject(this);
  // ProcessEvent runs the click handlers before returning, while the button is still in
  // STATE_CLICKED.
  GetEventHandler()->ProcessEvent(click);
}
