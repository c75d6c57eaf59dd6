// Today's daily log as the tests compare it: each entry without its time,
// a folder of the test's written as D, the run separator as "---".
#ifndef CORE_TESTS_LOG_ENTRIES_H
#define CORE_TESTS_LOG_ENTRIES_H

#include <fstream>
#include <string>
#include <vector>

#include "core/daily_log.h"
#include "core/service_text.h"

inline std::vector<std::string> DailyLogEntries(const std::string& folder) {
  std::ifstream in(ToServiceText(GetLogFilePath()));
  std::vector<std::string> entries;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("# ....", 0) == 0) {
      entries.push_back("---");
      continue;
    }
    std::string entry = line.substr(11);  // "# HH:MM:SS "
    if (!folder.empty())
      for (size_t at = entry.find(folder); at != std::string::npos; at = entry.find(folder, at + 1))
        entry.replace(at, folder.size(), "D");
    entries.push_back(entry);
  }
  return entries;
}

#endif
