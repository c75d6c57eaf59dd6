// Outputs that are whole or absent across a kill: an output (a file, a
// folder, or a few entries side by side such as a page and its files folder)
// is built in a staging folder of ours inside the output folder and moved to
// its final names only once it is complete. A failure or a kill before the
// moves leaves what stood there before; a kill during the moves of a group is
// finished forward by the next maker in that folder. What is promised is
// wholeness across a kill of the program, not across a power loss: nothing
// is synced to the disk (an output can be made again from its input, and
// syncing every page of a long document costs more than it is worth there).
//
// A staging or temporary folder is named ".cvtmp-XXXXXXXX-XXXXXXXX-XXXXXXXX"
// (random hex) and holds a mark file written when it is made (a magic, the
// machine's name, its boot id, a token of the folder's own), whose lock
// (flock) its maker holds for its whole life, in every process that shares
// the descriptor.
// Only a folder with our mark is ever removed by anyone but its maker: an
// entry that merely fits the name is left alone. A marked folder whose lock
// can be taken has no maker when it was made on this machine; one made on
// another machine (whose locks may not reach this one) is left alone until
// it is a day old. Commits and removals of dead folders in one output folder
// take turns on that folder's lock. Process ids play no part.
//
// A group's commit writes a journal of its names, each with what stood there
// when the commit began (type, size, modification time, and the inode where
// the file system keeps inodes for good; not on FAT, exFAT or FUSE), and is
// taken to its end, by its maker or by the next maker after a kill, through
// one path: forward only, and only where a name still holds what the journal
// recorded. Anything else at a name (a newer output, the user's edit) wins:
// the commit is given up, nothing newer is touched, and its leftovers go.
#ifndef COMMON_STAGED_OUTPUT_H
#define COMMON_STAGED_OUTPUT_H

#include <string>
#include <vector>

#include "common/remove_tree.h"

namespace common {

class StagedOutput {
 public:
  StagedOutput() = default;
  // Removes the staging folder (with what it holds) unless it was committed.
  ~StagedOutput();
  StagedOutput(const StagedOutput&) = delete;
  StagedOutput& operator=(const StagedOutput&) = delete;

  // Opens the output folder, removes the staging folders there that have no
  // maker and makes a new, empty one. False (errno set) when it cannot.
  bool Begin(const std::string& folder);
  bool begun() const { return stagingFd_ >= 0; }

  // Where this process writes the entry `name` of the output: a short path
  // through the open staging folder, whatever the length of the output
  // folder's path. Valid only in this process.
  std::string PathInThisProcess(const std::string& name) const;
  // The same through the output folder's whole path, to hand to a child
  // process.
  std::string PathForChildProcess(const std::string& name) const;
  // Whether the folder handed to Begin still names the open output folder
  // and the staging folder is still in it under its name (Commit checks it
  // first: an output folder renamed or removed meanwhile gets nothing).
  bool InPlace() const;
  // The staging folder and the output folder, open, for the *at calls.
  int stagingFd() const { return stagingFd_; }
  int folderFd() const { return folderFd_; }

  // Puts each of `names` in place in the output folder (one that is still in
  // place, else ENOENT). A name is an entry of the output folder, or
  // "folder/name" for one inside a real folder that stands there (a pages
  // folder, a page's files folder), staged at the same path. The staged entry
  // replaces what stands at the name (a link there is replaced, never
  // followed; as with a rename, a file does not replace a folder nor a folder
  // a file) and takes the mode of the entry it replaces. Every name must be
  // staged: one with nothing staged fails the commit (ENOENT) before anything
  // moves. `remove` names entries of the output folder that the commit takes
  // away (an earlier output's part that the new one has not, such as a stale
  // "X_files"); only the callers that mean it name them, and nothing else is
  // removed. Whole across a kill: one file goes in by one rename, one folder
  // by one exchange where the file system has it; otherwise the group is
  // journaled and finished forward (see above). A failed move gives the
  // commit up at once through that same path: the entries already in place
  // stay, and what was set aside goes back where its name stands empty. The
  // result is then false with errno set.
  bool Commit(const std::vector<std::string>& names, const std::vector<std::string>& remove = {});

  // Removes the staging folder and what it holds.
  void Discard();

 private:
  void Close();

  int folderFd_ = -1;
  int stagingFd_ = -1;  // open on the staging folder
  int lockFd_ = -1;     // open on its mark, holding its lock
  std::string folder_;  // the output folder, as given
  std::string name_;    // of the staging folder, in the output folder
  std::string token_;   // in the staging folder's mark
  std::string via_;     // the path prefix of PathInThisProcess, ending in "/"
  std::string whole_;   // the path prefix of PathForChildProcess
};

// A new folder of ours in a folder, for a job's own passing files, made
// after the folders of ours there that have no maker are removed. It holds
// its lock while the object lives; the destructor (or Remove) removes it with
// what it holds.
class TemporaryFolder {
 public:
  TemporaryFolder() = default;
  ~TemporaryFolder();
  TemporaryFolder(TemporaryFolder&& other) noexcept;
  TemporaryFolder& operator=(TemporaryFolder&& other) noexcept;
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  // Makes one in `folder` (removing one made before); false (errno set)
  // when it cannot.
  bool Make(const std::string& folder);
  bool made() const { return fd_ >= 0; }
  // Its whole path, without a final "/"; empty when none is made.
  const std::string& path() const { return path_; }
  // It, open.
  int fd() const { return fd_; }
  // Removes it with what it holds; false when something stayed.
  bool Remove();

 private:
  int fd_ = -1;
  int lock_ = -1;  // its mark, holding its lock
  std::string path_;
};

// The same as a path: a new temporary folder of ours in `folder` (empty when
// it cannot be made), holding its lock until RemoveTree(path) removes it, or
// until the process ends.
std::string MakeTemporaryFolder(const std::string& folder);

// Removes the file, link or folder tree at `path` (RemoveTreeAt), and lets go
// of the lock of a temporary folder MakeTemporaryFolder made there. False
// when something stayed.
bool RemoveTree(const std::string& path);

// Removes the staging and temporary folders of ours in `folder` that have no
// maker, each once a commit it interrupted is finished or given up.
void RemoveDeadTemporaryFolders(const std::string& folder);

// Whether `name` has the form of our staging and temporary folders' names;
// only a folder whose mark says so is ours.
bool IsTemporaryName(const std::string& name);

}  // namespace common

#endif
