// A temporary folder of one test, removed with everything in it.
#ifndef LARKSPUR_TEST_TEMP_DIR_H
#define LARKSPUR_TEST_TEMP_DIR_H

#include <cstdlib>
#include <string>

#include "nettle.h"

class TempDir {
 public:
  TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/larkspur-XXXXXX";
    if (mkdtemp(&pattern[0])) path_ = pattern;
  }
  ~TempDir() {
    if (!path_.empty()) MVDeleteDir(path_.c_str());
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

#endif
