// A plain message dialog: an icon, a text, and "ok" and "cancel" buttons
// whose ids (50, 51) are what ShowModal returns.
#ifndef WINDOW_BASE_RU_MESSAGE_DIALOG_H
#define WINDOW_BASE_RU_MESSAGE_DIALOG_H

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/dialog.h>

class RuMessageDialog : public wxDialog {
 public:
  enum { ID_OK_BUTTON = 50, ID_CANCEL_BUTTON = 51 };

  // Owns icon; without one it shows the theme's information image.
  RuMessageDialog(wxWindow* parent, wxWindowID id, wxBitmap* icon, const wxString& message,
                  const wxString& title, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                  long style = wxDEFAULT_DIALOG_STYLE);
  ~RuMessageDialog() override;

  virtual void CreateControls(const wxString& message);
  void SetButtonLabels(const wxString& ok, const wxString& cancel);

  wxButton* GetOkButton() const { return ok_button; }
  wxButton* GetCancelButton() const { return cancel_button; }
  wxBitmap* GetIcon() const { return icon; }

 protected:
  void OnOk(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);

  wxButton* ok_button = nullptr;
  wxButton* cancel_button = nullptr;
  wxBitmap* icon = nullptr;

 private:
  wxDECLARE_CLASS(RuMessageDialog);
  wxDECLARE_EVENT_TABLE();
};

#endif
