// A label that drags a given top-level window: the caption of the round
// dialogs and of the caption bar.
#ifndef WINDOW_BASE_KY_TITLE_LABEL_H
#define WINDOW_BASE_KY_TITLE_LABEL_H

#include "window/base/ky_static_label.h"

class KyTitleLabel : public KyStaticLabel {
 public:
  // top_window is the window a drag moves (not owned).
  KyTitleLabel(wxBitmap* parent_background, const wxString& label, wxWindow* parent, wxWindowID id,
               const wxPoint& pos, const wxFont& font, const wxColour& colour, wxWindow* top_window);

  wxWindow* GetTopWindow() const { return top_window_; }

 protected:
  void OnLeftDown(wxMouseEvent& event);
  void OnMouseMove(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);

  wxWindow* top_window_;
  wxPoint drag_offset;

 private:
  wxDECLARE_EVENT_TABLE();
};

#endif
