// The round dialog cut as a rounded rectangle (radius and border of its
// create constructor) instead of to its background's pixels.
#ifndef WINDOW_BASE_KY_ROUND_DIALOG_H
#define WINDOW_BASE_KY_ROUND_DIALOG_H

#include "window/base/tu_round_dialog.h"

class KyRoundDialog : public RoundDialog {
 public:
  KyRoundDialog() : RoundDialog("KyRoundDialog") {}
  KyRoundDialog(wxBitmap* background, wxBitmap* close_normal, wxBitmap* close_current, wxBitmap* close_pressed,
                wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                wxIntPtr reserved1 = 0, wxIntPtr reserved2 = 0, int drag_height = 25, int radius = 10,
                int border = 0, const wxPoint& title_pos = wxPoint(10, 5), const wxPoint& close_pos = wxPoint(10, 2));

 protected:
  // From (border, border) to (width - border, height - border), corners
  // radius x radius.
  void DoSetShape() override;

 private:
  wxDECLARE_DYNAMIC_CLASS(KyRoundDialog);
};

#endif
