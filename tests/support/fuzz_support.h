// What every fuzz target shares: one scratch folder per process (mkdtemp,
// removed at exit), Check, which stops the run like a crash when the input
// made the code do something wrong besides crashing, and small file helpers
// for the targets' inputs and their regression tests.
#ifndef TESTS_SUPPORT_FUZZ_SUPPORT_H
#define TESTS_SUPPORT_FUZZ_SUPPORT_H

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "nettle.h"

namespace fuzz {

inline std::string& ScratchPath() {
  static std::string path;
  return path;
}

inline void RemoveScratch() { MVDeleteDir(ScratchPath().c_str()); }

inline const std::string& Scratch() {
  std::string& path = ScratchPath();
  if (path.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/converter-fuzz-XXXXXX";
    if (!mkdtemp(&pattern[0])) std::abort();
    path = pattern;
    std::atexit(RemoveScratch);
  }
  return path;
}

inline void Check(const std::string& wrong) {
  if (wrong.empty()) return;
  std::fprintf(stderr, "%s\n", wrong.c_str());
  std::abort();
}

inline std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* e = readdir(dir))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.insert(e->d_name);
    closedir(dir);
  }
  return names;
}

// "" when `folder` holds nothing but `expected`.
inline std::string Unexpected(const std::string& folder, const std::set<std::string>& expected) {
  for (const std::string& name : Entries(folder))
    if (!expected.count(name)) return "written outside its folders: " + folder + "/" + name;
  return "";
}

inline bool WriteFile(const std::string& path, const void* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

inline std::string ReadFile(const std::string& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
  }
  return text;
}

}  // namespace fuzz

#endif
