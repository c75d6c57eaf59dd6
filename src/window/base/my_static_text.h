// A text over a lent background bitmap that can drag a given window: the
// captions of the output, page-range and preview panels.
#ifndef WINDOW_BASE_MY_STATIC_TEXT_H
#define WINDOW_BASE_MY_STATIC_TEXT_H

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/font.h>

class MyStaticText : public wxControl {
 public:
  MyStaticText() {}

  // window_to_move (not owned) is dragged by the text; null drags nothing.
  // The control keeps the size given: it does not fit itself to the text.
  virtual bool Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxFont& font,
                      wxWindow* window_to_move, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE,
                      const wxValidator& validator = wxDefaultValidator);

  // Lent: the caller keeps it alive and deletes it.
  void SetBackgroundBitmap(wxBitmap* bitmap) { background = bitmap; }
  wxBitmap* GetBackgroundBitmap() const { return background; }
  void FitToText();
  // The text for the next paint, without resizing or repainting.
  void AssignText(const wxString& text) { label = text; }
  // The text, fitted and repainted.
  void SetText(const wxString& text);
  wxString GetText() const { return label; }
  wxWindow* GetWindowToMove() const { return window_to_move; }

 protected:
  wxSize DoGetBestSize() const override;
  virtual void OnPaint(wxPaintEvent& event);
  virtual void EmptyHook() {}
  void OnLeftDown(wxMouseEvent& event);
  void OnMouseMove(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);

  wxFont font;
  wxString label;
  wxPoint drag_offset{0, 0};
  wxWindow* window_to_move = nullptr;
  wxBitmap* background = nullptr;

 private:
  wxDECLARE_DYNAMIC_CLASS(MyStaticText);
  wxDECLARE_EVENT_TABLE();
};

#endif
