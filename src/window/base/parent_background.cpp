#include "window/base/parent_background.h"

#include <algorithm>
#include <memory>

#include <wx/dcclient.h>

#include "core/image_util.h"
#include "window/base/toolkit_check.h"

void DrawParentBackgroundPiece(wxWindow* child, wxEraseEvent& event, const wxBitmap* parentBackground,
                               const wxString& owner) {
  std::unique_ptr<wxClientDC> own;
  wxDC* dc = event.GetDC();
  if (!dc) {
    own.reset(new wxClientDC(child));
    dc = own.get();
  }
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
  rect.width = std::min(rect.width, width - rect.x);
  rect.height = std::min(rect.height, height - rect.y);
  if (rect.width <= 0 || rect.height <= 0) return;
  wxBitmap piece = ImageUtil::CopySubBitmap(*parentBackground, rect.x, rect.y, rect.width, rect.height);
  if (piece.IsOk()) dc->DrawBitmap(piece, 0, 0, false);
}
