/*
 * The button draws its image vertically centred at the left with its text after it, and sizes
 * itself to both. A press on an unchecked button in a group makes the group select it, then queues
 * EVT_VORADIOBUTTON_SELECTED for later delivery.
 */
#include "window/base/vo_radio_button.h"

#include <algorithm>

#include <wx/dcclient.h>
#include <wx/settings.h>

#include "core/image_util.h"
#include "window/base/button_images.h"

wxDEFINE_EVENT(EVT_VORADIOBUTTON_SELECTED, wxCommandEvent);

wxIMPLEMENT_DYNAMIC_CLASS(VoRadioButton, wxControl);

wxBEGIN_EVENT_TABLE(VoRadioButton, wxControl)
  EVT_ERASE_BACKGROUND(VoRadioButton::OnEraseBackground)
  EVT_PAINT(VoRadioButton::OnPaint)
  EVT_LEFT_DOWN(VoRadioButton::OnLeftDown)
wxEND_EVENT_TABLE()

VoRadioButton::VoRadioButton(wxWindow* parent, wxWindowID id, const wxBitmap& uncheckedImage,
                             const wxBitmap& checkedImage, const wxString& label, const wxPoint& pos,
                             const wxSize& size, long style, const wxValidator& validator) {
  Create(parent, id, uncheckedImage, checkedImage, label, pos, size, style, validator);
}

bool VoRadioButton::Create(wxWindow* parent, wxWindowID id, const wxBitmap& uncheckedImage,
                           const wxBitmap& checkedImage, const wxString& label, const wxPoint& pos,
                           const wxSize& size, long style, const wxValidator& validator) {
  SetBackgroundStyle(wxBG_STYLE_ERASE);
  if (!wxControl::Create(parent, id, pos, size, style, validator, "control")) return false;
  unchecked_image = uncheckedImage;
  checked_image = checkedImage;
  text = label;
  checked = false;
  index = -1;
  // Pixels between the image and the text, used both for the size and for the paint.
  spacing = 6;
  text_colour = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
  FitToContent();
  return true;
}

void VoRadioButton::FitToContent() {
  int tw = 0, th = 0;
  GetTextExtent(text, &tw, &th);
  const wxSize image = checked_image.IsOk() ? checked_image.GetSize() : wxSize(0, 0);
  // Only the checked image counts: text 50 by 14, spacing 6 and a 16 by 16 image give 72 by 16.
  SetSize(wxSize(tw + spacing + image.x, std::max(th, image.y)));
}

// The size depends on the font, so a font set through SetFont alone leaves the old size in place.
void VoRadioButton::SetTextFont(const wxFont& font) {
  SetFont(font);
  FitToContent();
}

void VoRadioButton::OnEraseBackground(wxEraseEvent& event) { EraseWithBitmap(event, background); }

const wxBitmap& VoRadioButton::GetShownBitmap() const {
  return ShownImage(*this, GetCurrentBitmap(), checked ? disabled_checked : disabled_unchecked);
}

bool VoRadioButton::Enable(bool enable) { return EnableAndRepaint(*this, enable); }

void VoRadioButton::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  const int height = GetClientSize().y;
  const wxBitmap& image = GetShownBitmap();
  int imageWidth = 0;
  if (image.IsOk()) {
    imageWidth = image.GetWidth();
    // Centred: a 12-pixel image in a 16-pixel height is drawn at y = (16 - 12) / 2 = 2.
    dc.DrawBitmap(image, 0, (height - image.GetHeight()) / 2, true);
  }
  dc.SetFont(GetFont());
  // text_colour is kept while the button is disabled and comes back on enabling.
  dc.SetTextForeground(IsEnabled() ? text_colour : wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  int tw = 0, th = 0;
  dc.GetTextExtent(text, &tw, &th);
  // Without an image, the text starts at spacing.
  dc.DrawText(text, imageWidth + spacing, (height - th) / 2);
}

void VoRadioButton::OnLeftDown(wxMouseEvent&) {
  // A button outside a group has nothing to choose between.
  if (checked || !group) return;
  group->Select(index);
  // Queued, so handlers run after this returns and cannot undo the selection already made; the
  // queue takes ownership of the new event.
  GetEventHandler()->QueueEvent(new wxCommandEvent(EVT_VORADIOBUTTON_SELECTED, GetId()));
}

void SetThemeDisabledImages(VoRadioButton* radio) {
  // A null radio is ignored, and each call loads both theme images anew.
  if (!radio) return;
  radio->SetDisabledBitmaps(ImageUtil::LoadThemeBitmap("image/base/radio-uncheck-disable.png", wxBITMAP_TYPE_PNG),
                            ImageUtil::LoadThemeBitmap("image/base/radio-checked-disable.png", wxBITMAP_TYPE_PNG));
}
