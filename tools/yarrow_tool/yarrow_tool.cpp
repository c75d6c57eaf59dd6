// Converts a PDF to EPUB with yarrow from the command line:
//   yarrow_tool text|images input.pdf output.epub [range] [work-folder]
// The range defaults to "-1" (all pages), the work folder to a fresh one in /tmp.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "nettle.h"
#include "yarrow_service.h"

namespace {

int OnProgress(void*, int current, int total, int) {
  std::fprintf(stderr, "\r%3d%%", current * 100 / (2 * total + 1));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || (std::strcmp(argv[1], "text") != 0 && std::strcmp(argv[1], "images") != 0)) {
    std::fprintf(stderr, "usage: %s text|images input.pdf output.epub [range] [work-folder]\n", argv[0]);
    return 2;
  }
  const char* range = argc > 4 ? argv[4] : "-1";
  std::string work;
  bool ownWork = argc <= 5;
  if (ownWork) {
    char pattern[] = "/tmp/yarrow-tool-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    work = pattern;
  } else {
    work = argv[5];
  }
  YarrowService* service = CreateYarrowService();
  if (!service) {
    std::fprintf(stderr, "cannot create the service\n");
    return 1;
  }
  auto start = std::chrono::steady_clock::now();
  int result = service->SetWorkDir(service, work.c_str());
  if (result == 0) {
    YarrowConvert convert = std::strcmp(argv[1], "text") == 0 ? service->ConvertText : service->ConvertImages;
    result = convert(service, range, argv[3], argv[2], nullptr, OnProgress);
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fprintf(stderr, "\nresult %d in %.2f s\n", result, seconds);
  FreeYarrowService(service);
  if (ownWork) MVDeleteDir(work.c_str());
  return result == 0 ? 0 : 1;
}
