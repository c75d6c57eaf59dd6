// The well-known folders every path starts from, opening a folder, and the
// size text of the file lists.
#ifndef CORE_APP_UTIL_H
#define CORE_APP_UTIL_H

#include <cstdint>

#include <wx/string.h>

class AppUtil {
 public:
  AppUtil() = delete;  // static members only

  // The folder of the running program (its real path, not argv[0]), or the
  // one set in its place.
  static wxString GetProgramDir();
  // Puts another folder in place of the program's (tests run beside the
  // staged program); "" restores it. Returns the folder it replaces.
  static wxString SetProgramDir(const wxString& path);
  // The parent of the program folder: option.cfg, Themes/, Template/.
  static wxString GetInstallDir();
  // Shows the folder in the desktop's file manager; tells the user when the
  // desktop has no program for it.
  static void OpenFolder(const wxString& path);
  // The notice of a folder or web page (what) that no program could open.
  static void TellNoOpener(const wxString& kind, const wxString& what);

  // The rule both folders follow: the text cut before its last "/", "" when
  // it holds none.
  static wxString CutBeforeLastSlash(const wxString& path);
};

wxString GetDocumentsDir();
wxString GetTemplateDir();
wxString GetOptionFilePath();
wxString GetDefaultOutputDir();
wxString GetWorkDir();
wxString GetConfigFilePath();
// documents + "/" + maker + suffix, then + "/" + product; both levels created.
wxString MakeDocumentsDir(const wxString& suffix);

// "%.1fB", "%.1fKB", "%.1fMB" or "%.1fGB" in steps of 1024.
wxString FormatFileSize(uint64_t bytes);

#endif
