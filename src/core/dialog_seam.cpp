/*
 * Routes the file dialog, folder dialog and browser through replaceable function objects held in
 * function-local statics. When one is set, it answers in the dialog's place. Otherwise the real
 * modal dialog runs, and its chosen paths are copied out only on wxID_OK. Setters swap in a runner
 * and hand back the previous one.
 */
#include "core/dialog_seam.h"

#include <utility>

#include "core/app_util.h"
#include "core/service_text.h"
#include "platform.h"

namespace {
FileDialogRunner& FileRunner() {
  static FileDialogRunner runner;
  return runner;
}
DirDialogRunner& DirRunner() {
  static DirDialogRunner runner;
  return runner;
}
BrowserOpener& Browser() {
  static BrowserOpener opener;
  return opener;
}
}  // namespace

int ShowFileDialog(wxFileDialog& dialog, wxArrayString* paths) {
  // A set runner alone decides the result and the paths, and the dialog is never shown.
  if (FileRunner()) return FileRunner()(dialog, paths);
  int result = dialog.ShowModal();
  if (result == wxID_OK && paths) dialog.GetPaths(*paths);
  return result;
}

int ShowDirDialog(wxDirDialog& dialog, wxString* path) {
  if (DirRunner()) return DirRunner()(dialog, path);
  int result = dialog.ShowModal();
  if (result == wxID_OK && path) *path = dialog.GetPath();
  return result;
}

bool OpenInBrowser(const wxString& url) {
  if (Browser()) return Browser()(url);
  // The desktop's opener, as for folders: one notice of our own when there
  // is none, not the toolkit's error.
  if (os::OpenUrl(ToServiceText(url))) return true;
  AppUtil::TellNoOpener("web page", url);
  return false;
}

FileDialogRunner SetFileDialogRunner(FileDialogRunner runner) { return std::exchange(FileRunner(), std::move(runner)); }
DirDialogRunner SetDirDialogRunner(DirDialogRunner runner) { return std::exchange(DirRunner(), std::move(runner)); }
BrowserOpener SetBrowserOpener(BrowserOpener opener) { return std::exchange(Browser(), std::move(opener)); }
