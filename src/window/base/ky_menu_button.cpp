/*
 * A menu-bar title drawn as its normal image, with one overlay on top: the disabled image when the
 * control is disabled, otherwise the activate image while it is activated. Activation is switched
 * by Activate and Deactivate, or by the pointer entering and leaving while hover tracking is on.
 * Erasing paints a crop of the borrowed parent background taken at the title's position, so
 * UpdateBackground must run after every move. A left press sends a button event through its own
 * handler at once, and the owned menu, images and crop are deleted with the title.
 */
#include "window/base/ky_menu_button.h"

#include <wx/dcclient.h>

#include "core/image_util.h"
#include "window/base/parent_background.h"
#include "window/base/toolkit_check.h"

wxIMPLEMENT_DYNAMIC_CLASS(KyMenuButton, wxControl);

wxBEGIN_EVENT_TABLE(KyMenuButton, wxControl)
  EVT_PAINT(KyMenuButton::OnPaint)
  EVT_ERASE_BACKGROUND(KyMenuButton::OnEraseBackground)
  EVT_ENTER_WINDOW(KyMenuButton::OnEnterWindow)
  EVT_LEAVE_WINDOW(KyMenuButton::OnLeaveWindow)
  EVT_LEFT_DOWN(KyMenuButton::OnLeftDown)
wxEND_EVENT_TABLE()

KyMenuButton::KyMenuButton(wxMenu* menu, wxBitmap* normal, wxBitmap* activate, wxWindow* parent, wxWindowID id,
                           const wxPoint& pos, long style, const wxValidator& validator)
    : menu(menu) {
  // Both images are stored before Create, which takes the control's size from the normal image.
  images[NORMAL] = normal;
  images[ACTIVATE] = activate;
  Create(parent, id, pos, style, validator);
}

// All three slots are deleted, including a disabled image given through SetImage.
KyMenuButton::~KyMenuButton() {
  for (wxBitmap*& image : images) {
    delete image;
    image = nullptr;
  }
  delete background_crop;
  delete menu;
}

bool KyMenuButton::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, long style,
                          const wxValidator& validator) {
  wxBitmap* normal = images[NORMAL];
  TOOLKIT_CHECK(normal != NULL, "KyMenuButton::Create");
  if (normal) TOOLKIT_CHECK(normal->IsOk(), "KyMenuButton::Create");
  // With the erase style the crop is drawn before each paint.
  SetBackgroundStyle(wxBG_STYLE_ERASE);
  return wxControl::Create(parent, id, pos, DoGetBestSize(), style, validator, "control");
}

// Update repaints at once instead of waiting for the event loop, so a change shows before a
// blocking call the caller makes next.
void KyMenuButton::Redraw() {
  Refresh();
  Update();
}

void KyMenuButton::Activate() {
  activated = 1;
  Redraw();
}

void KyMenuButton::Deactivate() {
  activated = 0;
  Redraw();
}

// The crop is cut from the parent background at the current position and size. For example, a
// 40x20 title at (8, 3) cuts the rectangle (8, 3, 40, 20). Without a usable parent background the
// crop stays null.
void KyMenuButton::UpdateBackground() {
  delete background_crop;
  background_crop = nullptr;
  if (!parent_background || !parent_background->IsOk()) return;
  wxRect at(GetPosition(), GetSize());
  background_crop = ImageUtil::CreateSubBitmap(*parent_background, at.x, at.y, at.width, at.height);
}

void KyMenuButton::SetMenu(wxMenu* newMenu) {
  if (newMenu != menu) delete menu;
  menu = newMenu;
}

// Only slots 0 to 2 exist; any other index gives null.
wxBitmap* KyMenuButton::GetImage(int index) const { return index >= 0 && index < 3 ? images[index] : nullptr; }

void KyMenuButton::SetImage(int index, wxBitmap* image) {
  // Out-of-range indexes are ignored, and the image already held is kept rather than deleted.
  if (index < 0 || index >= 3) return;
  if (image != images[index]) delete images[index];
  images[index] = image;
}

bool KyMenuButton::Enable(bool enable) {
  // The redraw shows or removes the disabled overlay; the result is the base class's.
  bool changed = wxControl::Enable(enable);
  Redraw();
  return changed;
}

wxSize KyMenuButton::DoGetBestSize() const {
  wxBitmap* normal = images[NORMAL];
  // Without a usable normal image the size is 0x0.
  return normal && normal->IsOk() ? normal->GetSize() : wxSize(0, 0);
}

void KyMenuButton::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  wxBitmap* normal = images[NORMAL];
  TOOLKIT_CHECK(normal != NULL, "KyMenuButton::OnPaint");
  if (!normal) return;
  TOOLKIT_CHECK(normal->IsOk(), "KyMenuButton::OnPaint");
  if (!normal->IsOk()) return;
  dc.DrawBitmap(*normal, 0, 0, true);
  wxBitmap* overlay = nullptr;
  if (!IsEnabled()) {
    wxBitmap* disabled = images[DISABLED];
    if (disabled) TOOLKIT_CHECK(disabled->IsOk(), "KyMenuButton::OnPaint");
    overlay = disabled;
  } else if (activated) {
    wxBitmap* activate = images[ACTIVATE];
    if (activate) TOOLKIT_CHECK(activate->IsOk(), "KyMenuButton::OnPaint");
    overlay = activate;
  }
  if (overlay && overlay->IsOk()) dc.DrawBitmap(*overlay, 0, 0, true);
}

void KyMenuButton::OnEraseBackground(wxEraseEvent& event) {
  // Without a crop nothing is drawn here.
  if (background_crop) DrawOnEraseDC(this, event, *background_crop, true);
}

void KyMenuButton::OnEnterWindow(wxMouseEvent&) {
  // While tracking is off, as when the bar has a menu open, crossing the title leaves its
  // activation unchanged.
  if (!hover_tracking) return;
  activated = 1;
  Redraw();
}

void KyMenuButton::OnLeaveWindow(wxMouseEvent&) {
  if (!hover_tracking) return;
  activated = 0;
  Redraw();
}

void KyMenuButton::OnLeftDown(wxMouseEvent&) {
  // Processed at once: the bar opens the menu from inside this press.
  wxCommandEvent click(wxEVT_BUTTON, GetId());
  // The title is set as the event object, so a handler can tell which title was pressed.
  click.SetEventObject(this);
  GetEventHandler()->ProcessEvent(click);
}
