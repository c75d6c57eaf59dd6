// Times the staged ferrule on MOBI books whose text is one word of n letters
// (by default 81,920 and 2,000,000), each broken at the page edge over as
// many pages as it needs, and checks that pdftotext reads every letter back.
// Each run is a child process of its own: wall and CPU time and peak memory
// are its own. The figures are medians of the runs.
//   ferrule_bench [-r runs] [letters ...]
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_stats.h"
#include "child_sample.h"
#include "mobi_writer.h"
#include "platform.h"

namespace fs = std::filesystem;

namespace {

const std::string kFerrule = std::string(CONVERTER_STAGE_DIR) + "/bin/ferrule";

// The letters of pdftotext's text, without white space and zero-width spaces.
size_t LettersRead(const std::string& scratch, const std::string& pdf, char letter) {
  os::ProcessOptions options;
  options.outputFile = scratch + "/text.out";
  if (os::RunProcess({"pdftotext", "-enc", "UTF-8", pdf, "-"}, options).exitCode != 0) return 0;
  FILE* in = std::fopen(options.outputFile.c_str(), "rb");
  if (!in) return 0;
  size_t count = 0;
  bool other = false;
  for (int c; (c = std::fgetc(in)) != EOF;) {
    if (c == letter) ++count;
    else if (c != 0xE2 && c != 0x80 && c != 0x8B && !std::isspace(c)) other = true;
  }
  std::fclose(in);
  return other ? 0 : count;
}

Sample RunFerrule(const std::string& mobi, const std::string& pdf, const std::string& work) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    execl(kFerrule.c_str(), kFerrule.c_str(), mobi.c_str(), pdf.c_str(), (work + "/").c_str(), nullptr);
    _exit(127);
  }
  return ReapChild(pid, start);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  std::vector<size_t> sizes;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "-r") && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else sizes.push_back(std::strtoull(argv[i], nullptr, 10));
  }
  if (sizes.empty()) sizes = {81920, 2000000};
  if (!fs::exists(kFerrule)) {
    std::fprintf(stderr, "no staged ferrule at %s\n", kFerrule.c_str());
    return 1;
  }
  const char* tmp = std::getenv("TMPDIR");
  std::string scratch = std::string(tmp && *tmp ? tmp : "/tmp") + "/ferrule-bench-XXXXXX";
  if (!mkdtemp(scratch.data())) return 1;
  int failed = 0;
  PrintHeader();
  for (size_t letters : sizes) {
    mobitest::Book book;
    book.text = "<html><head></head><body><p>" + std::string(letters, 'w') + "</p></body></html>";
    book.compression = 1;
    const std::string mobi = scratch + "/book.mobi", pdf = scratch + "/book.pdf", work = scratch + "/work";
    fs::create_directories(work);
    if (!mobitest::WriteFile(mobi, mobitest::BuildBook(book))) return 1;
    std::vector<Sample> samples;
    for (int r = 0; r < runs; ++r) {
      Sample s = RunFerrule(mobi, pdf, work);
      std::error_code size;
      s.bytes = s.ok ? fs::file_size(pdf, size) : 0;
      samples.push_back(s);
    }
    Figures f = MedianFigures(samples);
    const bool whole = f.ok && LettersRead(scratch, pdf, 'w') == letters;
    if (!whole) ++failed;
    PrintRow("mobi-to-pdf", "one word of " + std::to_string(letters) + " letters", "ferrule", f, "-", "-");
    if (f.ok && !whole) std::printf("  letters lost: pdftotext does not read all %zu back\n", letters);
    std::error_code ignored;
    fs::remove(pdf, ignored);
  }
  std::error_code ignored;
  fs::remove_all(scratch, ignored);
  return failed ? 1 : 0;
}
