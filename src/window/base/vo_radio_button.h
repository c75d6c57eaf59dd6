// A radio choice: a small image (unchecked or checked) with a text to its
// right over a copied piece of the panel's background, checked one at a time
// within a VoRadioButtonGroup. After a choice EVT_VORADIOBUTTON_SELECTED is
// queued to the panel.
#ifndef WINDOW_BASE_VO_RADIO_BUTTON_H
#define WINDOW_BASE_VO_RADIO_BUTTON_H

#include <wx/bitmap.h>
#include <wx/control.h>

#include "window/base/button_group.h"

// Queued after a press checked a radio button: id the button's id.
wxDECLARE_EVENT(EVT_VORADIOBUTTON_SELECTED, wxCommandEvent);
#define EVT_VO_RADIO_BUTTON_SELECTED(id, func) \
  wx__DECLARE_EVT1(EVT_VORADIOBUTTON_SELECTED, id, wxCommandEventHandler(func))

class VoRadioButtonGroup;

class VoRadioButton : public wxControl, public GroupMember<VoRadioButtonGroup> {
 public:
  VoRadioButton() {}
  VoRadioButton(wxWindow* parent, wxWindowID id, const wxBitmap& uncheckedImage, const wxBitmap& checkedImage,
                const wxString& label, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxBORDER_NONE, const wxValidator& validator = wxDefaultValidator);

  // Sizes itself to its image and label (FitToContent).
  bool Create(wxWindow* parent, wxWindowID id, const wxBitmap& uncheckedImage, const wxBitmap& checkedImage,
              const wxString& label, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
              long style = wxBORDER_NONE, const wxValidator& validator = wxDefaultValidator);

  // Width: text + spacing + image; height: the taller of text and image. The
  // position is kept.
  void FitToContent();
  void SetTextFont(const wxFont& font);
  // Used from the next paint on.
  void SetTextColour(const wxColour& colour) { text_colour = colour; }
  // Copies the piece of the parent's background under the button.
  void SetBackgroundBitmap(const wxBitmap& bitmap) { background = bitmap; }
  int GetSpacing() const { return spacing; }
  // No resize; returns the button, so calls chain.
  VoRadioButton& SetSpacing(int pixels) {
    spacing = pixels;
    return *this;
  }
  const wxString& GetText() const { return text; }
  const wxBitmap& GetCurrentBitmap() const { return checked ? checked_image : unchecked_image; }
  // Shown instead of the two images while the button is off; its text is
  // then drawn in the system's grey.
  void SetDisabledBitmaps(const wxBitmap& uncheckedOff, const wxBitmap& checkedOff) {
    disabled_unchecked = uncheckedOff;
    disabled_checked = checkedOff;
  }
  const wxBitmap& GetShownBitmap() const;
  // Repaints at once, so a switched-off button shows it.
  bool Enable(bool enable = true) override;

 protected:
  void OnEraseBackground(wxEraseEvent& event);
  void OnPaint(wxPaintEvent& event);
  void OnLeftDown(wxMouseEvent& event);

  wxBitmap unchecked_image;
  wxBitmap checked_image;
  wxBitmap disabled_unchecked;
  wxBitmap disabled_checked;
  wxBitmap background;
  wxString text;
  int spacing = 6;
  wxColour text_colour;

 private:
  wxDECLARE_DYNAMIC_CLASS(VoRadioButton);
  wxDECLARE_EVENT_TABLE();
};

class VoRadioButtonGroup : public ButtonGroup<VoRadioButtonGroup, VoRadioButton> {};

// Gives the radio the theme's switched-off images
// ("image/base/radio-uncheck-disable.png", "image/base/radio-checked-disable.png").
void SetThemeDisabledImages(VoRadioButton* radio);

#endif
