#include "staged_folder.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>

#include "common/utf8.h"
#include "nettle.h"

namespace {

bool IsRealFolder(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Missing(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

// A new folder named after `near` (hidden, a random ending) beside it.
std::string MakeFreshFolder(const std::string& near) {
  size_t slash = near.rfind('/');
  std::string parent = slash == std::string::npos ? std::string() : near.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? near : near.substr(slash + 1);
  // Room for the ending within a file name's 255 bytes.
  name.resize(common::Utf8SafeCut(name.data(), name.size(), 200));
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string path = parent + "." + name + ".part-";
    for (int i = 0; i < 8; ++i) path += kLetters[random() % (sizeof kLetters - 1)];
    if (mkdir(path.c_str(), 0777) == 0) return path;
    if (errno != EEXIST) break;
  }
  return "";
}

}  // namespace

StagedFolder::~StagedFolder() {
  if (!path_.empty()) MVDeleteDir(path_.c_str());
}

bool StagedFolder::Create(const std::string& target) {
  if (!path_.empty()) MVDeleteDir(path_.c_str());
  target_ = target;
  path_.clear();
  if (!Missing(target) && !IsRealFolder(target)) return false;
  path_ = MakeFreshFolder(target);
  return !path_.empty();
}

bool StagedFolder::Commit() {
  if (path_.empty()) return false;
  if (renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) == 0) {
    path_.clear();
    return true;
  }
  // A file system without the flag: nothing stands there, so a plain rename.
  if (errno == EINVAL && Missing(target_) && rename(path_.c_str(), target_.c_str()) == 0) {
    path_.clear();
    return true;
  }
  if (!IsRealFolder(target_)) return false;
  // Swap the two in one step; the old folder then goes under the staging name.
  if (renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) != 0) {
    // A file system that cannot swap: move the old folder aside first.
    std::string aside = MakeFreshFolder(target_);
    if (aside.empty() || rename(target_.c_str(), aside.c_str()) != 0) {
      if (!aside.empty()) MVDeleteDir(aside.c_str());
      return false;
    }
    if (rename(path_.c_str(), target_.c_str()) != 0) {
      rename(aside.c_str(), target_.c_str());
      return false;
    }
    MVDeleteDir(aside.c_str());
    path_.clear();
    return true;
  }
  // path_ now holds the old folder, which the destructor removes.
  MVDeleteDir(path_.c_str());
  path_.clear();
  return true;
}
