// The entries of a folder, sorted, for the clover tests.
#ifndef CLOVER_TESTS_FOLDER_NAMES_H
#define CLOVER_TESTS_FOLDER_NAMES_H

#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

// Gives the entries of dir without "." and "..", sorted; a folder that cannot be opened gives an
// empty list, just as an empty folder does.
inline std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    closedir(d);
  }
  // readdir's order is unspecified, so sorting lets tests compare the result with a fixed vector.
  std::sort(names.begin(), names.end());
  return names;
}

#endif
