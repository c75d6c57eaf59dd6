/*
 * Builds the page-margins dialog: one notebook page with top, bottom, left and right spin
 * controls, loaded from theDomainOption, or 0 when there is none. Every control is placed at an
 * absolute position measured from controls made before it, so the order of creation carries the
 * layout. Ok checks that the vertical and horizontal sums fit the page, stores and saves the
 * margins, and closes the dialog. Cancel closes without storing. Reset only sets the four fields
 * to kDefaultMargin; nothing is stored until Ok.
 */
#include "window/toplevel/vo_option_dialog.h"

#include <algorithm>

#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/debug.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "core/domain_option.h"
#include "core/product_identity.h"
#include "window/base/field_size.h"

// Lets the dialog be made in two steps: default constructor, then Create.
wxIMPLEMENT_DYNAMIC_CLASS(VoOptionDialog, wxDialog);

namespace {
enum { ID_OPTION_OK = 1, ID_OPTION_CANCEL = 2, ID_OPTION_RESET = 3 };
}

wxBEGIN_EVENT_TABLE(VoOptionDialog, wxDialog)
  EVT_BUTTON(ID_OPTION_OK, VoOptionDialog::OnOk)
  EVT_BUTTON(ID_OPTION_CANCEL, VoOptionDialog::OnCancel)
  EVT_BUTTON(ID_OPTION_RESET, VoOptionDialog::OnReset)
wxEND_EVENT_TABLE()

bool VoOptionDialog::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                            const wxSize& size) {
  // A null parent is reported to the assert handler, if one is set, but creation goes on.
  if (!parent && wxTheAssertHandler)
    wxTheAssertHandler(__FILE__, __LINE__, "Create", "parent != NULL",
                       "Parent window is NULL,set to get relative offset ");
  if (!wxDialog::Create(parent, id, title, pos, size, wxDEFAULT_DIALOG_STYLE, "dialog")) return false;

  // Placed at the client area's origin so that its page shows.
  auto* notebook = new wxAuiNotebook(this, wxID_ANY, wxPoint(0, 0), wxSize(430, 200),
                                     wxAUI_NB_TOP | wxAUI_NB_TAB_SPLIT | wxAUI_NB_TAB_MOVE |
                                         wxAUI_NB_TAB_EXTERNAL_MOVE | wxAUI_NB_SCROLL_BUTTONS | wxBORDER_NONE);
  auto* page = new wxPanel(notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);

  // The order is top, bottom, left, right, the same as in fields[] further down.
  const int initial[] = {
      theDomainOption ? static_cast<int>(theDomainOption->GetTopMargin()) : 0,
      theDomainOption ? static_cast<int>(theDomainOption->GetBottomMargin()) : 0,
      theDomainOption ? static_cast<int>(theDomainOption->GetLeftMargin()) : 0,
      theDomainOption ? static_cast<int>(theDomainOption->GetRightMargin()) : 0,
  };
  auto label = [&](const wxString& text, int x, int y) { return new wxStaticText(page, wxID_ANY, text, wxPoint(x, y)); };
  // Each field's range is 0 to limit: top and bottom up to 841, left and right up to 595.
  auto spin = [&](int limit, int value) {
    auto* field = new wxSpinCtrl(page, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                 wxSP_ARROW_KEYS, 0, limit, value);
    // 80 x 22, or GTK's smallest spin button where that is larger.
    field->SetSize(FieldSize(field, wxSize(80, 22)));
    return field;
  };
  // A field vertically centred on its label's row.
  auto centredY = [](wxStaticText* label_, wxSpinCtrl* field) {
    // For example, a label at y 20 and 16 high, with a field 22 high, gives 20 - (22 - 16) / 2 =
    // 17.
    return label_->GetPosition().y - (field->GetSize().y - label_->GetSize().y) / 2;
  };
  auto right = [](wxWindow* window) { return window->GetPosition().x + window->GetSize().x; };

  wxStaticText* topLabel = label("Top:", 14, 20);
  topSpin = spin(kMarginPageHeight, initial[0]);
  // The field sits 10 pixels right of its label; its "(pixels)" label sits on its right edge.
  topSpin->Move(right(topLabel) + 10, centredY(topLabel, topSpin));
  label("(pixels)", right(topSpin), 20);

  // The second column starts 60 pixels plus a field's width past the top label. With the label
  // ending at 44 and an 80-wide field, that is 184.
  wxStaticText* bottomLabel = label("Bottom:", right(topLabel) + 60 + topSpin->GetSize().x, 20);
  bottomSpin = spin(kMarginPageHeight, initial[1]);
  // It shares the top field's y, so the row stays level even if the labels differ in height.
  bottomSpin->Move(right(bottomLabel) + 10, topSpin->GetPosition().y);
  label("(pixels)", right(bottomSpin), 20);

  // With 22-high fields the second row's labels sit at y 62.
  const int row2 = topSpin->GetSize().y + 40;
  wxStaticText* leftLabel = label("Left:", 14, row2);
  leftSpin = spin(kMarginPageWidth, initial[2]);
  // Both columns of fields line up under the first row's fields.
  leftSpin->Move(topSpin->GetPosition().x, centredY(leftLabel, leftSpin));
  label("(pixels)", right(leftSpin), row2);

  label("Right:", right(topLabel) + 60 + leftSpin->GetSize().x, row2);
  rightSpin = spin(kMarginPageWidth, initial[3]);
  rightSpin->Move(bottomSpin->GetPosition().x, leftSpin->GetPosition().y);
  label("(pixels)", right(rightSpin), row2);

  // GTK's spin controls are wider than 80 pixels: the page and the dialog
  // grow to hold every control.
  const int buttonsY = topSpin->GetSize().y + leftSpin->GetSize().y + 60;
  // With 22-high fields, buttonsY is 104, so the height needs 160 and the 200 minimum wins.
  const wxSize pageSize(std::max(430, right(rightSpin) + 60), std::max(200, buttonsY + 26 + 30));
  notebook->SetSize(pageSize);
  // The client area only grows, never shrinks below its current size.
  SetClientSize(std::max(GetClientSize().x, pageSize.x), std::max(GetClientSize().y, pageSize.y));
  // With a 430-wide page, Cancel sits at x 340, Ok at 260 and Reset at 20, all on the buttonsY
  // row.
  const int cancelX = std::min(GetSize().x, pageSize.x) - 70 - 20;
  new wxButton(page, ID_OPTION_RESET, "Reset", wxPoint(20, buttonsY), wxSize(70, 26));
  new wxButton(page, ID_OPTION_CANCEL, "Cancel", wxPoint(cancelX, buttonsY), wxSize(70, 26));
  new wxButton(page, ID_OPTION_OK, "Ok", wxPoint(cancelX - 80, buttonsY), wxSize(70, 26));

  wxSpinCtrl* fields[] = {topSpin, bottomSpin, leftSpin, rightSpin};
  for (int i = 0; i < 4; ++i) fields[i]->SetValue(initial[i]);

  // The page is added only after all its controls exist and the notebook has its final size.
  notebook->AddPage(page, "Margins");
  notebook->Layout();
  return true;
}

