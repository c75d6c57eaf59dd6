// The regular files of a folder, as the packer takes them.
#ifndef SEDGE_FOLDER_LISTING_H
#define SEDGE_FOLDER_LISTING_H

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

class FolderListing {
 public:
  struct File {
    uint32_t name;  // offset of its NUL-terminated "/" path in names()
    off_t size;
    time_t mtime;
  };

  FolderListing() = default;
  ~FolderListing();
  FolderListing(const FolderListing&) = delete;
  FolderListing& operator=(const FolderListing&) = delete;

  // Lists the regular files under folder in name order, depth first, leaving
  // out `skip` at the top; links, sockets and devices stay out. False when
  // the folder or one of its subfolders cannot be listed.
  bool Read(const std::string& folder, const char* skip);

  // The folder itself, open for the lifetime of the listing: files are opened
  // relative to it, so no full paths are made.
  int root() const { return root_; }
  const std::vector<File>& files() const { return files_; }
  const char* Name(const File& file) const { return names_.data() + file.name; }

 private:
  bool List(int dir, std::string& prefix, const char* skip);

  int root_ = -1;
  std::string names_;  // one buffer for all names: no allocation per file
  std::vector<File> files_;
};

#endif
