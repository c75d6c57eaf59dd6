// Small file functions of the program.
#ifndef CORE_FILE_UTIL_H
#define CORE_FILE_UTIL_H

#include <cstdint>
#include <string>

#include <wx/arrstr.h>
#include <wx/string.h>

class FileUtil {
 public:
  FileUtil() = delete;  // static members only

  // The order in which the file lists sort selected rows.
  static int CompareInts(int* a, int* b);
  static bool FileOrDirExists(const wxString& path);
  // Length in bytes, -1 when it is no regular file or cannot be opened for
  // reading. Never waits: a FIFO, socket or device is not opened.
  static int64_t GetFileLength(const wxString& path);
  // Something of that name exists but is no regular file: a folder, FIFO,
  // socket or device, which no conversion can read.
  static bool IsNonRegularFile(const wxString& path);
  // The whole of a regular file of at most limit bytes into *bytes; false for
  // anything else (missing, unreadable, larger, no regular file: never
  // opened, so never waited on).
  static bool ReadSmallFile(const wxString& path, int64_t limit, std::string* bytes);
  // Writes bytes as the new content of path through a fresh file beside it,
  // renamed over the old one: a write that fails (a full disk) leaves the old
  // file whole, and no half file behind. A link is followed to its file, and
  // an old file's permissions are kept. False when nothing was replaced.
  static bool ReplaceFile(const wxString& path, const std::string& bytes);
  // Creates one folder; an existing folder or a missing parent is left alone.
  static void MakeDir(const wxString& path);
  // Adds folder + "/" + name for every plain, visible file of the folder whose
  // lower-cased extension equals the wildcard's text after its last ".".
  static void FindFiles(const wxString& folder, wxArrayString& out, const wxString& wildcard);
};

#endif
