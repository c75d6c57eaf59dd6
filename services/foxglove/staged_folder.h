// A fresh folder beside the output folder that takes the output's place only
// when the job succeeds: a failed or stopped job leaves what was there.
#ifndef FOXGLOVE_STAGED_FOLDER_H
#define FOXGLOVE_STAGED_FOLDER_H

#include <string>

class StagedFolder {
 public:
  StagedFolder() = default;
  // Removes the staging folder unless it was committed.
  ~StagedFolder();
  StagedFolder(const StagedFolder&) = delete;
  StagedFolder& operator=(const StagedFolder&) = delete;

  // Makes a new, empty staging folder beside target. False when it cannot be
  // made, or when something other than a folder (a file, a link) stands at
  // target: that is not ours to replace.
  bool Create(const std::string& target);
  const std::string& path() const { return path_; }
  // Puts the staging folder at target; a folder there before is removed
  // once the new one is in place. False (and target untouched) when it fails.
  bool Commit();

 private:
  std::string target_;
  std::string path_;
};

#endif
