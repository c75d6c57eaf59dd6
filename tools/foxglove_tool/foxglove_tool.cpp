// Runs ChmToHtml on one CHM from the command line:
//   foxglove_tool BOOK.chm OUT/BOOK.html [TEMPLATE-FOLDER]
// The template folder defaults to the build's staged one.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "foxglove_service.h"

namespace {

int Report(void*, int current, int total, int) {
  std::fprintf(stderr, "step %d of %d\n", current, total);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: %s BOOK.chm OUT/BOOK.html [TEMPLATE-FOLDER]\n", argv[0]);
    return 2;
  }
  const char* templateDir = argc == 4 ? argv[3] : FOXGLOVE_TOOL_TEMPLATE;
  FoxgloveService* service = CreateFoxgloveService();
  if (!service) return 1;
  auto start = std::chrono::steady_clock::now();
  int result = service->ChmToHtml(service, argv[1], argv[2], templateDir, Report, nullptr);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  FreeFoxgloveService(service);
  std::printf("result %d in %.3f s\n", result, seconds);
  return result == 0 ? 0 : 1;
}
