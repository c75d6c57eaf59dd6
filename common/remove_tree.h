// Removing a file, link or folder tree, never following a link.
#ifndef COMMON_REMOVE_TREE_H
#define COMMON_REMOVE_TREE_H

namespace common {

// Removes the file, link or folder tree `name` of the folder open as
// `folderFd` (AT_FDCWD for a path), never following a link. A folder's own
// listing is done, a large block of entries at a time, before its subfolders
// are entered, so a deep tree holds one block. True when nothing stayed
// (also when nothing stood there).
bool RemoveTreeAt(int folderFd, const char* name);

}  // namespace common

#endif
