/*
 * A press on an unchecked tab that belongs to a group sends EVT_TUBUTTON_CHANGING through
 * ProcessEvent, then selects the tab's index in its group unless a handler set the int to 0.
 * Painting draws the shown image over the background piece, which the erase handler lays down.
 */
#include "window/base/tu_button.h"

#include <wx/dcclient.h>

#include "window/base/button_images.h"

wxDEFINE_EVENT(EVT_TUBUTTON_CHANGING, wxCommandEvent);

wxIMPLEMENT_DYNAMIC_CLASS(TuButton, wxControl);

wxBEGIN_EVENT_TABLE(TuButton, wxControl)
  EVT_ERASE_BACKGROUND(TuButton::OnEraseBackground)
  EVT_PAINT(TuButton::OnPaint)
  EVT_LEFT_DOWN(TuButton::OnLeftDown)
wxEND_EVENT_TABLE()

TuButton::TuButton(wxWindow* parent, wxWindowID id, const wxBitmap& normal, const wxBitmap& checkedImage,
                   const wxPoint& pos, const wxSize& size, long style, const wxValidator& validator) {
  Create(parent, id, normal, checkedImage, pos, size, style, validator);
}

bool TuButton::Create(wxWindow* parent, wxWindowID id, const wxBitmap& normalImage, const wxBitmap& checkedImage,
                      const wxPoint& pos, const wxSize& size, long style, const wxValidator& validator) {
  // Erase events then reach OnEraseBackground, which lays the background piece under the image.
  SetBackgroundStyle(wxBG_STYLE_ERASE);
  if (!wxControl::Create(parent, id, pos, size, style, validator, "control")) return false;
  normal = normalImage;
  checked_image = checkedImage;
  checked = false;
  // A tab starts unchecked with index -1, and a press passes whatever index holds to the group.
  index = -1;
  return true;
}

void TuButton::OnEraseBackground(wxEraseEvent& event) { EraseWithBitmap(event, background); }

const wxBitmap& TuButton::GetShownBitmap() const {
  return ShownImage(*this, GetCurrentBitmap(), checked ? disabled_checked : disabled_normal);
}

bool TuButton::Enable(bool enable) { return EnableAndRepaint(*this, enable); }

void TuButton::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  const wxBitmap& image = GetShownBitmap();
  // Drawn with its mask, so the background shows through the transparent pixels.
  if (image.IsOk()) dc.DrawBitmap(image, 0, 0, true);
}

void TuButton::OnLeftDown(wxMouseEvent&) {
  // A tab outside a group has nothing to switch.
  if (checked || !group) return;
  wxCommandEvent changing(EVT_TUBUTTON_CHANGING, GetId());
  changing.SetInt(1);
  // Processed synchronously, so the handler's answer is already in the event when it is read
  // below.
  GetEventHandler()->ProcessEvent(changing);
  if (changing.GetInt() != 0) group->Select(index);
}
