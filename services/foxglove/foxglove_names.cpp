/*
 * Works out the output folder from the index page path and refuses layouts where that folder
 * overlaps the CHM or the template. SplitOutputNames is string work only; MakeOutputNames compares
 * canonical realpath results with a prefix test that respects path components.
 */
#include "foxglove_names.h"

#include <climits>
#include <cstdlib>

namespace {

std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// True when path is folder or lies below it (both canonical).
bool IsWithin(const std::string& path, const std::string& folder) {
  if (path.empty() || folder.empty()) return false;
  // The root holds every canonical path, and the prefix test below would wrongly need a slash
  // after it.
  if (folder == "/") return true;
  // Folder /a/b holds /a/b and /a/b/c but not /a/bc: the character after the prefix must be a
  // slash.
  return path.compare(0, folder.size(), folder) == 0 &&
         (path.size() == folder.size() || path[folder.size()] == '/');
}

}  // namespace

bool SplitOutputNames(const char* indexHtmlPath, OutputNames& names) {
  std::string path(indexHtmlPath);
  size_t slash = path.rfind('/');
  std::string parent = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  // Only the last dot is cut: "a.b.html" gives base "a.b", while "notes" keeps its whole name, so
  // the folder equals the page path.
  size_t dot = file.rfind('.');
  names.baseName = dot == std::string::npos ? file : file.substr(0, dot);
  names.folder = parent + names.baseName;
  return !names.baseName.empty() && names.baseName != "." && names.baseName != "..";
}

bool MakeOutputNames(const char* indexHtmlPath, const char* chmPath, const char* templateDir,
                     OutputNames& names) {
  if (!SplitOutputNames(indexHtmlPath, names)) return false;
  std::string path(indexHtmlPath);
  size_t slash = path.rfind('/');
  std::string parent = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);

  std::string realParent = RealPath(parent.empty() ? std::string(".") : parent);
  if (realParent.empty()) return true;  // no parent folder: nothing there to harm
  // The folder is built on the real parent, so it can be compared while it does not exist yet.
  std::string folder = (realParent == "/" ? std::string() : realParent) + "/" + names.baseName;
  std::string chm = RealPath(chmPath);
  std::string templ = RealPath(templateDir);
  if (!chm.empty() && RealPath(path) == chm) return false;  // the index page would replace the CHM
  return !IsWithin(chm, folder) && !IsWithin(templ, folder) && !IsWithin(folder, templ);
}
