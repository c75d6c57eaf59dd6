// Outputs that are whole or absent: an output (a file, a folder, or a few
// entries side by side such as a page and its files folder) is built in a
// staging folder of ours inside the output folder and moved to its final
// names only once it is complete. A failure or a kill leaves what stood there
// before; what a killed maker left behind is removed by the next one that
// stages in the same folder.
//
// A staging folder is named ".cvtmp-PPPPPPPP-SSSSSSSS-NNNNNNNN" (the maker's
// process id, its start time and a counter, in hex): a fixed length, and
// enough to tell whether its maker still lives. Nothing else is ever removed.
#ifndef COMMON_STAGED_OUTPUT_H
#define COMMON_STAGED_OUTPUT_H

#include <string>
#include <vector>

namespace common {

class StagedOutput {
 public:
  StagedOutput() = default;
  // Removes the staging folder (with what it holds) unless it was committed.
  ~StagedOutput();
  StagedOutput(const StagedOutput&) = delete;
  StagedOutput& operator=(const StagedOutput&) = delete;

  // Opens the output folder, removes the stale staging folders of dead makers
  // in it and makes a new, empty one. False (errno set) when it cannot.
  bool Begin(const std::string& folder);
  bool begun() const { return stagingFd_ >= 0; }

  // Where this process writes the entry `name` of the output: a short path
  // through the open staging folder, whatever the length of the output
  // folder's path. Valid only in this process.
  std::string PathInThisProcess(const std::string& name) const;
  // The same through the output folder's whole path, to hand to a child
  // process.
  std::string PathForChildProcess(const std::string& name) const;
  // The staging folder and the output folder, open, for the *at calls.
  int stagingFd() const { return stagingFd_; }
  int folderFd() const { return folderFd_; }

  // Puts each of `names` in place in the output folder, in order: the staged
  // entry replaces what stands at the name (a link there is replaced, never
  // followed; a folder is swapped in whole; as with a rename, a file does not
  // replace a folder nor a folder a file). Every name must be staged: one
  // with nothing staged fails the commit (ENOENT) before anything moves.
  // `remove` names entries of the output folder that the commit takes away
  // (an earlier output's part that the new one has not, such as a stale
  // "X_files"); only the callers that mean it name them, and nothing else
  // is removed. All or none: on a failure every entry already moved goes
  // back, and the result is false with errno set. The old entries are
  // removed.
  bool Commit(const std::vector<std::string>& names, const std::vector<std::string>& remove = {});

  // Removes the staging folder and what it holds.
  void Discard();

 private:
  void Close();

  int folderFd_ = -1;
  int stagingFd_ = -1;
  std::string folder_;  // the output folder, as given
  std::string name_;    // of the staging folder, in the output folder
  std::string via_;   // the path prefix of PathOf, ending in "/"
  std::string whole_;  // the path prefix of WholePathOf
};

// A new folder of ours in `folder` for a job's own passing files, after the
// stale ones of dead makers there are removed. Its maker removes it when done
// (RemoveTree); empty when it cannot be made.
std::string MakeTemporaryFolder(const std::string& folder);

// Removes the staging and temporary folders of dead makers in `folder`.
void RemoveDeadTemporaryFolders(const std::string& folder);

// Whether `name` is one of our staging or temporary folders.
bool IsTemporaryName(const std::string& name);

// Removes the file, link or folder tree `name` of the folder open as
// `folderFd`, never following a link. False when something stayed.
bool RemoveTreeAt(int folderFd, const char* name);
// The same for a path.
bool RemoveTree(const std::string& path);

// For tests of what a failure leaves, in every process that stages (the
// libraries and the helper programs hold their own copies of this code): the
// environment variable CONVERTER_STAGING_FAULT set to
// "kill-before-commit:FOLDER" kills the process just before an output of the
// output folder FOLDER would be put in place, and set to "remove-folder:FOLDER"
// removes that folder once an output's staging folder is made in it.

}  // namespace common

#endif
