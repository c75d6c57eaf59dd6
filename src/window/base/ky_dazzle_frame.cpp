/*
 * Owns the mask bitmap and creates a borderless shaped frame the size of the mask. The frame is
 * outlined by the region of pixels that differ from the mask colour.
 */
#include "window/base/ky_dazzle_frame.h"

#include "window/base/control_shape.h"
#include "window/base/toolkit_check.h"

KYDazzleFrame::~KYDazzleFrame() { delete mask; }

void KYDazzleFrame::SetMask(wxBitmap* bitmap) {
  // Setting the same pointer again keeps it rather than deleting it.
  if (bitmap != mask) delete mask;
  mask = bitmap;
}

bool KYDazzleFrame::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos) {
  TOOLKIT_CHECK(mask != NULL, "kyDazzleFrame::Create");
  if (!mask) return false;
  TOOLKIT_CHECK(mask->IsOk(), "kyDazzleFrame::Create");
  if (!mask->IsOk()) return false;
  if (!wxFrame::Create(parent, id, title, pos, mask->GetSize(), wxBORDER_NONE | wxFRAME_SHAPED, "frame"))
    return false;
  SetShape(MakeMaskRegion(*mask));
  return true;
}
