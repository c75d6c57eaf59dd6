// Reading a staged output's folders.
#ifndef COMMON_STAGED_PLACE_H
#define COMMON_STAGED_PLACE_H

#include <string>
#include <vector>

namespace common {

// The names in the folder open as `fd` (without "." and ".."), through a
// descriptor of their own; empty when it cannot be read.
std::vector<std::string> EntriesAt(int fd);

}  // namespace common

#endif
