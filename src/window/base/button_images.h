// Pieces shared by the image buttons: owned bitmaps deleted once each, and
// an overlay drawn only after its validity check.
#ifndef WINDOW_BASE_BUTTON_IMAGES_H
#define WINDOW_BASE_BUTTON_IMAGES_H

#include <initializer_list>

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/event.h>

#include "window/base/toolkit_check.h"

// Deletes the bitmaps of the slots and nulls them; a bitmap held in two
// slots is deleted once.
void DeleteOwnedBitmaps(std::initializer_list<wxBitmap**> slots);

// Checks the required normal image ("normal != NULL", then
// "normal->IsOk()") under owner; true when it can be drawn and measured.
bool CheckNormalImage(const wxBitmap* normal, const wxString& owner);

// The erase of a button that holds a copied piece of its parent's
// background: the piece at (0,0) with mask; nothing, and no default erase,
// when it holds no image.
void EraseWithBitmap(wxEraseEvent& event, const wxBitmap& background);

// The image a control shows: its off version while the control (or its
// panel) is off and that version exists.
inline const wxBitmap& ShownImage(const wxWindow& control, const wxBitmap& on, const wxBitmap& off) {
  return !control.IsEnabled() && off.IsOk() ? off : on;
}

// The toolkit's enable operation, then a repaint at once so the control's
// off or on image shows; returns what the enable operation returned.
bool EnableAndRepaint(wxControl& control, bool enable);

// Reports "image->IsOk()" (in the caller's words) under owner when the image
// holds nothing, else draws it at (0,0) with mask.
#define TOOLKIT_DRAW_OVERLAY(dc, image, owner)                   \
  do {                                                           \
    TOOLKIT_CHECK(image->IsOk(), owner);                         \
    if (image->IsOk()) (dc).DrawBitmap(*image, 0, 0, true);     \
  } while (0)

#endif
