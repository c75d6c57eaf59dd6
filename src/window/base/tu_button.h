// The tabs of the conversion-kind tab bars: an image in a normal and a
// checked version over a copied piece of the bar's background, checked one
// at a time within a TuButtonGroup. Before a tab is checked the bar is asked
// through EVT_TUBUTTON_CHANGING, and may refuse.
#ifndef WINDOW_BASE_TU_BUTTON_H
#define WINDOW_BASE_TU_BUTTON_H

#include <wx/bitmap.h>
#include <wx/control.h>

#include "window/base/button_group.h"

// Processed at once by a pressed tab before it is checked: id the tab's id,
// command int 1; a handler that sets the int to 0 keeps the current tab.
wxDECLARE_EVENT(EVT_TUBUTTON_CHANGING, wxCommandEvent);
#define EVT_TU_BUTTON_CHANGING(id, func) wx__DECLARE_EVT1(EVT_TUBUTTON_CHANGING, id, wxCommandEventHandler(func))

class TuButtonGroup;

class TuButton : public wxControl, public GroupMember<TuButtonGroup> {
 public:
  TuButton() {}
  TuButton(wxWindow* parent, wxWindowID id, const wxBitmap& normal, const wxBitmap& checkedImage,
           const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE,
           const wxValidator& validator = wxDefaultValidator);

  bool Create(wxWindow* parent, wxWindowID id, const wxBitmap& normal, const wxBitmap& checkedImage,
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE,
              const wxValidator& validator = wxDefaultValidator);

  // The checked image when checked, else the normal one.
  const wxBitmap& GetCurrentBitmap() const { return checked ? checked_image : normal; }
  // Shown instead of the normal and checked images while the tab is off.
  void SetDisabledBitmaps(const wxBitmap& normalOff, const wxBitmap& checkedOff) {
    disabled_normal = normalOff;
    disabled_checked = checkedOff;
  }
  // What a paint draws: the disabled version of the current image while the
  // tab is off and that version exists.
  const wxBitmap& GetShownBitmap() const;
  // Repaints at once, so a switched-off tab shows it.
  bool Enable(bool enable = true) override;
  // Copies the piece of the parent's background under the tab.
  void SetBackgroundBitmap(const wxBitmap& bitmap) { background = bitmap; }

 protected:
  void OnEraseBackground(wxEraseEvent& event);
  void OnPaint(wxPaintEvent& event);
  void OnLeftDown(wxMouseEvent& event);

  wxBitmap normal;
  wxBitmap checked_image;
  wxBitmap disabled_normal;
  wxBitmap disabled_checked;
  wxBitmap background;

 private:
  wxDECLARE_DYNAMIC_CLASS(TuButton);
  wxDECLARE_EVENT_TABLE();
};

class TuButtonGroup : public ButtonGroup<TuButtonGroup, TuButton> {};

#endif
