// A title of the image menu bar: a control drawn from a normal and an
// activate image that owns one popup menu.
#ifndef WINDOW_BASE_KY_MENU_BUTTON_H
#define WINDOW_BASE_KY_MENU_BUTTON_H

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/menu.h>

class KyMenuButton : public wxControl {
 public:
  enum { NORMAL = 0, ACTIVATE = 1, DISABLED = 2 };

  KyMenuButton() {}
  // Owns menu and the two images from then on.
  KyMenuButton(wxMenu* menu, wxBitmap* normal, wxBitmap* activate, wxWindow* parent, wxWindowID id,
               const wxPoint& pos = wxDefaultPosition, long style = wxBORDER_NONE,
               const wxValidator& validator = wxDefaultValidator);
  ~KyMenuButton() override;

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition, long style = wxBORDER_NONE,
              const wxValidator& validator = wxDefaultValidator);

  void Activate();
  void Deactivate();
  int GetActivated() const { return activated; }
  // While on, entering and leaving the title switch its activate image.
  void SetHoverTracking(bool on) { hover_tracking = on; }
  bool IsHoverTracking() const { return hover_tracking; }
  // Borrowed: the bar's background, from which UpdateBackground cuts the
  // piece under the title.
  void SetParentBackground(wxBitmap* background) { parent_background = background; }
  void UpdateBackground();
  wxBitmap* GetBackgroundCrop() const { return background_crop; }
  wxMenu* GetMenu() const { return menu; }
  // Owned; an image it replaces is deleted.
  void SetMenu(wxMenu* newMenu);
  wxBitmap* GetImage(int index) const;
  void SetImage(int index, wxBitmap* image);

  bool Enable(bool enable = true) override;
  bool Disable() { return Enable(false); }

 protected:
  wxSize DoGetBestSize() const override;
  void OnPaint(wxPaintEvent& event);
  void OnEraseBackground(wxEraseEvent& event);
  void OnEnterWindow(wxMouseEvent& event);
  void OnLeaveWindow(wxMouseEvent& event);
  void OnLeftDown(wxMouseEvent& event);

  int activated = 0;
  bool hover_tracking = true;
  wxBitmap* images[3] = {nullptr, nullptr, nullptr};
  wxBitmap* background_crop = nullptr;
  wxBitmap* parent_background = nullptr;
  wxMenu* menu = nullptr;

 private:
  void Redraw();

  wxDECLARE_DYNAMIC_CLASS(KyMenuButton);
  wxDECLARE_EVENT_TABLE();
};

#endif
