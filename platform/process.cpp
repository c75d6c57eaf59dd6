/*
 * Starts programs from an argument vector without a shell and waits for them, killing their
 * process group. Spawn uses posix_spawn, or fork and exec through SpawnByFork when a parent-end
 * signal or umask is asked for. A failed exec comes back over a close-on-exec pipe. The waits poll
 * waitid with WNOWAIT so the ended leader stays unreaped and its group id cannot be reused.
 * KillGroupAndReap then signals the group and reaps. A pid from StartProcess is waited for once,
 * since the wait reaps it.
 */
#include "platform.h"

#include "common/process_budget.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace os {
namespace {

// Environment of the child: ours plus the extra entries (which win).
std::vector<char*> BuildEnvironment(const std::vector<std::string>& extra) {
  std::vector<char*> env;
  for (char** e = environ; e && *e; ++e) {
    bool replaced = false;
    for (const std::string& entry : extra) {
      size_t eq = entry.find('=');
      // Comparing eq + 1 bytes includes the "=", so "PATH=/x" replaces "PATH=/usr/bin" but not
      // "PATHX=1".
      if (eq != std::string::npos && std::strncmp(*e, entry.c_str(), eq + 1) == 0) replaced = true;
    }
    if (!replaced) env.push_back(*e);
  }
  // These pointers point into options.env's strings, so the vector is usable only while those
  // strings live.
  for (const std::string& entry : extra) env.push_back(const_cast<char*>(entry.c_str()));
  env.push_back(nullptr);
  return env;
}

constexpr int kPollMs = 5;

long NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Monotonic, so clock changes do not move deadlines; 12 s and 345678901 ns give 12345 ms.
  return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

// The child side of SpawnByFork: only calls that are safe after a
// fork in a program with threads. Reports a failure's errno on `report`.
[[noreturn]] void StartChild(const char* program, char* const* args, char* const* env, const char* out,
                             const char* workDir, bool ownGroup, bool endWithParent, int mask, pid_t parent,
                             int report) {
  int error = 0;
  if (mask >= 0) umask(static_cast<mode_t>(mask));
  // Each step runs only while no earlier one failed, so error holds the first failure's errno.
  if (ownGroup && setpgid(0, 0) != 0) error = errno;
  if (!error && endWithParent && !common::EndWithParent(parent, SIGTERM)) error = errno;
  int in = error ? -1 : open("/dev/null", O_RDONLY);
  int output = error ? -1 : open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!error && (in < 0 || output < 0)) error = errno;
  if (!error && (dup2(in, 0) < 0 || dup2(output, 1) < 0 || dup2(output, 2) < 0)) error = errno;
  if (!error && workDir && chdir(workDir) != 0) error = errno;
  if (!error) {
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    // Handlers and mask are reset to match the posix_spawn path's SETSIGDEF and SETSIGMASK.
    for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &fallback, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(program, args, env);
    error = errno;
  }
  ssize_t ignored = write(report, &error, sizeof error);
  (void)ignored;
  // _exit skips the parent's atexit handlers and stdio buffers copied by fork.
  _exit(127);
}

// Like posix_spawn, by fork and exec, for what posix_spawn cannot set up: the
// signal the child gets when its parent thread ends, and its umask.
bool SpawnByFork(const std::string& program, std::vector<char*>& args, std::vector<char*>& env,
                           const ProcessOptions& options, bool ownGroup, pid_t* pid) {
  int report[2];
  // O_CLOEXEC makes a successful exec close the write end, so the parent reads end-of-file.
  if (pipe2(report, O_CLOEXEC) != 0) return false;
  const char* out = options.outputFile.empty() ? "/dev/null" : options.outputFile.c_str();
  const char* workDir = options.workDir.empty() ? nullptr : options.workDir.c_str();
  pid_t parent = getpid();
  pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    StartChild(program.c_str(), args.data(), env.data(), out, workDir, ownGroup, options.endWithParent,
               options.umask, parent, report[1]);
  }
  // The parent's write end must be closed, or the read would never see end-of-file.
  close(report[1]);
  if (child < 0) {
    close(report[0]);
    return false;
  }
  // Nothing to read when the exec worked: the pipe closed with it.
  int error = 0;
  ssize_t got;
  while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  if (got > 0) {
    // The failed child is reaped so it leaves no zombie; errno then carries its failure.
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    errno = error;
    return false;
  }
  *pid = child;
  return true;
}

