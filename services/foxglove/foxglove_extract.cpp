// The extraction helper: opens a CHM with chmlib and writes every object below
// a folder, in a process of its own, so that a damaged file that crashes or
// hangs chmlib ends only this process.
//   foxglove_extract BOOK.chm FOLDER PARENT
// FOLDER "-" is the folder open on descriptor 3. Reports on standard output
// as extract_helper.h says; exits 0 when every object was written. It ends
// with its parent, the process PARENT.
#include <chm_lib.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "chm_extract.h"
#include "common/process_budget.h"
#include "extract_helper.h"

namespace {

bool Say(const std::string& text) {
  return write(1, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return kHelperExitUsage;
  // No work for a caller that is gone: a killed run's helper ends with it.
  if (!common::EndWithParent(static_cast<pid_t>(std::strtol(argv[3], nullptr, 10)))) return kHelperExitUsage;
  struct stat st;
  if (stat(argv[1], &st) != 0 || !S_ISREG(st.st_mode)) return kHelperExitOpen;
  // A file that makes chmlib spin or grow is stopped here, and a crash leaves no core.
  common::LimitThisProcess(HelperTimeLimit(st.st_size), kHelperAddressSpace);

  ExtractContext context;
  const bool inherited = std::strcmp(argv[2], kInheritedFolder) == 0;
  context.rootFd = inherited ? kInheritedFolderFd : open(argv[2], O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  // The contents file is told relative to the folder.
  context.root = strdup(inherited ? "" : argv[2]);
  struct stat folder;
  if (context.rootFd < 0 || !context.root || fstat(context.rootFd, &folder) != 0 || !S_ISDIR(folder.st_mode))
    return kHelperExitExtract;

  chmFile* chm = chm_open(argv[1]);
  if (!chm) return kHelperExitOpen;
  if (!CheckCompression(chm, context)) {
    chm_close(chm);
    return kHelperExitOpen;
  }
  // Objects come in name order, not in the order of their compressed blocks:
  // a larger block cache saves decompressing the same blocks again (8 MB).
  chm_set_param(chm, CHM_PARAM_MAX_BLOCKS_CACHED, 256);
  if (!Say(std::string(1, kHelperOpened))) {
    chm_close(chm);
    return kHelperExitExtract;
  }
  bool ok = chm_enumerate(chm, CHM_ENUMERATE_ALL, ExtractCallback, &context) && !context.failed;
  chm_close(chm);
  if (!ok) return kHelperExitExtract;

  std::string hhc;
  size_t root = std::strlen(context.root);
  if (context.hhcPath.size() > root + 1) hhc = context.hhcPath.substr(root + 1);
  return Say(std::string(1, kHelperDone) + hhc) ? 0 : kHelperExitExtract;
}
