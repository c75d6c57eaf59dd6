/*
 * Helpers shared by the image buttons: deleting owned bitmaps, checking the normal image, erasing
 * with a background piece, and repainting after an enable.
 */
#include "window/base/button_images.h"

#include <vector>

#include <wx/dc.h>

void DeleteOwnedBitmaps(std::initializer_list<wxBitmap**> slots) {
  std::vector<wxBitmap*> deleted;
  for (wxBitmap** slot : slots) {
    // The slot is nulled even when an earlier slot already deleted its bitmap, so no slot keeps a
    // deleted pointer.
    wxBitmap* bitmap = *slot;
    *slot = nullptr;
    if (!bitmap) continue;
    bool seen = false;
    for (wxBitmap* d : deleted) seen = seen || d == bitmap;
    if (seen) continue;
    deleted.push_back(bitmap);
    delete bitmap;
  }
}

bool CheckNormalImage(const wxBitmap* normal, const wxString& owner) {
  TOOLKIT_CHECK(normal != NULL, owner);
  if (!normal) return false;
  TOOLKIT_CHECK(normal->IsOk(), owner);
  return normal->IsOk();
}

void EraseWithBitmap(wxEraseEvent& event, const wxBitmap& background) {
  wxDC* dc = event.GetDC();
  if (dc && background.IsOk()) dc->DrawBitmap(background, 0, 0, true);
}

bool EnableAndRepaint(wxControl& control, bool enable) {
  // Qualified, so a subclass's Enable override is not entered again.
  const bool changed = control.wxControl::Enable(enable);
  control.Refresh();
  control.Update();
  return changed;
}
