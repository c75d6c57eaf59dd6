// Whether a staged output is still where it was begun: a commit into a
// folder that was renamed or removed while the output was written would put
// it where the user does not look, or put a part of it in place.
#ifndef COMMON_STAGED_PLACE_H
#define COMMON_STAGED_PLACE_H

#include <string>
#include <vector>

#include "common/staged_output.h"

namespace common {

// True when `folder` (the path handed to Begin) still names the open output
// folder and its staging folder is still in it under its name.
bool StagingInPlace(const StagedOutput& staged, const std::string& folder);

// The names in the folder open as `fd` (without "." and ".."), through a
// descriptor of their own; empty when it cannot be read.
std::vector<std::string> EntriesAt(int fd);

}  // namespace common

#endif
