#include "core/work_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/staged_output.h"
#include "core/app_util.h"
#include "core/service_text.h"

namespace {

// Less room than this on a disk counts as full.
constexpr unsigned long long kFullDiskBytes = 1ull << 20;

// Why dir is no folder to make files in; "" when it is one.
wxString FolderFault(const wxString& dir) {
  std::string narrow = ToServiceText(dir);
  struct stat st;
  if (narrow.empty() || stat(narrow.c_str(), &st) != 0) return "it does not exist and cannot be made";
  if (!S_ISDIR(st.st_mode)) return "it is not a folder";
  if (faccessat(AT_FDCWD, narrow.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return "it is read-only";
  return wxString();
}

// The same after a write there failed: also a folder gone since the run
// began, or a full disk.
wxString WriteFault(const wxString& dir) {
  const std::string narrow = ToServiceText(dir);
  struct stat st;
  // It was there when the run started.
  if (!narrow.empty() && lstat(narrow.c_str(), &st) != 0 && errno == ENOENT)
    return "it is no longer there (it was moved, renamed or removed during the conversion)";
  wxString fault = FolderFault(dir);
  if (!fault.empty()) return fault;
  struct statvfs disk;
  if (statvfs(narrow.c_str(), &disk) == 0) {
    // A failed write gives back the room it took: what is left is small.
    if (static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize < kFullDiskBytes ||
        (disk.f_files > 0 && disk.f_favail == 0))
      return "its disk is full";
  }
  return wxString();
}

// Disks that take no name holding these characters (FAT and exFAT).
const char kFatForbidden[] = "\"*:<>?\\|";

bool IsFatDisk(const std::string& dir) {
  struct statfs disk;
  return statfs(dir.c_str(), &disk) == 0 && (disk.f_type == 0x4d44 /* FAT */ || disk.f_type == 0x2011BAB0 /* exFAT */);
}

}  // namespace

bool IsUsableFolder(const wxString& dir) { return FolderFault(dir).empty(); }

bool HasFatForbiddenCharacter(const wxString& name) {
  for (wxUniChar c : name)
    if (c.GetValue() < 0x20 || (c.IsAscii() && std::strchr(kFatForbidden, static_cast<char>(c.GetValue()))))
      return true;
  return false;
}

wxString DescribeUnwritableOutputDir(const wxString& dir, const wxString& name) {
  if (dir.empty()) return wxString();
  wxString fault = WriteFault(dir);
  if (fault.empty() && HasFatForbiddenCharacter(name) && IsFatDisk(ToServiceText(dir)))
    fault = "its disk (FAT) takes no name holding any of the characters \" * : < > ? \\ | or a control "
            "character, and \"" + name + "\" holds one";
  if (fault.empty()) return wxString();
  return "The output folder \"" + dir + "\" cannot be written: " + fault +
         ". Choose another output folder, or make room or rename the file, and convert again.";
}

wxString DescribeUnusableWorkDir(bool afterFailedWrite) {
  const wxString dir = GetWorkDir();
  const wxString fault = afterFailedWrite ? WriteFault(dir) : FolderFault(dir);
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
