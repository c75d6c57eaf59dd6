/*
 * Derives the program's folders and file paths. The program folder comes from the running
 * executable's path or an override, and the install folder is its parent. The output and work
 * folders lie under the documents folder and are made on the way. Also opens folders through the
 * desktop and formats byte counts.
 */
#include "core/app_util.h"

#include <wx/msgdlg.h>

#include "core/file_util.h"
#include "core/product_identity.h"
#include "core/service_text.h"
#include "platform.h"

wxString AppUtil::CutBeforeLastSlash(const wxString& path) {
  int slash = path.Find('/', true);
  // Example: "/opt/app/bin/conv" gives "/opt/app/bin". A slash only at index 0 gives "", as does
  // no slash at all.
  return slash == wxNOT_FOUND ? wxString() : path.Left(static_cast<size_t>(slash));
}

namespace {

wxString& ProgramDirOverride() {
  static wxString path;
  return path;
}

}  // namespace

wxString AppUtil::GetProgramDir() {
  const wxString& path = ProgramDirOverride();
  return path.empty() ? CutBeforeLastSlash(FromServiceText(os::ExecutablePath())) : path;
}

wxString AppUtil::SetProgramDir(const wxString& path) {
  wxString old = ProgramDirOverride();
  // Returns the previous override, empty when none was set, so a test can put it back.
  ProgramDirOverride() = path;
  return old;
}

wxString AppUtil::GetInstallDir() { return CutBeforeLastSlash(GetProgramDir()); }

void AppUtil::OpenFolder(const wxString& path) {
  if (!os::OpenFolder(ToServiceText(path))) TellNoOpener("folder", path);
}

void AppUtil::TellNoOpener(const wxString& kind, const wxString& what) {
  wxMessageBox("No program was found to open the " + kind + ":\n" + what, GetMessageCaption(),
               wxOK | wxICON_INFORMATION, nullptr);
}

wxString GetDocumentsDir() { return FromServiceText(os::DocumentsDir()); }

wxString GetTemplateDir() { return AppUtil::GetInstallDir() + "/Template/"; }

wxString GetOptionFilePath() { return AppUtil::GetInstallDir() + "/option.cfg"; }

wxString MakeDocumentsDir(const wxString& suffix) {
  wxString path = GetDocumentsDir();
  // The documents folder may be the root; never start the path with "//".
  if (path == "/") path.clear();
  // Example: with suffix " files" the first level is the maker name plus " files", and the product
  // folder is made below it.
  path += "/" + GetCompanyName() + suffix;
  FileUtil::MakeDir(path);
  path += "/" + GetProductName();
  FileUtil::MakeDir(path);
  return path;
}

wxString GetDefaultOutputDir() { return MakeDocumentsDir(wxString()); }

wxString GetWorkDir() { return MakeDocumentsDir(" files"); }

wxString GetConfigFilePath() { return GetWorkDir() + "/" + GetProductKey() + ".cfg"; }

wxString FormatFileSize(uint64_t bytes) {
  // Example: 1536 bytes gives 1.5KB, and 1023 gives 1023.0B, because each unit is kept only while
  // the next one is under 1.
  double b = static_cast<double>(bytes);
  double kb = b / 1024;
  if (kb < 1) return FormatFixed(b, 1) + "B";
  double mb = kb / 1024;
  if (mb < 1) return FormatFixed(kb, 1) + "KB";
  double gb = mb / 1024;
  if (gb < 1) return FormatFixed(mb, 1) + "MB";
  return FormatFixed(gb, 1) + "GB";
}
