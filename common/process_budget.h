// What a helper process of ours sets up for itself before it reads outside
// input: it ends with the one that started it, and a file that makes it spin
// or grow is stopped by its CPU and memory limits.
#ifndef COMMON_PROCESS_BUDGET_H
#define COMMON_PROCESS_BUDGET_H

#include <signal.h>
#include <sys/types.h>

namespace common {

// This process gets `signal` when the thread that started it ends; false
// (errno set) when that cannot be set up, or has already happened (its parent
// is no longer `parent`: ESRCH). Safe in a child just forked from a program
// with threads. The one place that sets this up.
bool EndWithParent(pid_t parent, int signal = SIGKILL);

// At most `cpuSeconds` of CPU time (SIGXCPU, then SIGKILL a second later),
// `addressSpace` bytes of address space (not under the address sanitizer,
// which reserves far more than it uses) and no core file; never above what
// the caller allowed.
void LimitThisProcess(long cpuSeconds, long long addressSpace);

// The CPU seconds after which LimitThisProcess(cpuSeconds, ...) in a child
// of this process has it killed (SIGKILL): to tell that SIGKILL from one
// sent from outside.
long CpuKillSeconds(long cpuSeconds);

}  // namespace common

#endif
