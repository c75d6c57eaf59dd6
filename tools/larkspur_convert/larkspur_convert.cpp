// Converts TXT, HTML and MOBI/PRC files to EPUB through larkspur's exported
// table, for trying the library on any file:
//   larkspur_convert [-w workdir] [-q] input... output.epub
// Several HTML inputs make one book. Prints the result code (and, for a MOBI
// file the reader refused, its reason); exits 0 on success.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <strings.h>
#include <unistd.h>

#include "epub_service.h"
#include "mobi/mobi_reader.h"
#include "nettle.h"

namespace {

bool quiet = false;

int Progress(int, int step, int total) {
  if (!quiet) std::fprintf(stderr, "  %d/%d\n", step, total);
  return 0;
}

bool EndsWith(const std::string& s, const char* tail) {
  size_t n = std::strlen(tail);
  return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, tail) == 0;
}

// The table's -1 stands for every refusal of the MOBI reader: the reader
// itself says which one, reading the book again in a folder of its own.
std::string MobiReason(const std::string& mobi, const std::string& work) {
  std::string dir = work + "/reason_tmp";
  MVMkdir(dir.c_str());
  MobiReader reader;
  std::string reason;
  if (reader.Open(mobi.c_str()) == 0 && reader.ConvertToHtml((dir + "/tmp.html").c_str()) != 0) {
    reason = MobiFailureText(reader.Failure());
    if (reader.FailedRecord()) reason += " (record " + std::to_string(reader.FailedRecord()) + ")";
  }
  MVDeleteDir(dir.c_str());
  return reason;
}

}  // namespace

int main(int argc, char** argv) {
  std::string work;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-w") == 0 && i + 1 < argc) work = argv[++i];
    else if (std::strcmp(argv[i], "-q") == 0) quiet = true;
    else args.push_back(argv[i]);
  }
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: %s [-w workdir] [-q] input... output.epub\n", argv[0]);
    return 2;
  }
  std::string output = args.back();
  args.pop_back();
  bool ownWork = work.empty();
  if (ownWork) {
    char pattern[] = "/tmp/larkspur-convert-XXXXXX";
    if (!mkdtemp(pattern)) return 2;
    work = pattern;
  }
  EpubService* service = CreateEpubService();
  if (!service) return 2;
  int result = 0;
  std::string reason;
  const std::string& first = args[0];
  if (args.size() == 1 && EndsWith(first, ".txt")) {
    result = service->ConvertTxtToEpub(first.c_str(), output.c_str(), work.c_str(), 0, 0, 0, Progress);
  } else if (args.size() == 1 && (EndsWith(first, ".mobi") || EndsWith(first, ".prc") || EndsWith(first, ".azw"))) {
    result = service->ConvertMobiToEpub(first.c_str(), output.c_str(), work.c_str(), 0, Progress);
    if (result == -1) reason = MobiReason(first, work);
  } else {
    result = service->BeginEpub(service->handle, work.c_str(), nullptr, nullptr);
    for (size_t i = 0; result == 0 && i < args.size(); ++i) {
      std::free(service->AddHtmlFile(service->handle, args[i].c_str()));
    }
    if (result == 0) result = service->FinishEpub(service->handle, output.c_str());
    service->ReleaseEpub(service->handle);
  }
  FreeEpubService(service);
  if (ownWork) MVDeleteDir(work.c_str());
  if (reason.empty()) std::printf("%s: %d\n", output.c_str(), result);
  else std::printf("%s: %d: %s\n", output.c_str(), result, reason.c_str());
  return result == 0 ? 0 : 1;
}
