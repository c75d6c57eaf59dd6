// Counting our staging and temporary folders, for the tests of what a job
// leaves in its work or output folder.
#ifndef TESTS_SUPPORT_OUR_FOLDERS_H
#define TESTS_SUPPORT_OUR_FOLDERS_H

#include <filesystem>
#include <string>

#include "common/staged_output.h"

// How many of our staging and temporary folders `folder` holds.
inline size_t OurFolders(const std::string& folder) {
  size_t n = 0;
  std::error_code none;
  for (const auto& entry : std::filesystem::directory_iterator(folder, none))
    n += common::IsTemporaryName(entry.path().filename().string());
  return n;
}

#endif
