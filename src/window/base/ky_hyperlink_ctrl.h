// An underlined text that opens a web address in the browser. Drawn by
// itself: GTK's native link button ignores the size it is given.
#ifndef WINDOW_BASE_KY_HYPERLINK_CTRL_H
#define WINDOW_BASE_KY_HYPERLINK_CTRL_H

#include <wx/bitmap.h>
#include <wx/control.h>

class KyHyperlinkCtrl : public wxControl {
 public:
  KyHyperlinkCtrl() {}
  ~KyHyperlinkCtrl() override;

  bool Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxString& url,
              const wxPoint& pos = wxDefaultPosition);

  // Also resizes the control to its text.
  bool SetFont(const wxFont& font) override;
  // Owned; drawn under the text when the control erases.
  void SetBackgroundImage(wxBitmap* bitmap);
  const wxString& GetText() const { return label; }
  const wxString& GetURL() const { return url; }

 protected:
  void OnPaint(wxPaintEvent& event);
  void OnEraseBackground(wxEraseEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnEnterWindow(wxMouseEvent& event);
  void OnLeaveWindow(wxMouseEvent& event);

  wxString label;
  wxString url;
  wxBitmap* background_ = nullptr;

 private:
  void FitToText();

  wxDECLARE_DYNAMIC_CLASS(KyHyperlinkCtrl);
  wxDECLARE_EVENT_TABLE();
};

#endif
