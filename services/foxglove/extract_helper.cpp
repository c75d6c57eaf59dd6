#include "extract_helper.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "object_path.h"
#include "foxglove_service.h"

extern char** environ;

namespace {

// More than the helper ever says: a path of at most 512 bytes and two marks.
const size_t kMaxReport = 4096;

long NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

// Starts the helper with its standard output on `out`, no shell, standard
// input and error on /dev/null, `folder` as its inherited folder, no other
// descriptor of ours.
pid_t Spawn(const std::vector<std::string>& argv, int out, int folder) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, folder, kInheritedFolderFd);
  posix_spawn_file_actions_addclosefrom_np(&actions, kInheritedFolderFd + 1);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0], &actions, &attr, args.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  return pid;
}

int Reap(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

}  // namespace

long HelperTimeLimit(long long chmBytes) {
  long long seconds = 10 + 4 * (chmBytes >> 20);
  return seconds > 3600 ? 3600 : static_cast<long>(seconds);
}

int RunExtractHelper(const std::string& helper, const char* chmPath, int folderFd, const std::string& folder,
                     const std::function<bool()>& opened, std::string& hhcPath) {
  hhcPath.clear();
  struct stat st;
  if (helper.empty() || stat(chmPath, &st) != 0) return FOXGLOVE_ERR_OPEN;
  if (folderFd < 0) return FOXGLOVE_ERR_EXTRACT;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return FOXGLOVE_ERR_OPEN;
  pid_t pid = Spawn({helper, chmPath, kInheritedFolder, std::to_string(getpid())}, fds[1], folderFd);
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return FOXGLOVE_ERR_OPEN;
  }

  // The wall-time limit; the helper sets the CPU and memory limits itself.
  long deadline = NowMs() + HelperTimeLimit(st.st_size) * 1000L;
  std::string report;
  bool told = false, stopped = false, killed = false;
  char buffer[1024];
  while (!stopped && !killed) {
    long left = deadline - NowMs();
    pollfd wait = {fds[0], POLLIN, 0};
    int ready = left > 0 ? poll(&wait, 1, static_cast<int>(left > 60000 ? 60000 : left)) : 0;
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0 && NowMs() < deadline) continue;
    if (ready <= 0) {
      killed = true;
      break;
    }
    ssize_t got = read(fds[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    report.append(buffer, static_cast<size_t>(got));
    if (report.size() > kMaxReport) killed = true;
    if (!told && !report.empty() && report[0] == kHelperOpened) {
      told = true;
      if (opened && !opened()) stopped = true;
    }
  }
  // The helper is not reaped yet, so its id cannot have been reused.
  if (stopped || killed) kill(pid, SIGKILL);
  close(fds[0]);
  int status = Reap(pid);
  if (stopped) return PROGRESS_CANCEL;

  bool opening = report.empty() || report[0] != kHelperOpened;
  bool exited = !killed && status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!exited || report.size() < 2 || report[0] != kHelperOpened || report[1] != kHelperDone)
    return opening ? FOXGLOVE_ERR_OPEN : FOXGLOVE_ERR_EXTRACT;
  std::string relative = report.substr(2);
  if (relative.empty()) return 0;
  // The path came from a process that read outside input: it must name a file below the folder.
  std::vector<std::string> parts;
  if (!ObjectPathParts(("/" + relative).c_str(), parts) || parts.empty()) return FOXGLOVE_ERR_EXTRACT;
  hhcPath = folder;
  for (const std::string& part : parts) hhcPath += "/" + part;
  return 0;
}
