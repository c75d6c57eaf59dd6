// A push button with six image slots, cut to the opaque pixels of its normal
// image by the image's mask colour. It sends the standard button-clicked event.
#ifndef WINDOW_BASE_KY_DECORATION_BUTTON_H
#define WINDOW_BASE_KY_DECORATION_BUTTON_H

#include <wx/bitmap.h>
#include <wx/control.h>

class KYDecorationButton : public wxControl {
 public:
  enum { STATE_NORMAL = 0, STATE_PRESSED = 2, STATE_CLICKED = 3, STATE_CURRENT = 5 };
  // Slots; SLOT_SPARE is kept and deleted, never drawn.
  enum { SLOT_NORMAL = 0, SLOT_DISABLED = 1, SLOT_PRESSED = 2, SLOT_SPARE = 3, SLOT_FOCUS = 4, SLOT_CURRENT = 5,
         SLOT_COUNT = 6 };

  KYDecorationButton() {}
  // Owns normal.
  KYDecorationButton(wxBitmap* normal, wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                     long style = wxBORDER_NONE, const wxValidator& validator = wxDefaultValidator);
  // Deletes every slot's bitmap, one held in two slots once.
  ~KYDecorationButton() override;

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition, long style = wxBORDER_NONE,
              const wxValidator& validator = wxDefaultValidator);

  // Sets the normal, current, pressed and spare slots, owned from then on;
  // the images they replace are not deleted.
  void SetBitmaps(wxBitmap* normal, wxBitmap* current, wxBitmap* pressed, wxBitmap* spare);
  // By slot (SLOT_NORMAL ... SLOT_CURRENT); null, or ignored, outside them.
  wxBitmap* GetBitmap(int slot) const;
  void SetBitmap(int slot, wxBitmap* bitmap);
  int GetState() const { return state; }
  void SetState(int newState) { state = newState; }

  bool Enable(bool enable = true) override;
  bool Disable();

 protected:
  wxSize DoGetBestSize() const override;

  void OnPaint(wxPaintEvent& event);
  void OnFocusChanged(wxFocusEvent& event);
  void OnEnterWindow(wxMouseEvent& event);
  void OnLeaveWindow(wxMouseEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);

  int state = STATE_NORMAL;
  wxBitmap* bitmaps[SLOT_COUNT] = {};

 private:
  void ChangeState(int newState);

  wxDECLARE_DYNAMIC_CLASS(KYDecorationButton);
  wxDECLARE_EVENT_TABLE();
};

#endif
