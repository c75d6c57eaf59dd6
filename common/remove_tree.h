// Removing a file, link or folder tree, never following a link.
#ifndef COMMON_REMOVE_TREE_H
#define COMMON_REMOVE_TREE_H

namespace common {

// Removes the file, link or folder tree `name` of the folder open as
// `folderFd` (AT_FDCWD for a path), never following a link. A bounded number
// of descriptors is open however deep the tree. True when nothing stayed
// (also when nothing stood there).
bool RemoveTreeAt(int folderFd, const char* name);

}  // namespace common

#endif
