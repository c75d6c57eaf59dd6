// The page-margins dialog: the four margins of option.cfg, checked against
// the page size before they are stored.
#ifndef WINDOW_TOPLEVEL_VO_OPTION_DIALOG_H
#define WINDOW_TOPLEVEL_VO_OPTION_DIALOG_H

#include <functional>

#include <wx/dialog.h>

class wxSpinCtrl;

// The page in pixels: no top + bottom or left + right margin may exceed it.
constexpr int kMarginPageHeight = 841;
constexpr int kMarginPageWidth = 595;
constexpr int kDefaultMargin = 40;

class VoOptionDialog : public wxDialog {
 public:
  VoOptionDialog() {}

  virtual bool Create(wxWindow* parent, wxWindowID id, const wxString& title,
                      const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);

  void OnOk(wxCommandEvent& event);
  void OnCancel(wxCommandEvent& event);
  void OnReset(wxCommandEvent& event);

 private:
  wxSpinCtrl* topSpin = nullptr;
  wxSpinCtrl* bottomSpin = nullptr;
  wxSpinCtrl* leftSpin = nullptr;
  wxSpinCtrl* rightSpin = nullptr;

  wxDECLARE_DYNAMIC_CLASS_NO_COPY(VoOptionDialog);
  wxDECLARE_EVENT_TABLE();
};

#endif
