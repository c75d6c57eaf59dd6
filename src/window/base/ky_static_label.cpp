/*
 * Draws its text in its own font and colour over the piece of a borrowed parent background, which
 * is painted during erase. The control's size is the extent of the text, both at Create and after
 * every text or font change.
 */
#include "window/base/ky_static_label.h"

#include <wx/dcclient.h>

#include "window/base/parent_background.h"
#include "window/base/text_extent.h"
#include "window/base/toolkit_check.h"

wxIMPLEMENT_DYNAMIC_CLASS(KyStaticLabel, wxControl);

wxBEGIN_EVENT_TABLE(KyStaticLabel, wxControl)
  EVT_PAINT(KyStaticLabel::OnPaint)
  EVT_ERASE_BACKGROUND(KyStaticLabel::OnEraseBackground)
wxEND_EVENT_TABLE()

KyStaticLabel::KyStaticLabel(wxBitmap* parent_background, const wxString& label, wxWindow* parent, wxWindowID id,
                             const wxPoint& pos, const wxFont& font, const wxColour& colour)
    : parent_background(parent_background), label(label), font(font), colour(colour) {
  // The members are set in the initializer first, because Create sizes the control from the label
  // and font.
  Create(parent, id, pos);
}

bool KyStaticLabel::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos) {
  // The erase event draws the parent's piece before every paint.
  SetBackgroundStyle(wxBG_STYLE_ERASE);
  return wxControl::Create(parent, id, pos, TextExtent(label, font), wxBORDER_NONE, wxDefaultValidator,
                           "control");
}

// SetSize here keeps the top-left corner. Refresh and Update repaint at once, so the new text and
// the background piece show immediately.
void KyStaticLabel::FitToText() {
  SetSize(TextExtent(label, font));
  Refresh();
  Update();
}

void KyStaticLabel::SetText(const wxString& text) {
  label = text;
  FitToText();
}

void KyStaticLabel::SetTextFont(const wxFont& newFont) {
  font = newFont;
  FitToText();
}

wxSize KyStaticLabel::DoGetBestSize() const { return TextExtent(label, font); }

void KyStaticLabel::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  if (font.IsOk()) dc.SetFont(font);
  // An invalid colour falls back to black.
  dc.SetTextForeground(colour.IsOk() ? colour : *wxBLACK);
  // Transparent mode leaves the erased background visible around the glyphs.
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  dc.DrawText(label, 0, 0);
}

void KyStaticLabel::OnEraseBackground(wxEraseEvent& event) {
  // Without a parent background, the check reports it and the label erases with nothing.
  TOOLKIT_CHECK(parent_background != NULL, "KyStaticLabel::OnEraseBackground");
  if (!parent_background) return;
  DrawParentBackgroundPiece(this, event, parent_background, "KyStaticLabel::OnEraseBackground");
}
