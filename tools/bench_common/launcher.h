// Starts every measured job from one small process that a benchmark forks
// first thing in main, before it reads or makes any input. A child's peak
// memory (ru_maxrss) counts the pages it was forked with, even across an
// exec, so children forked from the benchmark itself would all carry its heap
// and the figures of small jobs would be the benchmark's, not theirs.
#ifndef TOOLS_BENCH_COMMON_LAUNCHER_H
#define TOOLS_BENCH_COMMON_LAUNCHER_H

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "child_sample.h"
#include "common/files.h"

class Launcher {
 public:
  // What a job's child does with the job's arguments; its result is the
  // child's exit status (0 for success). It may exec.
  using Job = int (*)(const std::vector<std::string>& args);

  explicit Launcher(Job job) {
    int requests[2], replies[2];
    if (pipe(requests) != 0) return;
    if (pipe(replies) != 0) {
      close(requests[0]);
      close(requests[1]);
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      close(requests[1]);
      close(replies[0]);
      Serve(job, requests[0], replies[1]);
    }
    close(requests[0]);
    close(replies[1]);
    if (pid_ < 0) {
      close(requests[1]);
      close(replies[0]);
      return;
    }
    requests_ = requests[1];
    replies_ = replies[0];
  }

  ~Launcher() {
    if (requests_ >= 0) close(requests_);  // the server ends at the end of its requests
    if (replies_ >= 0) close(replies_);
    if (pid_ > 0) ReapChild(pid_, std::chrono::steady_clock::now());
  }

  Launcher(const Launcher&) = delete;
  Launcher& operator=(const Launcher&) = delete;

  // Runs one job in a fresh child of the server and returns what it measured.
  Sample Run(const std::vector<std::string>& args) {
    Sample s;
    std::string request;
    for (const std::string& a : args) {
      uint32_t n = static_cast<uint32_t>(a.size());
      request.append(reinterpret_cast<const char*>(&n), sizeof n);
      request += a;
    }
    uint32_t size = static_cast<uint32_t>(request.size());
    if (requests_ < 0 || !common::WriteAll(requests_, &size, sizeof size) ||
        !common::WriteAll(requests_, request.data(), request.size()) || !ReadAll(replies_, &s, sizeof s))
      return Sample{};
    return s;
  }

 private:
  static bool ReadAll(int fd, void* data, size_t length) {
    char* p = static_cast<char*>(data);
    while (length > 0) {
      ssize_t n = read(fd, p, length);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      p += n;
      length -= static_cast<size_t>(n);
    }
    return true;
  }

  [[noreturn]] static void Serve(Job job, int requests, int replies) {
    uint32_t size = 0;
    std::string request;
    while (ReadAll(requests, &size, sizeof size)) {
      request.resize(size);
      if (!ReadAll(requests, &request[0], size)) break;
      std::vector<std::string> args;
      for (size_t at = 0; at + sizeof(uint32_t) <= request.size();) {
        uint32_t n;
        request.copy(reinterpret_cast<char*>(&n), sizeof n, at);
        at += sizeof n;
        args.push_back(request.substr(at, n));
        at += n;
      }
      auto start = std::chrono::steady_clock::now();
      pid_t pid = fork();
      if (pid == 0) {
        setpgid(0, 0);  // its own group, so helpers it leaves behind can be killed
        close(requests);
        close(replies);
        _exit(job(args));
      }
      Sample s = ReapChild(pid, start);
      if (pid > 0) kill(-pid, SIGKILL);
      if (!common::WriteAll(replies, &s, sizeof s)) break;
    }
    _exit(0);
  }

  pid_t pid_ = -1;
  int requests_ = -1;
  int replies_ = -1;
};

// Replaces the child with argv's program, its output sent to /dev/null.
inline int ExecQuietly(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int null = open("/dev/null", O_WRONLY);
  if (null >= 0) {
    dup2(null, 1);
    dup2(null, 2);
  }
  execvp(args[0], args.data());
  return 127;
}

#endif
