// The output of a CHM job (its folder and the index page beside it) made in a
// staging folder of ours beside them, which takes their places only when the
// job succeeds: a failed, stopped or killed job leaves what was there.
#ifndef FOXGLOVE_STAGED_FOLDER_H
#define FOXGLOVE_STAGED_FOLDER_H

#include <string>

#include "common/staged_output.h"

class StagedFolder {
 public:
  // Makes a new, empty staging folder for the output folder `target` and the
  // page `page` of the same folder. False when it cannot be made, or when
  // something other than a folder (a file, a link) stands at target: that is
  // not ours to replace.
  bool Create(const std::string& target, const std::string& page);
  // Where the output folder and the page are made until the commit.
  const std::string& path() const { return path_; }
  const std::string& pagePath() const { return pagePath_; }
  // The folder, newly open (-1 when it cannot be), for the extraction
  // helper's process, however long its path.
  int OpenFolder() const;
  // Puts the folder and the page in place; what stood there before is
  // removed (a page that was not made removes an old one). False (and the
  // old output untouched) when it fails, or when the output folder was
  // moved or its staging folder emptied while the job wrote.
  bool Commit();

 private:
  common::StagedOutput staged_;
  std::string folderName_, pageName_, witness_;
  std::string path_, pagePath_;
};

#endif
