/*
 * Fills a child's erase with the part of a parent's background bitmap that lies under the child,
 * so the child blends into a skinned parent. DrawParentBackgroundPiece clips the child's rectangle
 * to the bitmap and copies that piece. It then hands the piece to DrawOnEraseDC, which paints it
 * at the child's origin.
 */
#include "window/base/parent_background.h"

#include <algorithm>

#include <wx/dcclient.h>

#include "core/image_util.h"
#include "window/base/toolkit_check.h"

void DrawOnEraseDC(wxWindow* window, wxEraseEvent& event, const wxBitmap& bitmap, bool useMask) {
  if (!bitmap.IsOk()) return;
  if (wxDC* dc = event.GetDC()) {
    dc->DrawBitmap(bitmap, 0, 0, useMask);
    return;
  }
  wxClientDC own(window);
  own.DrawBitmap(bitmap, 0, 0, useMask);
}

void DrawParentBackgroundPiece(wxWindow* child, wxEraseEvent& event, const wxBitmap* parentBackground,
                               const wxString& owner) {
  int width = 0, height = 0;
  if (parentBackground && parentBackground->IsOk()) {
    width = parentBackground->GetWidth();
    height = parentBackground->GetHeight();
  }
  wxRect rect(child->GetPosition(), child->GetSize());
  TOOLKIT_CHECK((rect.x < width) && (rect.x >= 0), owner);
  TOOLKIT_CHECK((rect.y < height) && (rect.y >= 0), owner);
  // A piece that would start outside the background has nothing to show.
  if (rect.x < 0 || rect.y < 0) return;
  // Worked: a 50-wide child at x 180 on a 200-wide background keeps width 20. A null background
  // leaves width 0, so the width becomes at most -x and the next line returns.
  rect.width = std::min(rect.width, width - rect.x);
  rect.height = std::min(rect.height, height - rect.y);
  if (rect.width <= 0 || rect.height <= 0) return;
  DrawOnEraseDC(child, event, ImageUtil::CopySubBitmap(*parentBackground, rect.x, rect.y, rect.width, rect.height),
                false);
}
