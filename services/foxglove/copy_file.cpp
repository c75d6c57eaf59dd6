/*
 * Copies a folder tree one entry at a time. CopyFileOrDir walks one folder, makes each subfolder
 * with MVMkdir and recurses into it, and hands every other entry to CopyFile, which turns the
 * common copy routine's result into 0 or the input error code.
 */
#include "copy_file.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>

#include "common/files.h"
#include "foxglove_service.h"
#include "nettle.h"

int CopyFile(const char* source, const char* destination) {
  return common::CopyFileTo(source, destination) == common::CopyResult::kCopied ? 0 : FOXGLOVE_ERR_INPUT;
}

int CopyFileOrDir(const char* sourceFolder, const char* destinationFolder) {
  DIR* dir = opendir(sourceFolder);
  if (!dir) return errno == ENOENT ? 0 : -1;
  int result = 0;
  while (dirent* entry = readdir(dir)) {
    if (!std::strcmp(entry->d_name, ".") || !std::strcmp(entry->d_name, "..")) continue;
    std::string from = std::string(sourceFolder) + "/" + entry->d_name;
    std::string to = std::string(destinationFolder) + "/" + entry->d_name;
    struct stat st;
    // stat follows symbolic links, so a link to a folder is copied as a folder and a dangling link
    // ends the copy with -1.
    if (stat(from.c_str(), &st) != 0) {
      result = -1;
    } else if (S_ISDIR(st.st_mode)) {
      MVMkdir(to.c_str());
      result = CopyFileOrDir(from.c_str(), to.c_str());
    } else {
      result = CopyFile(from.c_str(), to.c_str()) == 0 ? 0 : -1;
    }
    if (result != 0) break;
  }
  closedir(dir);
  return result;
}
