// The caption bar of the frameless main window: its piece of the screen
// image with the application icon, the title, a minimize and a close button;
// dragging it moves the application's top window.
#ifndef WINDOW_TOPLEVEL_TITLE_WINDOW_H
#define WINDOW_TOPLEVEL_TITLE_WINDOW_H

#include <wx/bitmap.h>

#include "window/base/tu_piece_window.h"

class KyTitleLabel;
class VoBitmapButton;

class TitleWindow : public TuPieceWindow {
 public:
  TitleWindow() {}
  // Owns background once created (see TuPieceWindow::Create).
  TitleWindow(wxBitmap* background, wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE, const wxString& name = "panel");

  // Where the title label and the minimize button go; before Create.
  void SetTitlePos(int x, int y) { title_pos = wxPoint(x, y); }
  void SetButtonsPos(int x, int y) { buttons_pos = wxPoint(x, y); }
  wxPoint GetTitlePos() const { return title_pos; }
  wxPoint GetButtonsPos() const { return buttons_pos; }

  // False, with no child made and background not taken, when the panel
  // cannot be created.
  bool Create(wxBitmap* background, wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE, const wxString& name = "panel");

  virtual void OnPaint(wxPaintEvent& event);
  virtual void OnLeftDown(wxMouseEvent& event);
  virtual void OnLeftUp(wxMouseEvent& event);
  virtual void OnMouseMove(wxMouseEvent& event);

  void OnCloseButton(wxCommandEvent& event);
  void OnMinimizeButton(wxCommandEvent& event);

 protected:
  wxSize DoGetBestSize() const override;

 private:
  VoBitmapButton* MakeButton(wxWindowID id, const char* folder, const char* stem, const wxPoint& pos);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);

  wxPoint drag_offset{0, 0};
  wxPoint title_pos{34, 7};
  wxPoint buttons_pos{701, 5};
  // Read from the theme once, already 16 x 16; none when the theme lacks it.
  wxBitmap icon;

  wxDECLARE_DYNAMIC_CLASS(TitleWindow);
  wxDECLARE_EVENT_TABLE();
};

#endif
