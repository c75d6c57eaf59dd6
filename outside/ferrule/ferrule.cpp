// ferrule INPUT OUTPUT WORKDIR/: a MOBI/PRC book to a PDF. Exit 0 on success;
// otherwise one line on standard error and a non-zero code (mobi_pdf_job.h).
// The three arguments are taken as they are: no options, so a path may start
// with "-".
#include <signal.h>

#include <cstdio>
#include <string>

#include "mobi_pdf_job.h"

namespace {

void OnStopSignal(int) { ferrule::stopRequested = 1; }

// The message as one line: control characters a path may hold are shown as "?".
std::string OneLine(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: ferrule INPUT OUTPUT WORKDIR/\n", stderr);
    return ferrule::kExitUsage;
  }
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);

  ferrule::JobResult result = ferrule::ConvertMobiToPdf(argv[1], argv[2], argv[3]);
  if (result.exit != ferrule::kExitOk)
    std::fprintf(stderr, "ferrule: %s\n", OneLine(result.message).c_str());
  return result.exit;
}
