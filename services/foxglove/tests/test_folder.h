// A temporary folder per test, and small file helpers.
#ifndef FOXGLOVE_TESTS_TEST_FOLDER_H
#define FOXGLOVE_TESTS_TEST_FOLDER_H

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

#include "nettle.h"

class TestFolder {
 public:
  // Builds the folder under TMPDIR, or /tmp when that is unset or empty; mkdtemp fills in the six
  // X's of the pattern in place.
  TestFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/foxglove-XXXXXX";
    // When mkdtemp fails, path_ stays empty and the destructor removes nothing.
    if (char* made = mkdtemp(&pattern[0])) path_ = made;
  }
  ~TestFolder() {
    if (!path_.empty()) MVDeleteDir(path_.c_str());
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// While it lives, files may not grow past `bytes`: writes beyond fail (EFBIG)
// as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // Ignoring SIGXFSZ makes a write past the limit fail as a call instead of raising a signal
    // that ends the process.
    signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limit = old_;
    // Only the soft limit changes, and the destructor restores the saved pair.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
  // The temporary stream closes at the end of the statement, so the file is complete on return.
  std::ofstream(path, std::ios::binary) << text;
}

inline bool IsDir(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a link to a folder is not a folder here.
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

inline bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

#endif
