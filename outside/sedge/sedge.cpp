#include "sedge.h"

#include <zip.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Regular files under folder/relative, as "/" paths relative to folder, sorted
// so that the same folder always gives the same container.
bool ListFiles(const std::string& folder, const std::string& relative, std::vector<std::string>& out) {
  std::string path = relative.empty() ? folder : folder + "/" + relative;
  DIR* dir = opendir(path.c_str());
  if (!dir) return false;
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::string child = relative.empty() ? name : relative + "/" + name;
    struct stat st;
    if (lstat((folder + "/" + child).c_str(), &st) != 0) return false;
    if (S_ISDIR(st.st_mode)) {
      if (!ListFiles(folder, child, out)) return false;
    } else if (S_ISREG(st.st_mode)) {
      out.push_back(child);
    }  // links, sockets and devices stay out of the book
  }
  return true;
}

bool AddFile(zip_t* archive, const std::string& folder, const std::string& name, bool stored) {
  zip_source_t* source = zip_source_file(archive, (folder + "/" + name).c_str(), 0, -1);
  if (!source) return false;
  zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(source);
    return false;
  }
  return zip_set_file_compression(archive, index, stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0) == 0;
}

}  // namespace

int MV_CreateEpubFromDir(const char* folder, const char* outputEpub) {
  if (!folder || !*folder || !outputEpub || !*outputEpub) return SEDGE_ERR_ARGUMENT;
  std::string root = folder;
  while (root.size() > 1 && root.back() == '/') root.pop_back();

  struct stat st;
  if (lstat((root + "/mimetype").c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return SEDGE_ERR_NO_MIMETYPE;
  std::vector<std::string> files;
  if (!ListFiles(root, "", files)) return SEDGE_ERR_READ_DIR;

  // libzip writes into a temporary file beside the output and renames it over
  // the output only when zip_close succeeds; zip_discard removes it.
  int error = 0;
  zip_t* archive = zip_open(outputEpub, ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) return SEDGE_ERR_CREATE;
  bool ok = AddFile(archive, root, "mimetype", true);
  for (size_t i = 0; ok && i < files.size(); ++i) {
    if (files[i] != "mimetype") ok = AddFile(archive, root, files[i], false);
  }
  if (!ok) {
    zip_discard(archive);
    return SEDGE_ERR_ADD;
  }
  if (zip_close(archive) != 0) {
    zip_discard(archive);
    return SEDGE_ERR_WRITE;
  }
  return 0;
}
