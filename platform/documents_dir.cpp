/*
 * Finds the user's documents folder and the running executable's path. DocumentsDir settles the
 * home and config folders, then hands each line of user-dirs.dirs to ParseDocumentsLine with the
 * home path. The first line that parses wins; otherwise home is the answer.
 */
#include "platform.h"

#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <unistd.h>

namespace os {
namespace {

std::string HomeDir() {
  // An empty HOME counts as unset, so the password database is asked next, and "/" is the last
  // resort.
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

// A lone "/" is kept, so the root stays a path; "/home/u//" gives "/home/u".
std::string StripTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// One line of user-dirs.dirs: XDG_DOCUMENTS_DIR="$HOME/Documents".
bool ParseDocumentsLine(const std::string& line, const std::string& home, std::string* out) {
  const std::string key = "XDG_DOCUMENTS_DIR=";
  size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos || line.compare(start, key.size(), key) != 0) return false;
  std::string value = line.substr(start + key.size());
  // A quoted value ends at the next quote; an unquoted one runs to the end of the line.
  if (value.size() >= 2 && value.front() == '"') {
    size_t close = value.find('"', 1);
    if (close == std::string::npos) return false;
    value = value.substr(1, close - 1);
  }
  if (value.compare(0, 5, "$HOME") == 0) {
    value = home + value.substr(5);
  } else if (value.empty() || value[0] != '/') {
    return false;
  }
  std::string folder = StripTrailingSlash(value);
  // "$HOME/" alone means the user has no documents folder of its own.
  *out = folder;
  return true;
}

}  // namespace

std::string DocumentsDir() {
  std::string home = StripTrailingSlash(HomeDir());
  std::string config;
  // XDG_CONFIG_HOME counts only when it is absolute.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
    config = xdg;
  } else {
    config = home + "/.config";
  }
  // A missing file leaves the stream failed, the loop never runs, and home is returned.
  std::ifstream in(config + "/user-dirs.dirs");
  std::string line, folder;
  while (std::getline(in, line)) {
    if (ParseDocumentsLine(line, home, &folder)) return folder;
  }
  return home;
}

std::string ExecutablePath() {
  char buffer[4096];
  // readlink does not add a terminator, so the string is built from the returned length n.
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return "";
  return std::string(buffer, static_cast<size_t>(n));
}

}  // namespace os
