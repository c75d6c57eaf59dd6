// The test side of the staging faults seam (staging_faults.c): a test
// program that injects them runs itself again with the seam preloaded, so
// that the seam is in this process and in every program it starts.
#ifndef TESTS_SUPPORT_STAGING_FAULTS_H
#define TESTS_SUPPORT_STAGING_FAULTS_H

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace staging_faults {

constexpr char kVariable[] = "STAGING_FAULTS_FOR_TESTS";

// Sets the faults for this process and what it starts ("" for none).
inline void Set(const std::string& clauses) {
  if (clauses.empty()) unsetenv(kVariable);
  else setenv(kVariable, clauses.c_str(), 1);
}

// Runs this program again with `library` preloaded, unless it already is;
// the sanitizers' runtime is then told not to insist on coming first.
inline bool PreloadSelf(const char* library) {
  const char* preloaded = std::getenv("LD_PRELOAD");
  if (preloaded && std::strstr(preloaded, library)) return true;
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<char*> argv;
  for (size_t at = 0; at < line.size(); at += std::strlen(&line[at]) + 1) argv.push_back(&line[at]);
  if (argv.empty()) return false;
  argv.push_back(nullptr);
  std::string preload = std::string(library) + (preloaded && *preloaded ? std::string(":") + preloaded : "");
  setenv("LD_PRELOAD", preload.c_str(), 1);
  const char* asan = std::getenv("ASAN_OPTIONS");
  std::string options = std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "verify_asan_link_order=0";
  setenv("ASAN_OPTIONS", options.c_str(), 1);
  execv("/proc/self/exe", argv.data());
  return false;
}

}  // namespace staging_faults

#endif
