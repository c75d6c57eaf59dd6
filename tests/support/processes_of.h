// The processes a test may have left behind: children of the test's process,
// and any process whose command line or current folder names one of the
// test's folders (so also a grandchild, and one whose parent has died).
#ifndef TESTS_SUPPORT_PROCESSES_OF_H
#define TESTS_SUPPORT_PROCESSES_OF_H

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "test_folder.h"

inline std::vector<int> ProcessesOf(const std::string& folder) {
  std::vector<int> found;
  DIR* proc = opendir("/proc");
  if (!proc) return found;
  while (dirent* e = readdir(proc)) {
    std::string name = e->d_name;
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string dir = "/proc/" + name;
    std::string stat = ReadFile(dir + "/stat");
    size_t close = stat.rfind(')');
    int parent = close == std::string::npos || close + 4 >= stat.size() ? 0 : std::atoi(stat.c_str() + close + 4);
    // A zombie no longer runs anything: only its reaping is left.
    bool zombie = close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
    char cwd[4096] = {};
    ssize_t got = readlink((dir + "/cwd").c_str(), cwd, sizeof cwd - 1);
    bool names = ReadFile(dir + "/cmdline").find(folder) != std::string::npos ||
                 (got > 0 && std::string(cwd).rfind(folder, 0) == 0);
    if (parent == getpid() || (names && !zombie)) found.push_back(std::stoi(name));
  }
  closedir(proc);
  return found;
}

#endif
