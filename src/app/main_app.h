// The application object: settings, theme and image handlers, then the main
// window of the edition this build names.
#ifndef APP_MAIN_APP_H
#define APP_MAIN_APP_H

#include <wx/app.h>
#include <wx/string.h>

#include "core/domain_config.h"

class MainFrame;
class wxWindow;

// The run-time class name of the edition frame this build creates.
extern const char* const kEditionClassName;

class MainApp : public wxApp {
 public:
  bool OnInit() override;
  int OnExit() override;
};

wxDECLARE_APP(MainApp);

// Creates the edition frame by its run-time class name. Null, with the reason
// in *error, when the class is not registered or does not derive from MainFrame.
MainFrame* CreateEditionFrame(const wxString& className, wxString* error);
// Start-up's main window: the edition frame created by name, laid out with
// ID_MAIN_FRAME and the title, made the top window and shown. Null, with the
// reason in *error and nothing left behind, when it cannot be made.
MainFrame* OpenMainWindow(const wxString& className, const wxString& title, wxString* error);

// The once-only notice of start-up, over parent: which of the program's own
// folders and files cannot be used and what will not work then. Nothing
// when all can be used.
void ShowUnusableFoldersNotice(wxWindow* parent);

#endif