// On a failed check, the message shows and the dialog stays open with the values as entered.
void VoOptionDialog::OnOk(wxCommandEvent&) {
  const int top = topSpin->GetValue();
  const int bottom = bottomSpin->GetValue();
  const int left = leftSpin->GetValue();
  const int right = rightSpin->GetValue();
  // A sum equal to the page size passes: top 441 plus bottom 400 is 841 and is accepted, while 442
  // plus 400 is refused.
  if (top + bottom > kMarginPageHeight) {
    wxMessageBox(wxString::Format("Top value add Bottom value can not bigger than %d.", kMarginPageHeight),
                 GetProductTitle(), wxOK | wxCENTRE, nullptr);
    return;
  }
  if (left + right > kMarginPageWidth) {
    wxMessageBox(wxString::Format("Left value add Right value can not bigger than %d.", kMarginPageWidth),
                 GetProductTitle(), wxOK | wxCENTRE, nullptr);
    return;
  }
  // The margins are set in memory before saving. A failed save only warns, and the dialog still
  // closes with wxID_OK.
  if (theDomainOption) {
    theDomainOption->SetMargins(top, bottom, left, right);
    // option.cfg sits in the install folder, which may not be writable.
    if (!theDomainOption->Save())
      wxMessageBox("The margins could not be saved to option.cfg. They apply until the program exits.",
                   GetProductTitle(), wxOK | wxICON_WARNING | wxCENTRE, nullptr);
  }
  EndModal(wxID_OK);
}

void VoOptionDialog::OnCancel(wxCommandEvent&) { EndModal(wxID_CANCEL); }

void VoOptionDialog::OnReset(wxCommandEvent&) {
  for (wxSpinCtrl* field : {topSpin, bottomSpin, leftSpin, rightSpin}) field->SetValue(kDefaultMargin);
}
