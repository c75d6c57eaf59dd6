/*
 * Builds a modal question: a read-only combo of conversion modes, two bold-headed explanation
 * paragraphs, a do-not-show check box and an OK button, all placed by hand on one panel. Create
 * lays the widgets out from the first label's position and widens the dialog to fit the first
 * paragraph. The caller then runs ShowModal and reads GetMode and IsDontShowAgain. fontSize must
 * be set before Create, since every label's font is derived from it there.
 */
#include "window/panel/tu_dialog.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/stattext.h>

#include "window/base/field_size.h"

// No factory: the dialog is never created by name.
wxIMPLEMENT_ABSTRACT_CLASS(TuDialog, wxDialog);

wxBEGIN_EVENT_TABLE(TuDialog, wxDialog)
  EVT_BUTTON(ID_MODE_OK, TuDialog::OnOk)
wxEND_EVENT_TABLE()

TuDialog::TuDialog(wxWindow* parent, wxWindowID id, const wxString& mode, const wxArrayString& choices,
                   const wxString& caption, const wxPoint& pos, const wxSize& size, long style) {
  // Always 12 here, so another size needs the default constructor, then SetFontSize, then Create.
  fontSize = 12;
  Create(parent, id, mode, choices, caption, pos, size, style);
}

bool TuDialog::Create(wxWindow* parent, wxWindowID id, const wxString& mode, const wxArrayString& choices,
                      const wxString& caption, const wxPoint& pos, const wxSize& size, long style) {
  if (!wxDialog::Create(parent, id, caption, pos, size, style, "dialog")) return false;
  auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");

  wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  font.SetPointSize(fontSize);
  // Captures font by reference, so each label takes the font's state at the moment it is made; the
  // bold and normal switches below rely on that.
  auto text = [&](const wxString& label, const wxPoint& at, const wxSize& extent = wxDefaultSize) {
    auto* label_ = new wxStaticText(panel, wxID_ANY, label, at, extent, 0, "staticText");
    label_->SetFont(font);
    // Measured again in its own font.
    if (extent == wxDefaultSize) {
      wxClientDC dc(label_);
      dc.SetFont(font);
      const wxSize needed = dc.GetTextExtent(label);
      // Only grows. With a measured width of 75 and a toolkit width of 60, the label becomes 75
      // wide.
      label_->SetSize(std::max(needed.x, label_->GetSize().x), std::max(needed.y, label_->GetSize().y));
    }
    return label_;
  };

  wxStaticText* question = text("To convert PDF to ePub,please select conversion mode: ", wxPoint(10, 20), wxSize(200, 20));
  const wxPoint at = question->GetPosition();
  const wxSize extent = question->GetSize();
  const int x = at.x;
  const int y = at.y;

  // Sits just right of the question: if the label keeps its 200x20, the combo starts at x 10+200+3
  // = 213 and y 20-5 = 15.
  modeCombo = new wxComboBox(panel, ID_MODE_COMBO, wxString(), wxPoint(x + extent.x + 3, y - 5), wxSize(110, 28),
                             choices, wxCB_READONLY | wxCB_DROPDOWN, wxDefaultValidator, "comboBox");
  // 110 x 28, or wider where GTK needs room for the longest choice and the
  // drop-down button.
  modeCombo->SetSize(FieldSize(modeCombo, wxSize(110, 28)));
  // A given mode wins, otherwise the first choice; with neither, the combo stays empty and GetMode
  // returns an empty string.
  if (!mode.empty())
    modeCombo->SetValue(mode);
  else if (!choices.empty())
    modeCombo->SetValue(choices[0]);

  // With the question at y 20 and 20 high, the mode section starts at 60; every later row is a
  // fixed offset from it.
  const int y0 = y + extent.y + 20;
  font.MakeBold();
  wxStaticText* textLabel = text("Text Mode:", wxPoint(x, y0));
  wxStaticText* imageLabel = text("Image Mode:", wxPoint(x, y0 + 60));
  font.SetWeight(wxFONTWEIGHT_NORMAL);
  // A paragraph continues its bold label, never under it (GTK's bold fonts
  // are wider than the 70 and 80 pixels the labels were given).
  auto after = [](wxStaticText* label, int x_) { return std::max(x_, label->GetRect().GetRight() + 5); };

  const wxString firstLine = "All contents of PDF will be converted except for images in PDF.";
  text(firstLine, wxPoint(after(textLabel, x + 70), y0));
  {
    wxClientDC dc(panel);
    dc.SetFont(font);
    // Adds 110 pixels of margin to the first paragraph and never shrinks the dialog: text 400 wide
    // on a 450 dialog gives 510, while a 600 dialog stays as it is.
    const int wanted = dc.GetTextExtent(firstLine).x + 110;
    const wxSize now = GetSize();
    if (wanted > now.x) SetSize(wanted, now.y);
  }
  text("Besides, you can copy contents of output ePub files.", wxPoint(x, y0 + 20));
  text("Convert PDF to ePub without any changes, but the output", wxPoint(after(imageLabel, x + 80), y0 + 60));
  text("ePub files' contents can't be copied.", wxPoint(x, y0 + 80));

  checkBox = new wxCheckBox(panel, ID_MODE_DONT_SHOW, "Do not show this message again", wxPoint(x, y0 + 120),
                            wxDefaultSize, 0, wxDefaultValidator, "check");
  okButton = new wxButton(panel, ID_MODE_OK, "OK", wxPoint(362, y0 + 140), wxDefaultSize, 0, wxDefaultValidator, "button");
  // Runs after any widening, so the final size is centred.
  Centre(wxBOTH);
  return true;
}

wxString TuDialog::GetMode() const { return modeCombo ? modeCombo->GetValue() : wxString(); }

bool TuDialog::IsDontShowAgain() const { return checkBox && checkBox->GetValue(); }

void TuDialog::OnOk(wxCommandEvent&) { EndModal(ID_MODE_OK); }
