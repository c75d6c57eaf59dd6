/* How many processors this process may run on: the count of its affinity
   mask (taskset, cgroup cpusets), which hardware_concurrency() ignores, so
   that worker pools never put several threads on one allowed core. Shared by
   the PDF engine and the EPUB packer (C++ only). */
#ifndef USABLE_CORES_H
#define USABLE_CORES_H

#ifdef __cplusplus

#include <sched.h>

#include <thread>

inline unsigned UsableCores() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (sched_getaffinity(0, sizeof mask, &mask) == 0) {
    int count = CPU_COUNT(&mask);
    if (count > 0) return static_cast<unsigned>(count);
  }
  unsigned cores = std::thread::hardware_concurrency();
  return cores ? cores : 1;
}

#endif

#endif
