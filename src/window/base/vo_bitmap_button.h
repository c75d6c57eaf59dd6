// The image button of the workspace: a copied piece of the parent's
// background (or a solid colour) with one image over it by state. Its mouse
// handlers are virtual so a derived button can change them. It sends the
// standard button-clicked event and does not capture the mouse.
#ifndef WINDOW_BASE_VO_BITMAP_BUTTON_H
#define WINDOW_BASE_VO_BITMAP_BUTTON_H

#include <memory>

#include <wx/bitmap.h>
#include <wx/control.h>

class VoBitmapButton : public wxControl {
 public:
  enum {
    STATE_NORMAL = 0,
    STATE_CURRENT = 1,
    STATE_PRESSED = 2,
    STATE_CLICKED = 3,
    STATE_LEFT = 4,
    STATE_DISABLED = 6
  };

  VoBitmapButton() {}
  VoBitmapButton(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE,
                 const wxValidator& validator = wxDefaultValidator);
  // Deletes normal, current and pressed (one bitmap held twice once); the
  // disabled image is lent and left alone.
  ~VoBitmapButton() override;

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE,
              const wxValidator& validator = wxDefaultValidator);

  // Owned from here on; an image replaced this way is not deleted.
  void SetNormalBitmap(wxBitmap* bitmap) { normal = bitmap; }
  void SetPressedBitmap(wxBitmap* bitmap) { pressed = bitmap; }
  void SetCurrentBitmap(wxBitmap* bitmap) { current = bitmap; }
  // Lent: the caller keeps it alive as long as the button (often the normal image).
  void SetDisabledBitmap(wxBitmap* bitmap) { disabled = bitmap; }
  // A disabled image of the button's own, deleted with it.
  void SetOwnDisabledBitmap(wxBitmap* bitmap) {
    own_disabled.reset(bitmap);
    disabled = bitmap;
  }
  // Copies the piece of the parent's background under the button.
  void SetBackgroundBitmap(const wxBitmap& bitmap);
  // From now on the button paints this colour instead of a background bitmap.
  bool SetBackgroundColour(const wxColour& colour) override;

  bool Enable(bool enable = true) override;
  int GetState() const { return state; }

  virtual void OnEnter(wxMouseEvent& event);
  virtual void OnLeave(wxMouseEvent& event);
  virtual void OnLeftDown(wxMouseEvent& event);
  virtual void OnLeftDClick(wxMouseEvent& event);
  virtual void OnLeftUp(wxMouseEvent& event);
  virtual bool Disable();

 protected:
  wxSize DoGetBestSize() const override;
  void OnPaint(wxPaintEvent& event);
  void ChangeState(int newState, bool erase = true);

  wxBitmap background;
  bool has_background = false;
  wxBitmap* normal = nullptr;
  wxBitmap* pressed = nullptr;
  wxBitmap* current = nullptr;
  wxBitmap* disabled = nullptr;
  int state = STATE_NORMAL;

 private:
  std::unique_ptr<wxBitmap> own_disabled;

  wxDECLARE_DYNAMIC_CLASS(VoBitmapButton);
  wxDECLARE_EVENT_TABLE();
};

#endif
