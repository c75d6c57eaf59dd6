// A text label that looks transparent on a skinned parent: it erases with
// the piece of the parent's background under it and sizes itself to its text.
#ifndef WINDOW_BASE_KY_STATIC_LABEL_H
#define WINDOW_BASE_KY_STATIC_LABEL_H

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/control.h>
#include <wx/font.h>

class KyStaticLabel : public wxControl {
 public:
  KyStaticLabel() {}
  // parent_background is borrowed: it stays with its owner.
  KyStaticLabel(wxBitmap* parent_background, const wxString& label, wxWindow* parent, wxWindowID id,
                const wxPoint& pos, const wxFont& font, const wxColour& colour);

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos);

  // Both resize the label to its text, keeping its top-left corner.
  void SetText(const wxString& text);
  void SetTextFont(const wxFont& font);
  const wxString& GetText() const { return label; }
  const wxFont& GetTextFont() const { return font; }
  const wxColour& GetTextColour() const { return colour; }

 protected:
  wxSize DoGetBestSize() const override;
  void OnPaint(wxPaintEvent& event);
  void OnEraseBackground(wxEraseEvent& event);

  wxBitmap* parent_background = nullptr;
  wxString label;
  wxFont font;
  wxColour colour;

 private:
  void FitToText();

  wxDECLARE_DYNAMIC_CLASS(KyStaticLabel);
  wxDECLARE_EVENT_TABLE();
};

#endif
