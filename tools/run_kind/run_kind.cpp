// Runs one conversion kind's loop over files, without the window, through
// the headless host: prints every report and notice, writes the daily log.
//   run_kind KIND [--out DIR] [--merge NAME] [--type TYPE] [--range RANGE]
//            [--keep] [--word] [--quiet] FILE...
// --out: one output folder (else beside each file); --merge: HTML and Word
// files into one book of that name; --type: the rows' output type (image
// format, EPUB mode); --range: the PDF rows' pages; --keep: answer No when
// an output exists; --word: Word files through the office suite's export.
// Ctrl-C presses Stop. Exits 0 when every row finished, 1 when one failed,
// 2 on a usage error.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include <wx/init.h>
#include <wx/msgdlg.h>

#include "core/daily_log.h"
#include "core/service_text.h"
#include "jobs/conversion_host.h"
#include "jobs/conversion_thread.h"
#include "jobs/headless_conversion_host.h"
#include "jobs/kind_table.h"
#include "jobs/process_values.h"
#include "platform.h"

namespace {

void PressStop(int) { theConversionState = CONVERSION_STOPPING; }

int Usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s KIND [--out DIR] [--merge NAME] [--type TYPE] [--range RANGE] [--keep] [--word] "
               "[--quiet] FILE...\nkinds:",
               program);
  for (const KindEntry& kind : KindTable()) std::fprintf(stderr, " %s", kind.name);
  std::fprintf(stderr, "\n");
  return 2;
}

std::string Line(const wxString& text) {
  std::string narrow = ToServiceText(text);
  for (char& c : narrow)
    if (c == '\n') c = ' ';
  return narrow;
}

}  // namespace

int main(int argc, char** argv) {
  os::EnsureUtf8Locale();
  wxInitializer toolkit;
  if (argc < 3) return Usage(argv[0]);
  const KindEntry* kind = FindKind(wxString::FromUTF8(argv[1]));
  if (!kind) return Usage(argv[0]);

  HeadlessConversionHost host;
  wxString type = kind->outputType, range = "All Pages";
  bool keep = false, quiet = false;
  theWordInstalled = 0;
  std::vector<wxString> files;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    bool hasValue = i + 1 < argc;
    if (arg == "--out" && hasValue) host.UseCustomDir(wxString::FromUTF8(argv[++i]));
    else if (arg == "--merge" && hasValue) {
      theMergeOutput = true;
      host.SetMergedName(wxString::FromUTF8(argv[++i]));
    } else if (arg == "--type" && hasValue) type = wxString::FromUTF8(argv[++i]);
    else if (arg == "--range" && hasValue) range = wxString::FromUTF8(argv[++i]);
    else if (arg == "--keep") keep = true;
    else if (arg == "--word") theWordInstalled = 1;
    else if (arg == "--quiet") quiet = true;
    else if (arg == "--") {
      for (++i; i < argc; ++i) files.push_back(FromFileNameBytes(argv[i]));
    } else if (arg.rfind("--", 0) == 0) return Usage(argv[0]);
    else files.push_back(FromFileNameBytes(argv[i]));  // a name that is not UTF-8 is refused by name
  }
  if (files.empty()) return Usage(argv[0]);

  KindServices services(kind->name);
  theProductHooks = kind->hooks;
  SetConversionHost(&host);
  host.SetMessageAnswer([keep](const HostMessage& message) {
    bool question = message.style & wxYES_NO;
    int answer = question ? (keep ? wxNO : wxYES) : wxOK;
    std::printf("%s: %s [%s]\n", question ? "question" : "notice", Line(message.text).c_str(),
                answer == wxYES ? "Yes" : answer == wxNO ? "No" : "OK");
    return answer;
  });
  int failed = 0;
  host.SetEventObserver([&failed, quiet](const HostEvent& event) {
    if (event.kind == HostEvent::ROW_STATUS && event.state == 3) ++failed;
    if (!quiet || event.kind != HostEvent::ROW_STATUS || event.state != 1)
      std::printf("event: %s\n", ToServiceText(event.Describe()).c_str());
  });

  // The list holds whole paths.
  char here[4096];
  wxString cwd = getcwd(here, sizeof here) ? wxString::FromUTF8(here) : wxString();
  wxArrayInt rows;
  for (const wxString& file : files) {
    wxString path = file.StartsWith("/") ? file : cwd + "/" + file;
    wxArrayString info = theProductHooks.rowInfo(path);
    if (info.empty()) {
      std::printf("refused: %s\n", ToServiceText(ShownFileName(path)).c_str());
      continue;
    }
    std::vector<wxString> cells = MakeRowCells(*kind, info, type);
    if (kind->pdfList) cells[4] = range;
    rows.push_back(host.AddRow(path, cells));
  }
  // The scanned notice's Yes opens a page; the tool only says which.
  if (host.DownloadPagesOpened()) std::printf("download page opened %d times\n", host.DownloadPagesOpened());
  if (rows.empty()) return 1;

  std::signal(SIGINT, PressStop);
  int statusColumn = StatusColumnOf(*kind);
  SetStatusColumnSource([statusColumn] { return statusColumn; });
  theConversionState = CONVERSION_RUNNING;
  auto start = std::chrono::steady_clock::now();
  ConversionThreadInit(&rows);
  ConversionThreadEntry(&rows);
  ConversionThreadExit(&rows);
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  SetConversionHost(nullptr);
  std::printf("run: %lld ms\n", static_cast<long long>(took.count()));
  std::printf("log: %s\n", ToServiceText(GetLogFilePath()).c_str());
  return failed ? 1 : 0;
}
