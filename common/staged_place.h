// Listing a folder: the one lister of the staging code and its callers.
#ifndef COMMON_STAGED_PLACE_H
#define COMMON_STAGED_PLACE_H

#include <string>
#include <vector>

namespace common {

// The names in the folder open as `fd` (without "." and ".."), read through
// a descriptor of their own that is closed before it returns; empty when it
// cannot be read.
std::vector<std::string> EntriesAt(int fd);

}  // namespace common

#endif
