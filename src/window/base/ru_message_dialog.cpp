/*
 * A modal message box whose controls are all built from the constructor. CreateControls lays out
 * an optional icon beside the message, a rule, and a right-aligned row of ok and cancel buttons,
 * then sizes and centres the dialog. The dialog owns its icon pointer whether the caller passed it
 * in or the theme fallback was loaded, and deletes it on destruction. Both button handlers end the
 * modal loop with the button's own id, so ShowModal returns ID_OK_BUTTON or ID_CANCEL_BUTTON.
 */
#include "window/base/ru_message_dialog.h"

#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "core/image_util.h"

wxIMPLEMENT_CLASS(RuMessageDialog, wxDialog);

wxBEGIN_EVENT_TABLE(RuMessageDialog, wxDialog)
  EVT_BUTTON(RuMessageDialog::ID_OK_BUTTON, RuMessageDialog::OnOk)
  EVT_BUTTON(RuMessageDialog::ID_CANCEL_BUTTON, RuMessageDialog::OnCancel)
wxEND_EVENT_TABLE()

RuMessageDialog::RuMessageDialog(wxWindow* parent, wxWindowID id, wxBitmap* iconBitmap, const wxString& message,
                                 const wxString& title, const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style, "dialog"), icon(iconBitmap) {
  CreateControls(message);
}

RuMessageDialog::~RuMessageDialog() {
  delete icon;
  icon = nullptr;
}

void RuMessageDialog::CreateControls(const wxString& message) {
  // The fallback is stored in icon, so the destructor deletes it like a bitmap the caller passed
  // in. The check below covers both a null result and a bitmap that is not ok.
  if (!icon) icon = ImageUtil::CreateThemeBitmap("image/base/information.png", wxBITMAP_TYPE_PNG);

  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  top->Add(row);
  // A theme without the image shows the text alone.
  if (icon && icon->IsOk())
    row->Add(new wxStaticBitmap(this, wxID_STATIC, *icon, wxDefaultPosition, wxDefaultSize, 0, "staticBitmap"), 0,
             wxTOP | wxBOTTOM | wxLEFT, 20);
  row->Add(new wxStaticText(this, wxID_ANY, message, wxDefaultPosition, wxDefaultSize, 0, "staticText"), 0,
           wxALIGN_CENTER_VERTICAL | wxALL, 20);
  top->Add(new wxStaticLine(this, wxID_STATIC, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL, "staticLine"), 0,
           wxEXPAND | wxALL, 0);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 0);
  ok_button = new wxButton(this, ID_OK_BUTTON, "ok", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
  cancel_button =
      new wxButton(this, ID_CANCEL_BUTTON, "cancel", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
  buttons->Add(ok_button, 0, wxALL, 5);
  buttons->Add(cancel_button, 0, wxALL, 5);

  SetSizer(top);
  // Fit sizes the dialog to its controls, and SetSizeHints makes that size the minimum. Only after
  // that is the dialog centred, so it is centred at its final size.
  top->Fit(this);
  top->SetSizeHints(this);
  Centre(wxBOTH);
}

void RuMessageDialog::SetButtonLabels(const wxString& ok, const wxString& cancel) {
  // These buttons exist only after CreateControls, which the constructor runs.
  ok_button->SetLabel(ok);
  cancel_button->SetLabel(cancel);
}

// EndModal hands the button's id to ShowModal as its result.
void RuMessageDialog::OnOk(wxCommandEvent&) { EndModal(ID_OK_BUTTON); }

void RuMessageDialog::OnCancel(wxCommandEvent&) { EndModal(ID_CANCEL_BUTTON); }
