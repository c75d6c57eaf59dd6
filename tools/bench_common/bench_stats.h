// The figures a benchmark prints for one contender on one input: the median
// of several runs' wall time, processor time and peak memory (each taken on
// its own), and the ratio of ours to the fastest other tool on the same job.
#ifndef TOOLS_BENCH_COMMON_BENCH_STATS_H
#define TOOLS_BENCH_COMMON_BENCH_STATS_H

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "child_sample.h"

struct Figures {
  bool ok = false;
  int runs = 0;
  double wall = 0, cpu = 0, minWall = 0, maxWall = 0;
  double peakMb = 0;
  double outKb = 0;
};

inline double MedianOf(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Figures of the samples, or not ok when any run failed.
inline Figures MedianFigures(const std::vector<Sample>& samples) {
  Figures f;
  std::vector<double> wall, cpu, peak;
  for (const Sample& s : samples) {
    if (!s.ok) return Figures{};
    wall.push_back(s.wall);
    cpu.push_back(s.cpu);
    peak.push_back(s.peakKb / 1024.0);
  }
  if (samples.empty()) return f;
  f.ok = true;
  f.runs = static_cast<int>(samples.size());
  f.wall = MedianOf(wall);
  f.cpu = MedianOf(cpu);
  f.peakMb = MedianOf(peak);
  f.minWall = *std::min_element(wall.begin(), wall.end());
  f.maxWall = *std::max_element(wall.begin(), wall.end());
  f.outKb = samples.back().bytes / 1024.0;
  return f;
}

inline std::string RatioText(double ours, double theirs) {
  if (ours <= 0 || theirs <= 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", ours / theirs);
  return text;
}

// One table for every benchmark: job, input, who, medians, spread, output,
// and ours over the reference (the fastest other tool, or the 1x input).
inline void PrintHeader() {
  std::printf("%-20s %-28s %-24s %8s %8s %13s %8s %9s %7s %7s\n", "job", "input", "who", "wall s", "cpu s",
              "min-max s", "peak MB", "out KB", "time x", "mem x");
}

inline void PrintRow(const std::string& job, const std::string& input, const std::string& who, const Figures& f,
                     const std::string& timeRatio, const std::string& memRatio) {
  std::printf("%-20s %-28.28s %-24.24s ", job.c_str(), input.c_str(), who.c_str());
  if (!f.ok) {
    std::printf("failed\n");
  } else {
    char spread[40];
    std::snprintf(spread, sizeof spread, "%.3f-%.3f", f.minWall, f.maxWall);
    std::printf("%8.3f %8.3f %13s %8.1f %9.1f %7s %7s\n", f.wall, f.cpu, spread, f.peakMb, f.outKb,
                timeRatio.c_str(), memRatio.c_str());
  }
  std::fflush(stdout);
}

inline void PrintMissing(const std::string& job, const std::string& input, const std::string& who) {
  std::printf("%-20s %-28.28s %-24.24s missing (not installed; see tools/bench_common/install-anchors.sh)\n",
              job.c_str(), input.c_str(), who.c_str());
  std::fflush(stdout);
}

#endif
