// The foxglove library: a CHM to a browsable HTML folder with a tree index.
#include "foxglove_service.h"

#include <chm_lib.h>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "chm_extract.h"
#include "copy_file.h"
#include "foxglove_names.h"
#include "hhc_parser.h"
#include "list_file.h"
#include "nettle.h"

namespace {

// What one call opens, closed on every way out.
struct Job {
  chmFile* chm = nullptr;
  ExtractContext context;
  ~Job() { CloseChm(); }
  void CloseChm() {
    if (chm) chm_close(chm);
    chm = nullptr;
  }
};

bool Cancelled(ServiceProgressCallback progress, void* user, int current) {
  return progress && progress(user, current, 5, 1) == PROGRESS_CANCEL;
}

int ChmToHtml(FoxgloveService*, const char* chmPath, const char* indexHtmlPath,
              const char* templateDir, ServiceProgressCallback progress, void* user) {
  if (!MVIsFileExists(chmPath) || !MVIsFileOrDirExists(templateDir) || !indexHtmlPath)
    return FOXGLOVE_ERR_INPUT;
  OutputNames names;
  if (!MakeOutputNames(indexHtmlPath, chmPath, templateDir, names)) return FOXGLOVE_ERR_INPUT;
  const char* folder = names.folder.c_str();

  Job job;
  MVDeleteDir(folder);
  MVMkdir(folder);
  // A file or a link standing where the folder goes is not ours to remove.
  job.context.rootFd = open(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (job.context.rootFd < 0) return FOXGLOVE_ERR_EXTRACT;
  // Every way out before the pages are done removes the folder.
  auto stop = [&](int result) {
    job.CloseChm();
    MVDeleteDir(folder);
    return result;
  };
  job.context.root = strdup(folder);
  if (!job.context.root) return stop(FOXGLOVE_ERR_EXTRACT);
  job.chm = chm_open(chmPath);
  if (!job.chm) return stop(FOXGLOVE_ERR_OPEN);
  // Objects come in name order, not in the order of their compressed blocks:
  // a larger block cache saves decompressing the same blocks again (8 MB).
  chm_set_param(job.chm, CHM_PARAM_MAX_BLOCKS_CACHED, 256);
  if (Cancelled(progress, user, 1)) return stop(0);
  if (!chm_enumerate(job.chm, CHM_ENUMERATE_ALL, ExtractCallback, &job.context) ||
      job.context.failed)
    return stop(FOXGLOVE_ERR_EXTRACT);
  if (Cancelled(progress, user, 2)) return stop(0);
  job.CloseChm();

  // A CHM without contents keeps its extracted files and gets no pages.
  HHCParser parser;
  if (parser.Init(job.context.hhcPath.c_str()) != 0) return 0;
  node* tree = parser.GetItem();
  if (Cancelled(progress, user, 3)) return stop(0);
  {
    ListFile list;
    list.Init((names.folder + "/frame.html").c_str(), " ");
    int result = list.AddRecord(tree);
    if (result == 0) result = list.ClearUp();
    if (result != 0) {
      list.ClearUp();
      return stop(result);
    }
  }
  if (Cancelled(progress, user, 4)) return stop(0);

  GenIndexFile(indexHtmlPath, names.baseName.c_str(), (names.baseName + "/frame.html").c_str());
  CopyFileOrDir(templateDir, folder);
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

char* GetFoxgloveCopyright(void) {
  return strdup("Foxglove CHM to HTML service. Copyright (C) Tandrel. All rights reserved.");
}
