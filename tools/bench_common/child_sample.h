// What the benchmarks measure of one job run in a child process: wall and CPU
// time and the child's own peak memory (ru_maxrss from wait4).
#ifndef TOOLS_BENCH_COMMON_CHILD_SAMPLE_H
#define TOOLS_BENCH_COMMON_CHILD_SAMPLE_H

#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdint>

struct Sample {
  bool ok = false;
  double wall = 0;  // seconds
  double cpu = 0;   // user + system seconds
  long peakKb = 0;
  uintmax_t bytes = 0;  // of the output
};

// Waits for the child started at `start`; ok when it exited with 0.
inline Sample ReapChild(pid_t pid, std::chrono::steady_clock::time_point start) {
  Sample s;
  if (pid <= 0) return s;
  int status = 0;
  rusage usage{};
  pid_t done;
  while ((done = wait4(pid, &status, 0, &usage)) < 0 && errno == EINTR) {
  }
  if (done != pid) return s;
  s.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  s.cpu = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  s.peakKb = usage.ru_maxrss;
  s.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return s;
}

#endif
