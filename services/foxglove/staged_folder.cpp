#include "staged_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/paths.h"

bool StagedFolder::Create(const std::string& target, const std::string& page) {
  folderName_ = common::NameOf(target);
  pageName_ = common::NameOf(page);
  if (folderName_.empty() || pageName_.empty() || common::FolderOf(target) != common::FolderOf(page)) return false;
  // Something other than a folder (a file, a link) at the folder's name is
  // not ours to replace.
  struct stat st;
  if (lstat(target.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) return false;
  if (!staged_.Begin(common::FolderOrCurrent(target))) return false;
  if (mkdirat(staged_.stagingFd(), folderName_.c_str(), 0777) != 0) {
    staged_.Discard();
    return false;
  }
  // A witness beside what is written: whatever empties the staging folder
  // (a removal of the output folder that lost the race to the writer and
  // left folders the writer was still filling) takes it too.
  witness_ = "witness";
  while (witness_ == folderName_ || witness_ == pageName_) witness_ += "_";
  int fd = openat(staged_.stagingFd(), witness_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    staged_.Discard();
    return false;
  }
  close(fd);
  path_ = staged_.PathInThisProcess(folderName_);
  pagePath_ = staged_.PathInThisProcess(pageName_);
  return true;
}

int StagedFolder::OpenFolder() const {
  return openat(staged_.stagingFd(), folderName_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool StagedFolder::Commit() {
  // An output folder emptied while the job wrote holds no whole output (one
  // removed or renamed fails the commit itself).
  struct stat st;
  if (fstatat(staged_.stagingFd(), witness_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  // A page without an extension would be the folder itself: it is not made.
  if (pageName_ == folderName_) return staged_.Commit({folderName_});
  // A page that was not made takes an old one of its name away.
  if (fstatat(staged_.stagingFd(), pageName_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return staged_.Commit({folderName_}, {pageName_});
  return staged_.Commit({folderName_, pageName_});
}
