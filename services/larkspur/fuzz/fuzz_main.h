// The libFuzzer entry of a target: one scratch folder per process (mkdtemp,
// removed at exit); anything the input makes the code write outside its
// folders stops the run like a crash.
#ifndef LARKSPUR_FUZZ_MAIN_H
#define LARKSPUR_FUZZ_MAIN_H

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_inputs.h"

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
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/larkspur-fuzz-XXXXXX";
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

}  // namespace fuzz

#endif
