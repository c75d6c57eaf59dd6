// Runs epubcheck on a book for tests: how many errors (fatal ones included)
// and warnings it reports, and its whole output.
//   EpubcheckResult check = RunEpubcheck(path);
//   EXPECT_TRUE(check.ran); EXPECT_EQ(check.errors, 0) << check.output;
// Needs the platform library (os::RunProcess).
#ifndef TESTS_SUPPORT_EPUBCHECK_H
#define TESTS_SUPPORT_EPUBCHECK_H

#include "platform.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

struct EpubcheckResult {
  bool ran = false;   // java and epubcheck started and gave a verdict
  int errors = 0;     // ERROR and FATAL messages
  int warnings = 0;   // WARNING messages
  std::vector<std::string> warningLines;
  std::string output;
};

inline EpubcheckResult RunEpubcheck(const std::string& epub,
                                    const std::string& jar = "/usr/share/java/epubcheck.jar") {
  EpubcheckResult result;
  std::string log = epub + ".epubcheck.txt";
  os::ProcessOptions options;
  options.timeoutMs = 180000;
  options.outputFile = log;
  // A short run gains nothing from the optimising compiler and parallel
  // collector; without them a check takes a third of the processor time.
  os::ProcessResult run = os::RunProcess(
      {"java", "-XX:TieredStopAtLevel=1", "-XX:+UseSerialGC", "-XX:CICompilerCount=1", "-jar", jar, epub}, options);
  {
    std::ifstream in(log, std::ios::binary);
    result.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::remove(log.c_str());
  std::istringstream lines(result.output);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("ERROR(", 0) == 0 || line.rfind("FATAL(", 0) == 0) ++result.errors;
    if (line.rfind("WARNING(", 0) == 0) {
      ++result.warnings;
      result.warningLines.push_back(line);
    }
  }
  result.ran = run.started && !run.timedOut && result.output.find("EPUBCheck completed") != std::string::npos;
  return result;
}

// The test fails unless epubcheck ran and found no error in the book.
inline void ExpectValidEpub(const std::string& epub) {
  EpubcheckResult check = RunEpubcheck(epub);
  EXPECT_TRUE(check.ran) << epub << "\n" << check.output;
  EXPECT_EQ(check.errors, 0) << epub << "\n" << check.output;
}

#endif
