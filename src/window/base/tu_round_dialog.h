// The skinned dialogs: a shaped dialog drawn from one background image, with
// a white bold title and a close button, dragged by its top strip.
// TuRoundDialog is cut to the background's opaque pixels, KyRoundDialog to a
// rounded rectangle; everything else they share in RoundDialog and its
// create constructor in ShapedRoundDialog.
#ifndef WINDOW_BASE_TU_ROUND_DIALOG_H
#define WINDOW_BASE_TU_ROUND_DIALOG_H

#include <wx/bitmap.h>
#include <wx/dialog.h>

#include "window/base/ky_button.h"
#include "window/base/ky_title_label.h"

class RoundDialog : public wxDialog {
 public:
  enum { ID_CLOSE_BUTTON = 101 };

  ~RoundDialog() override;

  // Creates the dialog at the background's size, shapes it, and adds the
  // title and the close button. A missing or empty background is reported
  // and nothing is created (false).
  bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition);

  wxBitmap* GetBackground() const { return background; }
  KyTitleLabel* GetTitleLabel() const { return title_label; }
  KyButton* GetCloseButton() const { return close_button; }
  int GetDragHeight() const { return drag_height; }

  // Public, so a child covering the strip can hand its presses to the
  // dialog (Bind with the dialog as handler); the position is then the
  // child's.
  void OnLeftDown(wxMouseEvent& event);
  void OnMouseMove(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  // Shown modally it ends the loop with 101; shown modeless it is destroyed.
  void OnCloseButton(wxCommandEvent& event);

 protected:
  // className is the word of the precondition reports.
  explicit RoundDialog(const char* className) : class_name(className) {}
  RoundDialog(const char* className, wxBitmap* background, wxBitmap* close_normal, wxBitmap* close_current,
              wxBitmap* close_pressed, wxIntPtr reserved1, wxIntPtr reserved2, int drag_height, int radius,
              int border, const wxPoint& title_pos, const wxPoint& close_pos);

  virtual void DoSetShape() = 0;
  void OnEraseBackground(wxEraseEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);
  // Checks background under "class::method"; true when it can be drawn.
  bool CheckBackground(const char* method) const;

  const char* class_name;
  KyTitleLabel* title_label = nullptr;
  KyButton* close_button = nullptr;
  wxPoint drag_offset{0, 0};
  wxBitmap* background = nullptr;
  wxBitmap* close_normal = nullptr;
  wxBitmap* close_current = nullptr;
  wxBitmap* close_pressed = nullptr;
  wxIntPtr reserved1 = 0;
  wxIntPtr reserved2 = 0;
  int drag_height = 25;
  int radius = 10;
  int border = 0;
  wxPoint title_pos{10, 5};
  wxPoint close_pos{10, 2};

 private:
  wxDECLARE_EVENT_TABLE();
};

// The create constructor of a round dialog: Shaped names the class
// (Shaped::kClassName, the word of its precondition reports) and gives its
// outline (Shaped::Outline). The outline is taken here, not from a virtual
// of Shaped, because Create runs while this constructor does.
template <class Shaped>
class ShapedRoundDialog : public RoundDialog {
 public:
  // Owns background and the three close images (the close button takes
  // them over). reserved1 and reserved2 are kept and not read.
  ShapedRoundDialog(wxBitmap* background, wxBitmap* close_normal, wxBitmap* close_current,
                    wxBitmap* close_pressed, wxWindow* parent, wxWindowID id, const wxString& title,
                    const wxPoint& pos = wxDefaultPosition, wxIntPtr reserved1 = 0, wxIntPtr reserved2 = 0,
                    int drag_height = 25, int radius = 10, int border = 0, const wxPoint& title_pos = wxPoint(10, 5),
                    const wxPoint& close_pos = wxPoint(10, 2))
      : RoundDialog(Shaped::kClassName, background, close_normal, close_current, close_pressed, reserved1,
                    reserved2, drag_height, radius, border, title_pos, close_pos) {
    Create(parent, id, title, pos);
  }

 protected:
  ShapedRoundDialog() : RoundDialog(Shaped::kClassName) {}
  void DoSetShape() override { SetShape(Shaped::Outline(*background, radius, border)); }
};

class TuRoundDialog : public ShapedRoundDialog<TuRoundDialog> {
 public:
  static constexpr const char* kClassName = "TuRoundDialog";
  using ShapedRoundDialog::ShapedRoundDialog;
  TuRoundDialog() = default;

  // The background's opaque pixels; radius and border are kept, not used.
  static wxRegion Outline(const wxBitmap& background, int radius, int border);

 private:
  wxDECLARE_DYNAMIC_CLASS(TuRoundDialog);
};

#endif
