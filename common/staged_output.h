// Outputs that are whole or absent: an output (a file, a folder, or a few
// entries side by side such as a page and its files folder) is built in a
// staging folder of ours inside the output folder and moved to its final
// names only once it is complete. A failure or a kill leaves what stood there
// before, or, for a kill during the moves, what the next maker in that folder
// rolls forward or back to: all the output's entries old, or all new.
//
// A staging or temporary folder is named ".cvtmp-XXXXXXXX-XXXXXXXX-XXXXXXXX"
// (random hex) and holds a lock (flock) for its maker's whole life, in every
// process that shares its descriptor. A folder whose lock can be taken has no
// maker: the next maker in that folder removes it, after finishing or undoing
// a commit it interrupted. Where locks may not reach other machines (network
// and FUSE file systems), such a folder is left alone until it is a day old.
// Process ids play no part. Nothing else is ever removed.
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
  // place, else ENOENT): the staged entry
  // replaces what stands at the name (a link there is replaced, never
  // followed; as with a rename, a file does not replace a folder nor a folder
  // a file) and takes the mode of the entry it replaces. Every name must be
  // staged: one with nothing staged fails the commit (ENOENT) before anything
  // moves. `remove` names entries of the output folder that the commit takes
  // away (an earlier output's part that the new one has not, such as a stale
  // "X_files"); only the callers that mean it name them, and nothing else is
  // removed. All or none, also across a kill: one file goes in by one rename,
  // one folder by one exchange where the file system has it; otherwise the
  // names and the removals are written to a journal in the staging folder
  // before the first move, and the old entries are kept there until the new
  // ones are all in place. On a failure every entry already moved goes back
  // and the result is false with errno set.
  bool Commit(const std::vector<std::string>& names, const std::vector<std::string>& remove = {});

  // Removes the staging folder and what it holds.
  void Discard();

 private:
  void Close();

  int folderFd_ = -1;
  int stagingFd_ = -1;  // open on the staging folder, holding its lock
  std::string folder_;  // the output folder, as given
  std::string name_;    // of the staging folder, in the output folder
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

// Removes the staging and temporary folders in `folder` that have no maker.
void RemoveDeadTemporaryFolders(const std::string& folder);

// Whether `name` is one of our staging or temporary folders.
bool IsTemporaryName(const std::string& name);

}  // namespace common

#endif
