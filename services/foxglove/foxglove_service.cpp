// The foxglove library: a CHM to a browsable HTML folder with a tree index.
#include "foxglove_service.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>

#include "copy_file.h"
#include "extract_helper.h"
#include "foxglove_names.h"
#include "hhc_parser.h"
#include "list_file.h"
#include "nettle.h"
#include "staged_folder.h"

namespace {

bool Cancelled(ServiceProgressCallback progress, void* user, int current) {
  return progress && progress(user, current, 5, 1) == PROGRESS_CANCEL;
}

// The extraction helper lies beside this library.
std::string HelperPath() {
  Dl_info info;
  if (!dladdr(reinterpret_cast<void*>(&HelperPath), &info) || !info.dli_fname) return "";
  char resolved[PATH_MAX];
  if (!realpath(info.dli_fname, resolved)) return "";
  std::string path = resolved;
  return path.substr(0, path.rfind('/') + 1) + kExtractHelperName;
}

int ChmToHtml(FoxgloveService*, const char* chmPath, const char* indexHtmlPath,
              const char* templateDir, ServiceProgressCallback progress, void* user) {
  if (!MVIsFileExists(chmPath) || !MVIsFileOrDirExists(templateDir) || !indexHtmlPath)
    return FOXGLOVE_ERR_INPUT;
  OutputNames names;
  if (!MakeOutputNames(indexHtmlPath, chmPath, templateDir, names)) return FOXGLOVE_ERR_INPUT;

  // Everything is made in a staging folder that replaces the output folder
  // only at the end: a failed or stopped job leaves the old one as it was.
  StagedFolder staged;
  if (!staged.Create(names.folder, indexHtmlPath)) return FOXGLOVE_ERR_INPUT;
  std::string hhcPath;
  int folderFd = staged.OpenFolder();
  int extracted = RunExtractHelper(
      HelperPath(), chmPath, folderFd, staged.path(), [&] { return !Cancelled(progress, user, 1); }, hhcPath);
  if (folderFd >= 0) close(folderFd);
  if (extracted == PROGRESS_CANCEL) return 0;
  if (extracted != 0) return extracted;
  if (Cancelled(progress, user, 2)) return 0;

  // A CHM without contents keeps its extracted files and gets no pages; one
  // whose contents file cannot be read fails.
  HHCParser parser;
  if (int toc = parser.Init(hhcPath.c_str())) {
    if (!hhcPath.empty()) return toc;
    return staged.Commit() ? 0 : FOXGLOVE_ERR_LIST_PAGE;
  }
  HHCNode* tree = parser.GetItem();
  if (Cancelled(progress, user, 3)) return 0;
  {
    ListFile list;
    list.Init((staged.path() + "/frame.html").c_str(), " ");
    int result = list.AddRecord(tree);
    if (result == 0) result = list.ClearUp();
    if (result != 0) return result;
  }
  if (Cancelled(progress, user, 4)) return 0;

  CopyFileOrDir(templateDir, staged.path().c_str());
  // A page path without an extension names the folder itself: there is no page.
  if (names.folder != indexHtmlPath) {
    if (int page = GenIndexFile(staged.pagePath().c_str(), names.baseName.c_str(),
                                (names.baseName + "/frame.html").c_str()))
      return page;
  }
  if (!staged.Commit()) return FOXGLOVE_ERR_LIST_PAGE;
  if (progress) progress(user, 5, 5, 1);
  return 0;
}

}  // namespace

FoxgloveService* CreateFoxgloveService(void) {
  auto* service = static_cast<FoxgloveService*>(std::malloc(sizeof(FoxgloveService)));
  if (service) service->ChmToHtml = ChmToHtml;
  return service;
}

void FreeFoxgloveService(FoxgloveService* service) { std::free(service); }

int FoxgloveIsOwnFolder(const char* indexHtmlPath) {
  OutputNames names;
  if (!indexHtmlPath || !SplitOutputNames(indexHtmlPath, names) || names.folder == indexHtmlPath) return 0;
  struct stat st;
  if (lstat(names.folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return 0;
  if (lstat((names.folder + "/frame.html").c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  // The page is the one ChmToHtml writes for this folder, byte for byte.
  const std::string expected = IndexPageText(names.baseName.c_str(), (names.baseName + "/frame.html").c_str());
  int fd = open(indexHtmlPath, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return 0;
  std::string page(expected.size() + 1, '\0');
  ssize_t got = 0;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) == expected.size())
    got = read(fd, &page[0], page.size());
  close(fd);
  return got >= 0 && static_cast<size_t>(got) == expected.size() && page.compare(0, expected.size(), expected) == 0;
}

char* GetFoxgloveCopyright(void) {
  return strdup("Foxglove CHM to HTML service. Copyright (C) Tandrel. All rights reserved.");
}
