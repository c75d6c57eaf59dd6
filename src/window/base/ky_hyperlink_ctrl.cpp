/*
 * Draws its label at the top-left in an underlined font, over an owned background image painted
 * when the control erases. The control is resized to the text whenever the font changes. Hovering
 * shows a hand cursor, and a left press opens the stored address.
 */
#include "window/base/ky_hyperlink_ctrl.h"

#include <wx/dcclient.h>

#include "core/dialog_seam.h"
#include "window/base/parent_background.h"
#include "window/base/text_extent.h"
#include "window/base/toolkit_check.h"

wxIMPLEMENT_DYNAMIC_CLASS(KyHyperlinkCtrl, wxControl);

wxBEGIN_EVENT_TABLE(KyHyperlinkCtrl, wxControl)
  EVT_PAINT(KyHyperlinkCtrl::OnPaint)
  EVT_LEFT_DOWN(KyHyperlinkCtrl::OnLeftDown)
  EVT_LEAVE_WINDOW(KyHyperlinkCtrl::OnLeaveWindow)
  EVT_ENTER_WINDOW(KyHyperlinkCtrl::OnEnterWindow)
wxEND_EVENT_TABLE()

KyHyperlinkCtrl::~KyHyperlinkCtrl() { delete background_; }

bool KyHyperlinkCtrl::Create(wxWindow* parent, wxWindowID id, const wxString& text, const wxString& address,
                             const wxPoint& pos) {
  // The erase style makes the erase event run before every paint, so the background image is drawn
  // under the text.
  SetBackgroundStyle(wxBG_STYLE_ERASE);
  if (!wxControl::Create(parent, id, pos, wxDefaultSize, wxBORDER_NONE, wxDefaultValidator, "control"))
    return false;
  // The label must be stored before SetFont below, because SetFont resizes the control to this
  // text.
  label = text;
  url = address;
  SetForegroundColour(*wxBLUE);
  SetFont(GetFont().Underlined());
  FitToText();
  // Bound only once the window exists, so erasing before Create succeeds never reaches the
  // handler.
  Bind(wxEVT_ERASE_BACKGROUND, &KyHyperlinkCtrl::OnEraseBackground, this);
  return true;
}

void KyHyperlinkCtrl::FitToText() { SetSize(TextExtent(label, GetFont())); }

bool KyHyperlinkCtrl::SetFont(const wxFont& font) {
  bool result = wxControl::SetFont(font);
  FitToText();
  return result;
}

void KyHyperlinkCtrl::SetBackgroundImage(wxBitmap* bitmap) {
  // Passing the image already held keeps it alive instead of deleting it; a null clears the image.
  if (bitmap != background_) delete background_;
  background_ = bitmap;
}

void KyHyperlinkCtrl::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  dc.SetFont(GetFont());
  dc.DrawText(label, 0, 0);
}

void KyHyperlinkCtrl::OnEraseBackground(wxEraseEvent& event) {
  // Without an image the check reports it and nothing is drawn.
  TOOLKIT_CHECK_MSG(background_, "background image should set.");
  if (background_) DrawOnEraseDC(this, event, *background_, false);
}

void KyHyperlinkCtrl::OnEnterWindow(wxMouseEvent&) { SetCursor(wxCursor(wxCURSOR_HAND)); }

// The null cursor restores the default pointer.
void KyHyperlinkCtrl::OnLeaveWindow(wxMouseEvent&) { SetCursor(wxNullCursor); }

// The address opens on the press itself, not on release.
void KyHyperlinkCtrl::OnLeftDown(wxMouseEvent&) { OpenInBrowser(url); }
