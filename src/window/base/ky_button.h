// A push button drawn from images and cut to the opaque pixels of its normal
// image: the close button of the round dialogs and the about box's OK button.
// It erases with the piece of its parent's background under it and sends the
// standard button-clicked event.
#ifndef WINDOW_BASE_KY_BUTTON_H
#define WINDOW_BASE_KY_BUTTON_H

#include <wx/bitmap.h>
#include <wx/control.h>

class KyButton : public wxControl {
 public:
  enum { STATE_NORMAL = 0, STATE_CURRENT = 1, STATE_PRESSED = 2 };

  KyButton() {}
  // Owns normal, current, pressed, focus and disabled (each but normal may be
  // null; one bitmap given twice is deleted once); parentBackground is
  // borrowed and may be null.
  KyButton(wxBitmap* parentBackground, wxBitmap* normal, wxBitmap* current, wxBitmap* pressed, wxWindow* parent,
           wxWindowID id, const wxPoint& pos = wxDefaultPosition, wxBitmap* focus = nullptr,
           wxBitmap* disabled = nullptr);
  ~KyButton() override;

  // Sized to the normal image (0 x 0 when it is missing), cut to its shape.
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition);
  // Cuts the button to the bitmap's opaque pixels when its image has a mask.
  void DoSetShape(const wxBitmap& bitmap);
  bool Enable(bool enable = true) override;

  int GetState() const { return state; }

 protected:
  wxSize DoGetBestSize() const override;

  void OnPaint(wxPaintEvent& event);
  void OnEraseBackground(wxEraseEvent& event);
  void OnFocusChanged(wxFocusEvent& event);
  void OnEnterWindow(wxMouseEvent& event);
  void OnLeaveWindow(wxMouseEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);

  wxBitmap* parent_background = nullptr;
  int state = STATE_NORMAL;
  wxBitmap* normal = nullptr;
  wxBitmap* current = nullptr;
  wxBitmap* pressed = nullptr;
  wxBitmap* focus = nullptr;
  wxBitmap* disabled = nullptr;

 private:
  void ChangeState(int newState);
  // Checks normal under "KyButton::method"; true when it can be used.
  bool CheckNormal(const char* method) const;

  wxDECLARE_DYNAMIC_CLASS(KyButton);
  wxDECLARE_EVENT_TABLE();
};

#endif
