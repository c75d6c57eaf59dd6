#include "staged_folder.h"

#include <sys/stat.h>

#include "common/paths.h"

bool StagedFolder::Create(const std::string& target, const std::string& page) {
  folderName_ = common::NameOf(target);
  pageName_ = common::NameOf(page);
  if (folderName_.empty() || pageName_.empty() || folderName_ == pageName_ ||
      common::FolderOf(target) != common::FolderOf(page) ||
      !staged_.Begin(common::FolderOrCurrent(target)))
    return false;
  if (mkdirat(staged_.stagingFd(), folderName_.c_str(), 0777) != 0) {
    staged_.Discard();
    return false;
  }
  path_ = staged_.PathOf(folderName_);
  pagePath_ = staged_.PathOf(pageName_);
  return true;
}

bool StagedFolder::Commit() { return staged_.Commit({folderName_, pageName_}); }
