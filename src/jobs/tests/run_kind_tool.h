// Running the developer tool run_kind from a test: what it printed and how
// it ended.
#ifndef JOBS_TESTS_RUN_KIND_TOOL_H
#define JOBS_TESTS_RUN_KIND_TOOL_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform.h"
#include "test_folder.h"

// Runs the tool with `args` after its path, waits up to 100 s, and returns what it printed, read
// back from run.txt in `scratch`; `exitCode`, when given, receives the process's exit code.
inline std::string RunKindTool(const std::vector<std::string>& args, const std::string& scratch,
                               int* exitCode = nullptr) {
  std::vector<std::string> argv = {std::string(CONVERTER_BINARY_DIR) + "/tools/run_kind/bin/run_kind"};
  argv.insert(argv.end(), args.begin(), args.end());
  os::ProcessOptions options;
  options.timeoutMs = 100000;
  options.outputFile = scratch + "/run.txt";
  os::ProcessResult run = os::RunProcess(argv, options);
  // A run that never started or timed out fails the test but does not stop it, so the output is
  // still read and returned.
  EXPECT_TRUE(run.started && !run.timedOut);
  if (exitCode) *exitCode = run.exitCode;
  return ReadFile(options.outputFile);
}

#endif
