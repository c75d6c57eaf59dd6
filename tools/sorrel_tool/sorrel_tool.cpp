// Converts Word files into one EPUB with sorrel from the command line:
//   sorrel_tool output.epub [--word] file... 
// Files go through the DOCX reader; those after --word through the
// LibreOffice export (as DOC files do). The work folder is a fresh one in /tmp.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "nettle.h"
#include "sorrel_service.h"

namespace {

int OnProgress(void*, int current, int total, int index) {
  std::fprintf(stderr, "\rfile %d: %3d%%", index, current * 100 / total);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s output.epub [--word] file...\n", argv[0]);
    return 2;
  }
  char pattern[] = "/tmp/sorrel-tool-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  SorrelService* service = CreateSorrelService();
  if (!service) {
    std::fprintf(stderr, "cannot create the service\n");
    return 1;
  }
  auto start = std::chrono::steady_clock::now();
  int result = service->SetWorkDir(service->context, pattern);
  bool word = false;
  for (int i = 2; result == 0 && i < argc; ++i) {
    if (std::strcmp(argv[i], "--word") == 0) {
      word = true;
      continue;
    }
    result = word ? service->AddWordFile(service->context, argv[i]) : service->AddDocxFile(service->context, argv[i]);
    if (result) std::fprintf(stderr, "cannot queue %s: %d\n", argv[i], result);
  }
  if (result == 0) result = service->Convert(service->context, argv[1], nullptr, OnProgress);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fprintf(stderr, "\nresult %d in %.2f s\n", result, seconds);
  FreeSorrelService(service);
  MVDeleteDir(pattern);
  return result == 0 ? 0 : 1;
}
