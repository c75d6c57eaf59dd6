// The round dialog cut as a rounded rectangle (radius and border of its
// create constructor) instead of to its background's pixels.
#ifndef WINDOW_BASE_KY_ROUND_DIALOG_H
#define WINDOW_BASE_KY_ROUND_DIALOG_H

#include "window/base/tu_round_dialog.h"

class KyRoundDialog : public ShapedRoundDialog<KyRoundDialog> {
 public:
  static constexpr const char* kClassName = "KyRoundDialog";
  using ShapedRoundDialog::ShapedRoundDialog;
  KyRoundDialog() = default;

  // From (border, border) to (width - border, height - border), corners
  // radius x radius.
  static wxRegion Outline(const wxBitmap& background, int radius, int border);

 private:
  wxDECLARE_DYNAMIC_CLASS(KyRoundDialog);
};

#endif
