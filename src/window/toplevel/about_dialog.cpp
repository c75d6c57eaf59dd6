#include "window/toplevel/about_dialog.h"

#include <wx/dcclient.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/stattext.h>

#include "core/domain_option.h"
#include "core/image_util.h"
#include "core/product_identity.h"
#include "window/base/ky_hyperlink_ctrl.h"
#include "window/base/text_extent.h"

namespace {

wxBitmap* OkImage(const char* state) {
  return ImageUtil::CreateThemeBitmap(wxString::Format("image/about/ok-%s.png", state), wxBITMAP_TYPE_PNG);
}

// Centred on the width (integer division, so a text wider than the
// background gets a negative x).
void CentreAt(wxWindow* window, int width, int y) { window->Move((width - window->GetSize().x) / 2, y); }

wxStaticText* MakeLine(wxWindow* panel, const wxString& text, const wxFont& font, int width, int y) {
  auto* line = new wxStaticText(panel, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 0, "staticText");
  line->SetFont(font);
  line->SetSize(TextExtent(text, font));
  CentreAt(line, width, y);
  return line;
}

}  // namespace

wxBEGIN_EVENT_TABLE(AboutDialog, TuRoundDialog)
  EVT_BUTTON(ID_ABOUT_OK, AboutDialog::OnCloseButton)
wxEND_EVENT_TABLE()

AboutDialog::AboutDialog(wxBitmap* background, wxBitmap* close_normal, wxBitmap* close_current,
                         wxBitmap* close_pressed, wxWindow* parent, wxWindowID id, const wxString& title,
                         const wxPoint& pos, wxIntPtr reserved1, wxIntPtr reserved2)
    : TuRoundDialog(background, close_normal, close_current, close_pressed, parent, id, title, pos, reserved1,
                    reserved2, 25, 10, 1, wxPoint(10, 5), wxPoint(12, 5)) {
  if (!background || !background->IsOk() || GetChildren().empty()) return;
  const int width = background->GetWidth();

  auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, background->GetSize(),
                            wxBORDER_NONE | wxTAB_TRAVERSAL, "panel");
  panel->SetBackgroundStyle(wxBG_STYLE_PAINT);
  panel->Bind(wxEVT_PAINT, [this, panel](wxPaintEvent&) {
    wxPaintDC dc(panel);
    if (GetBackground() && GetBackground()->IsOk()) dc.DrawBitmap(*GetBackground(), 0, 0, true);
  });
  panel->Bind(wxEVT_LEFT_DOWN, &RoundDialog::OnLeftDown, static_cast<RoundDialog*>(this));
  // GTK draws later siblings over earlier ones, and raising a child does not
  // change that order: the title and the close button, made before the panel
  // that covers the whole dialog, move onto it at the same places. The panel
  // is hidden meanwhile, or the toolkit would show them again only at idle.
  panel->Hide();
  if (title_label) title_label->Reparent(panel);
  if (close_button) close_button->Reparent(panel);
  panel->Show();

  new KyButton(background, OkImage("normal"), OkImage("current"), OkImage("pressed"), panel, ID_ABOUT_OK,
               wxPoint(340, 240));

  const wxFont gui = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  MakeLine(panel, GetMessageCaption() + " " + GetVersion(), gui.Bold(), width, CAPTION_Y);
  wxStaticText* notice = MakeLine(panel, GetRightsNotice(), gui, width, NOTICE_Y);
  notice->SetForegroundColour(wxColour(0x5A, 0x67, 0x78));

  auto* link = new KyHyperlinkCtrl;
  link->Create(panel, wxID_ANY, "Product Support Page", theDomainOption ? GetSupportUrl() : wxString());
  link->SetName("hyperlink");
  CentreAt(link, width, LINK_Y);
  const wxRect at = link->GetRect();
  link->SetBackgroundImage(ImageUtil::CreateSubBitmap(*background, at.x, at.y, at.width, at.height));
}

wxString AboutDialog::GetRightsNotice() {
  return "Copyright (C) 2012 " + GetCompanyName() + ". All rights reserved.";
}
