#include "copy_file.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "foxglove_service.h"
#include "nettle.h"

FILE* OpenForWriting(const char* path) {
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  FILE* file = fdopen(fd, "wb");
  if (!file) close(fd);
  return file;
}

int CopyFile(const char* source, const char* destination) {
  FILE* in = std::fopen(source, "rb");
  if (!in) return FOXGLOVE_ERR_INPUT;
  FILE* out = OpenForWriting(destination);
  if (!out) {
    std::fclose(in);
    return FOXGLOVE_ERR_INPUT;
  }
  char block[4096];
  bool failed = false;
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, in)) > 0) {
    if (std::fwrite(block, 1, got, out) != got) {
      failed = true;
      break;
    }
  }
  if (std::ferror(in)) failed = true;
  std::fclose(in);
  if (std::fclose(out) != 0) failed = true;
  return failed ? FOXGLOVE_ERR_INPUT : 0;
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
