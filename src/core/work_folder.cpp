#include "core/work_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/staged_output.h"
#include "core/app_util.h"
#include "core/service_text.h"

namespace {

// Why dir is no folder to make files in; "" when it is one.
wxString FolderFault(const wxString& dir) {
  std::string narrow = ToServiceText(dir);
  struct stat st;
  if (narrow.empty() || stat(narrow.c_str(), &st) != 0) return "it does not exist and cannot be made";
  if (!S_ISDIR(st.st_mode)) return "it is not a folder";
  if (faccessat(AT_FDCWD, narrow.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return "it is read-only";
  return wxString();
}

}  // namespace

bool IsUsableFolder(const wxString& dir) { return FolderFault(dir).empty(); }

wxString DescribeUnusableWorkDir() {
  const wxString dir = GetWorkDir();
  const wxString fault = FolderFault(dir);
  if (fault.empty()) return wxString();
  return "The work folder \"" + dir + "\" cannot be used: " + fault +
         ". The settings are not saved, the daily log is not written, and conversions that need the work "
         "folder (to EPUB, PDF to Word, MOBI to PDF) fail.";
}

wxString DescribeUnusableFolders(const wxString& settingsFile, const wxString& outputDir) {
  wxString text = DescribeUnusableWorkDir();
  struct stat st;
  const std::string settings = ToServiceText(settingsFile);
  // Start-up has written the template when the file was missing.
  if (text.empty() && (settings.empty() || stat(settings.c_str(), &st) != 0 || !S_ISREG(st.st_mode)))
    text = "The settings file \"" + settingsFile +
           "\" cannot be written: it is not a file. The folders chosen now are not remembered.";
  const wxString outputFault = FolderFault(outputDir);
  if (!outputFault.empty())
    text += (text.empty() ? "" : "\n\n") + ("The output folder \"" + outputDir + "\" cannot be used: " +
                                            outputFault + ". Choose another output folder before converting.");
  return text;
}

void RemoveDeadJobFolders() {
  const std::string dir = ToServiceText(GetWorkDir());
  if (!dir.empty()) common::RemoveDeadTemporaryFolders(dir);
}
