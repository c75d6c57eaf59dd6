// Where a CHM object goes below the output folder, confined to it.
#ifndef FOXGLOVE_OBJECT_PATH_H
#define FOXGLOVE_OBJECT_PATH_H

#include <string>
#include <vector>

// The parts of an object's path below the output folder: split on "/", empty
// and "." parts dropped. False for an object that must not be written (no
// leading "/", a ".." part, a "\" in a part); archive names are outside input.
bool ObjectPathParts(const char* path, std::vector<std::string>& parts);

// Creates every missing folder of parts[0, count) below rootFd, never
// following a symbolic link. Gives an open descriptor of the innermost folder
// (rootFd duplicated when count is 0), or -1.
int MakeDirForPath(int rootFd, const std::vector<std::string>& parts, size_t count);

#endif
