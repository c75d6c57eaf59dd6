/*
 * Implements an image button whose bitmaps sit in indexed slots. The constructor fills only the
 * normal slot and calls Create; the other slots are filled later through SetBitmaps or SetBitmap.
 * Mouse events move the state and repaint. A release after a press sends wxEVT_BUTTON and leaves
 * the button in STATE_CLICKED. It handles no erase event, so the toolkit's default background
 * shows under its images.
 */
#include "window/base/ky_decoration_button.h"

#include <wx/dcclient.h>
#include <wx/weakref.h>

#include "window/base/button_images.h"
#include "window/base/control_shape.h"

wxIMPLEMENT_DYNAMIC_CLASS(KYDecorationButton, wxControl);

wxBEGIN_EVENT_TABLE(KYDecorationButton, wxControl)
  EVT_PAINT(KYDecorationButton::OnPaint)
  EVT_SET_FOCUS(KYDecorationButton::OnFocusChanged)
  EVT_KILL_FOCUS(KYDecorationButton::OnFocusChanged)
  EVT_ENTER_WINDOW(KYDecorationButton::OnEnterWindow)
  EVT_LEAVE_WINDOW(KYDecorationButton::OnLeaveWindow)
  EVT_LEFT_DOWN(KYDecorationButton::OnLeftDown)
  EVT_LEFT_UP(KYDecorationButton::OnLeftUp)
wxEND_EVENT_TABLE()

KYDecorationButton::KYDecorationButton(wxBitmap* normal, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                       long style, const wxValidator& validator) {
  bitmaps[SLOT_NORMAL] = normal;
  // Create reads the normal slot, so that slot must be filled first.
  Create(parent, id, pos, style, validator);
}

KYDecorationButton::~KYDecorationButton() {
  // Every slot's bitmap is deleted, and a bitmap stored in two slots is deleted once.
  DeleteOwnedBitmaps({&bitmaps[0], &bitmaps[1], &bitmaps[2], &bitmaps[3], &bitmaps[4], &bitmaps[5]});
}

bool KYDecorationButton::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, long style,
                                const wxValidator& validator) {
  const wxBitmap* normal = bitmaps[SLOT_NORMAL];
  const bool usable = CheckNormalImage(normal, "kyDecorationButton::Create");
  wxSize size = usable ? normal->GetSize() : wxSize(0, 0);
  if (!wxControl::Create(parent, id, pos, size, style, validator, "control")) return false;
  // Cut by the image's mask colour whether or not the image has a mask.
  if (usable) SetControlRegion(this, MakeMaskRegion(*normal));
  return true;
}

// Leaves the focus and disabled slots as they are.
void KYDecorationButton::SetBitmaps(wxBitmap* normal, wxBitmap* current, wxBitmap* pressed, wxBitmap* spare) {
  bitmaps[SLOT_NORMAL] = normal;
  bitmaps[SLOT_CURRENT] = current;
  bitmaps[SLOT_PRESSED] = pressed;
  bitmaps[SLOT_SPARE] = spare;
}

wxBitmap* KYDecorationButton::GetBitmap(int slot) const {
  // An index outside 0 to SLOT_COUNT-1 gives null, and SetBitmap ignores it.
  return slot >= 0 && slot < SLOT_COUNT ? bitmaps[slot] : nullptr;
}

void KYDecorationButton::SetBitmap(int slot, wxBitmap* bitmap) {
  if (slot >= 0 && slot < SLOT_COUNT) bitmaps[slot] = bitmap;
}

wxSize KYDecorationButton::DoGetBestSize() const {
  const wxBitmap* normal = bitmaps[SLOT_NORMAL];
  // Gives 0 x 0, after reporting it, when the normal image is missing or empty.
  return CheckNormalImage(normal, "kyDecorationButton::DoGetBestSize") ? normal->GetSize() : wxSize(0, 0);
}

bool KYDecorationButton::Enable(bool enable) {
  wxControl::Enable(enable);
  Update();
  Refresh();
  // Returns true whatever the toolkit's enable returned; Disable does the same.
  return true;
}

bool KYDecorationButton::Disable() {
  Enable(false);
  return true;
}

void KYDecorationButton::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  const wxBitmap* normal = bitmaps[SLOT_NORMAL];
  if (!CheckNormalImage(normal, "kyDecorationButton::OnPaint")) return;
  dc.DrawBitmap(*normal, 0, 0, true);
  const wxBitmap* pressed = bitmaps[SLOT_PRESSED];
  const wxBitmap* current = bitmaps[SLOT_CURRENT];
  const wxBitmap* focus = bitmaps[SLOT_FOCUS];
  const wxBitmap* disabled = bitmaps[SLOT_DISABLED];
  // When enabled, this draws one overlay by state, and the focus overlay only in STATE_NORMAL.
  // STATE_CLICKED matches no branch, so after a click only the normal image shows until the
  // pointer leaves or enters.
  if (IsThisEnabled()) {
    if (state == STATE_PRESSED && pressed)
      TOOLKIT_DRAW_OVERLAY(dc, pressed, "kyDecorationButton::OnPaint");
    else if (state == STATE_CURRENT && current)
      TOOLKIT_DRAW_OVERLAY(dc, current, "kyDecorationButton::OnPaint");
    else if (state == STATE_NORMAL && focus && HasFocus())
      TOOLKIT_DRAW_OVERLAY(dc, focus, "kyDecorationButton::OnPaint");
  } else if (disabled) {
    TOOLKIT_DRAW_OVERLAY(dc, disabled, "kyDecorationButton::OnPaint");
  }
}

void KYDecorationButton::ChangeState(int newState) {
  state = newState;
  Refresh();
  Update();
}

void KYDecorationButton::OnFocusChanged(wxFocusEvent& event) {
  event.Skip();
  Refresh();
  Update();
}

void KYDecorationButton::OnEnterWindow(wxMouseEvent&) { ChangeState(STATE_CURRENT); }

void KYDecorationButton::OnLeaveWindow(wxMouseEvent&) { ChangeState(STATE_NORMAL); }

void KYDecorationButton::OnLeftDown(wxMouseEvent&) { ChangeState(STATE_PRESSED); }

void KYDecorationButton::OnLeftUp(wxMouseEvent&) {
  // A release without a press changes neither the state nor the picture.
  if (state != STATE_PRESSED) return;
  state = STATE_CLICKED;
  wxWeakRef<KYDecorationButton> alive(this);
  wxCommandEvent click(wxEVT_BUTTON, GetId());
  click.SetEventObject(this);
  // Afterwards the button is repainted in STATE_CLICKED only when the weak reference shows that no
  // handler destroyed it.
  GetEventHandler()->ProcessEvent(click);
  // The click may have taken the button away.
  if (alive) ChangeState(STATE_CLICKED);
}
