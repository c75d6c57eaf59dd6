/*
 * Implements the image push button. The constructor stores the bitmaps and calls Create, which
 * sizes the control to the normal image and cuts it to the image's mask. Mouse events move a
 * three-valued state, and each change repaints at once; focus changes also repaint. Painting draws
 * the normal image, then at most one overlay chosen by state, focus and enabled. A left release
 * after a press inside the button sends wxEVT_BUTTON.
 */
#include "window/base/ky_button.h"

#include <wx/dcclient.h>
#include <wx/weakref.h>

#include "window/base/button_images.h"
#include "window/base/control_shape.h"
#include "window/base/parent_background.h"

wxIMPLEMENT_DYNAMIC_CLASS(KyButton, wxControl);

wxBEGIN_EVENT_TABLE(KyButton, wxControl)
  EVT_PAINT(KyButton::OnPaint)
  EVT_ERASE_BACKGROUND(KyButton::OnEraseBackground)
  EVT_SET_FOCUS(KyButton::OnFocusChanged)
  EVT_KILL_FOCUS(KyButton::OnFocusChanged)
  EVT_ENTER_WINDOW(KyButton::OnEnterWindow)
  EVT_LEAVE_WINDOW(KyButton::OnLeaveWindow)
  EVT_LEFT_DOWN(KyButton::OnLeftDown)
  EVT_LEFT_UP(KyButton::OnLeftUp)
wxEND_EVENT_TABLE()

KyButton::KyButton(wxBitmap* parentBackground, wxBitmap* normal, wxBitmap* current, wxBitmap* pressed,
                   wxWindow* parent, wxWindowID id, const wxPoint& pos, wxBitmap* focus, wxBitmap* disabled)
    : parent_background(parentBackground),
      normal(normal),
      current(current),
      pressed(pressed),
      focus(focus),
      disabled(disabled) {
  // Create runs after the bitmaps are stored, since it reads normal for the size and the shape.
  Create(parent, id, pos);
}

KyButton::~KyButton() { DeleteOwnedBitmaps({&normal, &current, &pressed, &focus, &disabled}); }

bool KyButton::CheckNormal(const char* method) const {
  return CheckNormalImage(normal, wxString("KyButton::") + method);
}

bool KyButton::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos) {
  wxSize size(0, 0);
  if (CheckNormal("Create")) size = normal->GetSize();
  // The erase style makes the toolkit send the erase events that OnEraseBackground paints with.
  SetBackgroundStyle(wxBG_STYLE_ERASE);
  if (!wxControl::Create(parent, id, pos, size, wxBORDER_NONE, wxDefaultValidator, "control")) return false;
  // When the image has no mask, DoSetShape leaves the whole rectangle clickable.
  if (normal) DoSetShape(*normal);
  return true;
}

void KyButton::DoSetShape(const wxBitmap& bitmap) {
  TOOLKIT_CHECK(bitmap.IsOk(), "KyButton::DoSetShape");
  if (!bitmap.IsOk()) return;
  if (bitmap.ConvertToImage().HasMask()) SetControlRegion(this, MakeMaskRegion(bitmap));
}

wxSize KyButton::DoGetBestSize() const {
  if (!CheckNormal("DoGetBestSize")) return wxSize(0, 0);
  return normal->GetSize();
}

bool KyButton::Enable(bool enable) {
  bool changed = wxControl::Enable(enable);
  Update();
  Refresh();
  return changed;
}

void KyButton::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  if (!CheckNormal("OnPaint")) return;
  dc.DrawBitmap(*normal, 0, 0, true);
  // When enabled, this draws the hover overlay or the pressed overlay, or the focus overlay only
  // in the normal state with focus; a missing overlay leaves just the normal image.
  if (IsThisEnabled()) {
    if (state == STATE_CURRENT && current)
      TOOLKIT_DRAW_OVERLAY(dc, current, "KyButton::OnPaint");
    else if (state == STATE_PRESSED && pressed)
      TOOLKIT_DRAW_OVERLAY(dc, pressed, "KyButton::OnPaint");
    else if (state == STATE_NORMAL && focus && HasFocus())
      TOOLKIT_DRAW_OVERLAY(dc, focus, "KyButton::OnPaint");
  } else if (disabled) {
    TOOLKIT_DRAW_OVERLAY(dc, disabled, "KyButton::OnPaint");
  }
}

void KyButton::OnEraseBackground(wxEraseEvent& event) {
  // With no parent background the default erase runs.
  if (!parent_background) {
    event.Skip();
    return;
  }
  DrawParentBackgroundPiece(this, event, parent_background, "KyButton::OnEraseBackground");
}

void KyButton::ChangeState(int newState) {
  state = newState;
  Refresh();
  Update();
}

void KyButton::OnFocusChanged(wxFocusEvent& event) {
  event.Skip();
  Refresh();
  Update();
}

void KyButton::OnEnterWindow(wxMouseEvent&) { ChangeState(STATE_CURRENT); }

void KyButton::OnLeaveWindow(wxMouseEvent&) { ChangeState(STATE_NORMAL); }

void KyButton::OnLeftDown(wxMouseEvent&) { ChangeState(STATE_PRESSED); }

void KyButton::OnLeftUp(wxMouseEvent&) {
  // A release without a press in this button, such as one dragged in from outside, sends no click.
  if (state == STATE_PRESSED) {
    wxWeakRef<KyButton> alive(this);
    wxCommandEvent click(wxEVT_BUTTON, GetId());
    click.SetEventObject(this);
    GetEventHandler()->ProcessEvent(click);
    // The click may have taken the button away.
    if (!alive) return;
  }
  // The pointer is still over the button, so it shows as current.
  ChangeState(STATE_CURRENT);
}