bool Spawn(const std::vector<std::string>& argv, const ProcessOptions& options, bool ownGroup,
           pid_t* pid) {
  if (argv.empty() || argv[0].empty()) return false;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> env = BuildEnvironment(options.env);
  // execve does not search PATH, so the fork path resolves the program first.
  if (options.endWithParent || options.umask >= 0) {
    std::string program = FindProgram(argv[0]);
    return !program.empty() && SpawnByFork(program, args, env, options, ownGroup, pid);
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard input is /dev/null; stdout opens the output file and stderr duplicates it.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  const char* out = options.outputFile.empty() ? "/dev/null" : options.outputFile.c_str();
  posix_spawn_file_actions_addopen(&actions, 1, out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  if (!options.workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.workDir.c_str());

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (ownGroup) {
    flags |= POSIX_SPAWN_SETPGROUP;
    // Group 0 puts the child in a new group whose id equals its pid, which later kill(-pid) relies
    // on.
    posix_spawnattr_setpgroup(&attr, 0);
  }
  posix_spawnattr_setflags(&attr, flags);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);

  // posix_spawnp searches PATH only when the name holds no "/".
  int rc = argv[0].find('/') == std::string::npos
               ? posix_spawnp(pid, args[0], &actions, &attr, args.data(), env.data())
               : posix_spawn(pid, args[0], &actions, &attr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  return rc == 0;
}

// 1 when the process has ended (it is left unreaped, so its id and the group
// id stay ours), 0 while it runs, -1 when it is not our child.
int LeaderEnded(pid_t pid, bool block) {
  for (;;) {
    siginfo_t info{};
    // WNOWAIT leaves the process a zombie; with WNOHANG a running child leaves si_pid 0, which
    // gives 0 here.
    int flags = WEXITED | WNOWAIT | (block ? 0 : WNOHANG);
    if (waitid(P_PID, static_cast<id_t>(pid), &info, flags) == 0) return info.si_pid == pid ? 1 : 0;
    if (errno != EINTR) return -1;
  }
}

// Kills whatever the group still holds (helpers the program left behind, or
// the whole group on time-out) while the unreaped leader keeps the group id
// from being reused, then reaps the leader.
void KillGroupAndReap(pid_t pid, ProcessResult* result) {
  // The negative pid targets the group, whose id is the leader's pid as long as the leader stays
  // unreaped.
  kill(-pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return;
  }
  // Only a normal exit sets exitCode; a signal death or a time-out keeps -1.
  if (WIFEXITED(status) && !result->timedOut) result->exitCode = WEXITSTATUS(status);
}

}  // namespace

int StartProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
  pid_t pid = 0;
  return Spawn(argv, options, true, &pid) ? static_cast<int>(pid) : -1;
}

ProcessResult WaitProcess(int pid, int timeoutMs) {
  ProcessResult result;
  if (pid <= 0) return result;
  result.started = true;
  // A negative timeout leaves deadline at -1, and LeaderEnded then blocks instead of polling.
  long deadline = timeoutMs >= 0 ? NowMs() + timeoutMs : -1;
  for (;;) {
    int ended = LeaderEnded(pid, deadline < 0);
    if (ended < 0) return result;
    if (ended) break;
    if (deadline >= 0 && NowMs() >= deadline) {
      result.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
  }
  KillGroupAndReap(pid, &result);
  return result;
}

ProcessResult WaitProcessUnlessStopped(int pid, const std::function<bool()>& stop, int graceMs) {
  ProcessResult result;
  if (pid <= 0) return result;
  result.started = true;
  long killAt = -1;
  for (;;) {
    int ended = LeaderEnded(pid, false);
    if (ended < 0) return result;
    if (ended) break;
    // A null stop is never called; once it answers true it is not asked again.
    if (!result.stopped && stop && stop()) {
      result.stopped = true;
      kill(-pid, SIGTERM);
      killAt = NowMs() + graceMs;
    }
    // After the grace period the loop ends and KillGroupAndReap sends SIGKILL.
    if (result.stopped && NowMs() >= killAt) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
  }
  KillGroupAndReap(pid, &result);
  return result;
}

ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
  return WaitProcess(StartProcess(argv, options), options.timeoutMs);
}

bool StartDetached(const std::vector<std::string>& argv) {
  pid_t pid = 0;
  if (!Spawn(argv, ProcessOptions{}, true, &pid)) return false;
  // A detached thread reaps the child so it does not remain a zombie.
  std::thread([pid] {
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

std::string FindProgram(const std::string& name) {
  if (name.empty()) return "";
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : "";
  const char* path = std::getenv("PATH");
  // This default list is used only when PATH is unset.
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  // Using <= also visits the empty segment after a trailing colon; empty entries are skipped, not
  // taken as the current folder.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    if (!dir.empty()) {
      std::string candidate = dir + "/" + name;
      struct stat st;
      if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
          access(candidate.c_str(), X_OK) == 0)
        return candidate;
    }
    start = end + 1;
  }
  return "";
}

std::string FindOfficeConverter() {
  std::string found = FindProgram("soffice");
  if (!found.empty()) return found;
  // Fixed install locations are tried when soffice is not on PATH.
  for (const char* known : {"/usr/bin/soffice", "/usr/lib/libreoffice/program/soffice"}) {
    if (access(known, X_OK) == 0) return known;
  }
  return "";
}

bool IsOfficeConverterInstalled() { return !FindOfficeConverter().empty(); }

}  // namespace os
