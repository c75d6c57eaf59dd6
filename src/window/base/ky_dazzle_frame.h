// The frameless main-window base whose outline is the opaque part of one
// image (the mask), which also gives the window its size.
#ifndef WINDOW_BASE_KY_DAZZLE_FRAME_H
#define WINDOW_BASE_KY_DAZZLE_FRAME_H

#include <wx/bitmap.h>
#include <wx/frame.h>

class KYDazzleFrame : public wxFrame {
 public:
  KYDazzleFrame() {}
  ~KYDazzleFrame() override;

  // Creates the frame at the mask's size and shapes it. A missing or empty
  // mask is reported and nothing is created (false).
  bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition);

  wxBitmap* GetMask() const { return mask; }
  // Owned; a mask held before is deleted.
  void SetMask(wxBitmap* bitmap);

 protected:
  wxBitmap* mask = nullptr;
};

#endif
