// The file and folder dialogs and the browser, behind one replaceable call
// each: the window tests answer in their place (a native dialog cannot be
// given paths from outside).
#ifndef CORE_DIALOG_SEAM_H
#define CORE_DIALOG_SEAM_H

#include <functional>

#include <wx/arrstr.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/string.h>

// Shows the dialog modally; on wxID_OK *paths holds the chosen paths.
int ShowFileDialog(wxFileDialog& dialog, wxArrayString* paths);
// Shows the dialog modally; on wxID_OK *path holds the chosen folder.
int ShowDirDialog(wxDirDialog& dialog, wxString* path);
// Opens a web address in the default browser.
bool OpenInBrowser(const wxString& url);

using FileDialogRunner = std::function<int(wxFileDialog& dialog, wxArrayString* paths)>;
using DirDialogRunner = std::function<int(wxDirDialog& dialog, wxString* path)>;
using BrowserOpener = std::function<bool(const wxString& url)>;
// Each setter returns the runner it replaces; an empty one restores the default.
FileDialogRunner SetFileDialogRunner(FileDialogRunner runner);
DirDialogRunner SetDirDialogRunner(DirDialogRunner runner);
BrowserOpener SetBrowserOpener(BrowserOpener opener);

#endif
