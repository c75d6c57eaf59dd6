#include "common/process_budget.h"

#include <errno.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "common/sanitized.h"

namespace common {

namespace {

// Lowers a limit to `hard` and `soft`, never above what the caller allowed.
void Limit(int resource, rlim_t hard, rlim_t soft) {
  rlimit limit;
  if (getrlimit(resource, &limit) != 0) return;
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < hard) hard = limit.rlim_max;
  if (soft > hard) soft = hard;
  limit.rlim_cur = soft;
  limit.rlim_max = hard;
  setrlimit(resource, &limit);
}

}  // namespace

long CpuKillSeconds(long cpuSeconds) {
  rlimit limit;
  long hard = cpuSeconds + 1;
  if (getrlimit(RLIMIT_CPU, &limit) == 0 && limit.rlim_max != RLIM_INFINITY &&
      limit.rlim_max < static_cast<rlim_t>(hard))
    hard = static_cast<long>(limit.rlim_max);
  return hard;
}

bool EndWithParent(pid_t parent, int signal) {
  // Set before the parent is checked: a parent that ended in between is seen.
  if (prctl(PR_SET_PDEATHSIG, signal) != 0) return false;
  if (getppid() == parent) return true;
  errno = ESRCH;
  return false;
}

void LimitThisProcess(long cpuSeconds, long long addressSpace) {
  rlim_t seconds = static_cast<rlim_t>(cpuSeconds);
  Limit(RLIMIT_CPU, seconds + 1, seconds);
  Limit(RLIMIT_CORE, 0, 0);
// The sanitizers' shadow memory fits in no address-space limit.
#ifndef COMMON_SANITIZED
  Limit(RLIMIT_AS, static_cast<rlim_t>(addressSpace), static_cast<rlim_t>(addressSpace));
#else
  (void)addressSpace;
#endif
}

}  // namespace common
