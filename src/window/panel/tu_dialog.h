// The question asked before a PDF-to-EPUB run: text or page images, and
// whether to ask again.
#ifndef WINDOW_PANEL_TU_DIALOG_H
#define WINDOW_PANEL_TU_DIALOG_H

#include <wx/arrstr.h>
#include <wx/dialog.h>

class wxButton;
class wxCheckBox;
class wxComboBox;

// ID_MODE_OK is both the button's id and the code ShowModal returns after OK.
enum {
  ID_MODE_DONT_SHOW = 20,
  ID_MODE_OK = 5120,
  ID_MODE_COMBO = 5121,
};

class TuDialog : public wxDialog {
 public:
  // Creates nothing; SetFontSize before Create.
  TuDialog() {}
  // Builds at once with font size 12; SetFontSize has no effect afterwards.
  TuDialog(wxWindow* parent, wxWindowID id, const wxString& mode, const wxArrayString& choices,
           const wxString& caption, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
           long style = wxDEFAULT_DIALOG_STYLE);

  // Read only by Create.
  void SetFontSize(int size) { fontSize = size; }
  bool Create(wxWindow* parent, wxWindowID id, const wxString& mode, const wxArrayString& choices,
              const wxString& caption, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
              long style = wxDEFAULT_DIALOG_STYLE);

  wxString GetMode() const;
  bool IsDontShowAgain() const;

  void OnOk(wxCommandEvent& event);

 private:
  // Children of the dialog's panel, destroyed with it. They are null until Create makes them,
  // which GetMode and IsDontShowAgain check.
  wxCheckBox* checkBox = nullptr;
  wxComboBox* modeCombo = nullptr;
  wxButton* okButton = nullptr;
  int fontSize = 12;

  wxDECLARE_DYNAMIC_CLASS_NO_COPY(TuDialog);
  wxDECLARE_EVENT_TABLE();
};

#endif
