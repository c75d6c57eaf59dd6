// Times text and MOBI to EPUB through larkspur's exported table against the
// command-line tools doing the same job in the same run: pandoc (the text
// read as Markdown and as CommonMark, written as EPUB 2), mobitool -7 -e
// (libmobi; -7 picks the MOBI 6 part of a joint file, the part larkspur
// converts) and ebook-convert (calibre, with -c). Every conversion runs in a
// child process of its own, so its peak memory (ru_maxrss from wait4) is its
// own; a tool that is not on PATH is reported missing
// (tools/bench_common/install-anchors.sh installs them). Figures are medians
// of the runs; "time x" and "mem x" are larkspur's over the fastest other
// tool on the same file, and, on the scaled texts, over the 1x text.
// A conversion that takes over 30 s runs once.
//   larkspur_bench [-r runs] [-a] [-c] [file.txt|file.mobi|file.prc|file.azw ...]
//   larkspur_bench -p [-r runs] file.mobi ...
// -p times each MOBI side by side with mobitool -e in one run, the two
// alternating (which goes first alternates too), on all cores and then both
// held to core 0 (as taskset -c 0 does), and prints the medians and the
// median of the pairwise ratios, ours over mobitool's, of wall and CPU time
// (CPU time is user and system time of the child, from wait4).
// LARKSPUR_LIBRARY=path/liblarkspur.so in the environment measures that
// library instead of this build's.
// -a also runs the other tools on the 4x and 16x texts (slow). Without files:
// the corpus's largest text concatenated 1, 4 and 16 times, a text of
// newlines only (87,000 pages), the corpus's largest MOBI and, when
// ebook-convert is installed, a MOBI it makes from the largest text.
#include <dlfcn.h>
#include <sched.h>
#include <signal.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "bench_stats.h"
#include "launcher.h"
#include "epub_service.h"
#include "platform.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// The job of a launched child: larkspur, loading the staged library itself so
// that its start-up counts as the other tools' does, or another tool.
const char* const kMobiJob = "@larkspur-mobi";
const char* const kTextJob = "@larkspur-text";
// Before a job: the child is held to core 0, and what it starts too.
const char* const kOnCore0 = "@core0";

int RunJob(const std::vector<std::string>& argsIn) {
  std::vector<std::string> args = argsIn;
  if (!args.empty() && args[0] == kOnCore0) {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    CPU_SET(0, &mask);
    if (sched_setaffinity(0, sizeof mask, &mask) != 0) return 3;
    args.erase(args.begin());
  }
  if (args.size() != 4 || (args[0] != kMobiJob && args[0] != kTextJob)) return ExecQuietly(args);
  const char* input = args[1].c_str();
  const char* epub = args[2].c_str();
  const char* work = args[3].c_str();
  // LARKSPUR_LIBRARY in the environment names another build's library (and,
  // beside it, its packer), to measure two builds with one benchmark.
  const char* chosen = std::getenv("LARKSPUR_LIBRARY");
  void* lib = dlopen(chosen && *chosen ? chosen : LARKSPUR_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  auto create = lib ? reinterpret_cast<EpubService* (*)()>(dlsym(lib, "CreateEpubService")) : nullptr;
  auto release = lib ? reinterpret_cast<void (*)(EpubService*)>(dlsym(lib, "FreeEpubService")) : nullptr;
  EpubService* service = create ? create() : nullptr;
  if (!service || !release) return 2;
  int result = args[0] == kMobiJob ? service->ConvertMobiToEpub(input, epub, work, 0, nullptr)
                                   : service->ConvertTxtToEpub(input, epub, work, 0, 0, 0, nullptr);
  release(service);
  return result == 0 ? 0 : 1;
}

Launcher* theLauncher = nullptr;

Sample RunTool(const std::vector<std::string>& argv) { return theLauncher->Run(argv); }

Sample RunLarkspur(bool mobi, const std::string& input, const std::string& epub, const std::string& work) {
  return RunTool({mobi ? kMobiJob : kTextJob, input, epub, work});
}

uintmax_t EpubBytes(const std::string& folder) {
  uintmax_t total = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.path().extension() == ".epub") total += entry.file_size(ec);
  return total;
}

void Fresh(const std::string& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
  fs::create_directories(path + "/work", ec);
}

bool EndsWith(const std::string& s, const char* tail) {
  size_t n = std::strlen(tail);
  return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, tail) == 0;
}

bool IsMobi(const std::string& path) {
  return EndsWith(path, ".mobi") || EndsWith(path, ".prc") || EndsWith(path, ".azw");
}

struct Contender {
  std::string who;
  std::string program;  // empty for larkspur
  // Runs one conversion of input into a book in out/ (out/work is free to use).
  std::function<Sample(const std::string& input, const std::string& out)> run;
};

std::vector<Contender> ContendersFor(bool mobi, bool anchors, bool calibre) {
  std::vector<Contender> list;
  list.push_back({"larkspur", "", [mobi](const std::string& in, const std::string& out) {
                    return RunLarkspur(mobi, in, out + "/book.epub", out + "/work");
                  }});
  if (!anchors) return list;
  if (mobi) {
    list.push_back({"mobitool -7 -e", "mobitool", [](const std::string& in, const std::string& out) {
                      return RunTool({"mobitool", "-7", "-e", "-o", out, in});
                    }});
  } else {
    for (const char* from : {"markdown", "commonmark"})
      list.push_back({std::string("pandoc -f ") + from, "pandoc",
                      [from](const std::string& in, const std::string& out) {
                        return RunTool({"pandoc", "-f", from, "-t", "epub2", "-o", out + "/book.epub", in});
                      }});
  }
  if (calibre)
    list.push_back({"ebook-convert", "ebook-convert", [](const std::string& in, const std::string& out) {
                      return RunTool({"ebook-convert", in, out + "/book.epub"});
                    }});
  return list;
}

// A run longer than this is not repeated: its one figure stands.
const double kLongRun = 30;

Figures MeasureOne(const Contender& c, const std::string& input, const std::string& out, int runs) {
  std::vector<Sample> samples;
  for (int r = 0; r < runs; ++r) {
    Fresh(out);
    Sample s = c.run(input, out);
    s.bytes = EpubBytes(out);
    if (s.bytes == 0) s.ok = false;
    samples.push_back(s);
    if (!s.ok || s.wall > kLongRun) break;
  }
  return MedianFigures(samples);
}

struct Input {
  std::string path;
  std::string label;
  bool anchors = true;    // run the other tools on it too
};

bool WriteRepeated(const std::string& from, const std::string& to, int times) {
  std::ifstream in(from, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ofstream out(to, std::ios::binary);
  for (int i = 0; i < times; ++i) out << text;
  return !text.empty() && static_cast<bool>(out);
}

// Ours and mobitool -e on one MOBI, alternating, `runs` pairs; the figures
// of each and the medians of the pairwise ratios.
void ComparePairs(const std::string& input, const std::string& temp, int runs, bool core0) {
  const std::string ours = temp + "/ours", theirs = temp + "/theirs";
  std::vector<std::string> pin;
  if (core0) pin.push_back(kOnCore0);
  auto withPin = [&](std::vector<std::string> args) {
    args.insert(args.begin(), pin.begin(), pin.end());
    return args;
  };
  std::vector<Sample> a, b;
  std::vector<double> wallRatio, cpuRatio;
  for (int r = 0; r < runs; ++r) {
    Sample x, y;
    auto runOurs = [&] {
      Fresh(ours);
      x = RunTool(withPin({kMobiJob, input, ours + "/book.epub", ours + "/work"}));
      x.bytes = EpubBytes(ours);
    };
    auto runTheirs = [&] {
      Fresh(theirs);
      y = RunTool(withPin({"mobitool", "-e", "-o", theirs, input}));
      y.bytes = EpubBytes(theirs);
    };
    if (r % 2 == 0) {
      runOurs();
      runTheirs();
    } else {
      runTheirs();
      runOurs();
    }
    if (!x.ok || !y.ok || x.bytes == 0 || y.bytes == 0) {
      std::printf("%s: a run failed (ours %s, mobitool %s)\n", input.c_str(), x.ok ? "ok" : "failed",
                  y.ok ? "ok" : "failed");
      return;
    }
    a.push_back(x);
    b.push_back(y);
    wallRatio.push_back(x.wall / y.wall);
    cpuRatio.push_back(y.cpu > 0 ? x.cpu / y.cpu : 0);
  }
  const Figures fa = MedianFigures(a), fb = MedianFigures(b);
  char label[96];
  std::snprintf(label, sizeof label, "%s%s", fs::path(input).filename().string().c_str(), core0 ? " core 0" : "");
  auto range = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    char text[48];
    std::snprintf(text, sizeof text, "%.2f (%.2f-%.2f)", MedianOf(v), v.front(), v.back());
    return std::string(text);
  };
  PrintRow("mobi to epub", label, "larkspur", fa, "-", "-");
  PrintRow("mobi to epub", label, "mobitool -e", fb, "-", "-");
  std::printf("%-20s %-28.28s pairwise ours/mobitool over %d pairs: wall %s, cpu %s\n", "mobi to epub", label, runs,
              range(wallRatio).c_str(), range(cpuRatio).c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  Launcher launcher(RunJob);  // first, while this process is small
  theLauncher = &launcher;
  int runs = 5;
  bool allAnchors = false, calibre = false, pairs = false;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-r") == 0 && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "-a") == 0) allAnchors = true;
    else if (std::strcmp(argv[i], "-c") == 0) calibre = true;
    else if (std::strcmp(argv[i], "-p") == 0) pairs = true;
    else files.push_back(argv[i]);
  }
  char pattern[] = "/tmp/larkspur_bench_XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string temp = pattern;
  const std::string out = temp + "/out";
  const std::string corpus = CONVERTER_CORPUS_DIR;
  if (pairs) {
    if (os::FindProgram("mobitool").empty()) {
      PrintMissing("mobi to epub", "-", "mobitool -e");
    } else {
      std::printf("%d pairs, alternating; medians\n", runs);
      PrintHeader();
      for (const std::string& f : files)
        for (bool core0 : {false, true}) ComparePairs(f, temp, runs, core0);
    }
    std::error_code ec;
    fs::remove_all(temp, ec);
    return 0;
  }
  const bool haveCalibre = !os::FindProgram("ebook-convert").empty();
  std::vector<Input> inputs;
  for (const std::string& f : files) inputs.push_back({f, fs::path(f).filename().string()});
  if (files.empty()) {
    const std::string text = corpus + "/txt/novel-generated.txt";
    for (int times : {1, 4, 16}) {
      std::string scaled = temp + "/novel-" + std::to_string(times) + "x.txt";
      if (!WriteRepeated(text, scaled, times)) continue;
      inputs.push_back({scaled, "novel-generated " + std::to_string(times) + "x", times == 1 || allAnchors});
    }
    const std::string newlines = temp + "/newlines.txt";
    std::ofstream(newlines, std::ios::binary) << std::string(87000 * 60, '\n');
    inputs.push_back({newlines, "newlines only, 87000 pages", allAnchors});
    inputs.push_back({corpus + "/mobi/book-joint-mobi6-kf8.mobi", "book-joint-mobi6-kf8.mobi"});
    // The corpus books are small; a novel-length MOBI shows the decompression.
    const std::string novel = temp + "/novel-generated.mobi";
    if (haveCalibre &&
        os::RunProcess({"ebook-convert", text, novel, "--mobi-file-type", "old"}).exitCode == 0)
      inputs.push_back({novel, "novel-generated.mobi"});
    else
      PrintMissing("mobi to epub", "novel-generated.mobi", "ebook-convert (makes it)");
  }

  Fresh(out);
  Sample floor = RunTool({"true"});
  std::printf("median of %d runs; a child that only starts peaks at %.1f MB\n", runs, floor.peakKb / 1024.0);
  PrintHeader();
  const Figures* oneX = nullptr;
  Figures oneXFigures;
  for (const Input& input : inputs) {
    std::error_code ec;
    uintmax_t size = fs::file_size(input.path, ec);
    if (ec) {
      PrintMissing("-", input.label, "(input)");
      continue;
    }
    const bool mobi = IsMobi(input.path);
    const std::string job = mobi ? "mobi to epub" : "text to epub";
    char label[96];
    std::snprintf(label, sizeof label, "%s %.0fK", input.label.c_str(), size / 1024.0);
    std::vector<Contender> contenders = ContendersFor(mobi, input.anchors, calibre && haveCalibre);
    std::vector<Figures> figures;
    for (const Contender& c : contenders) {
      if (!c.program.empty() && os::FindProgram(c.program).empty()) {
        figures.push_back(Figures{});
        continue;
      }
      figures.push_back(MeasureOne(c, input.path, out, runs));
    }
    const Figures& ours = figures.front();
    // Ours against the fastest other tool, or a scaled text against the 1x one.
    const Figures* reference = nullptr;
    for (size_t k = 1; k < figures.size(); ++k)
      if (figures[k].ok && (!reference || figures[k].wall < reference->wall)) reference = &figures[k];
    if (files.empty() && input.label == "novel-generated 1x") {
      oneXFigures = ours;
      oneX = &oneXFigures;
    }
    for (size_t k = 0; k < contenders.size(); ++k) {
      const Contender& c = contenders[k];
      if (!c.program.empty() && os::FindProgram(c.program).empty()) {
        PrintMissing(job, label, c.who);
        continue;
      }
      std::string t = "-", m = "-";
      if (k == 0 && reference) {
        t = RatioText(ours.wall, reference->wall);
        m = RatioText(ours.peakMb, reference->peakMb);
      }
      PrintRow(job, label, c.who, figures[k], t, m);
    }
    if (!mobi && files.empty() && oneX && input.label != "novel-generated 1x")
      PrintRow(job, label, "larkspur over 1x", ours, RatioText(ours.wall, oneX->wall),
               RatioText(ours.peakMb, oneX->peakMb));
  }
  std::error_code ec;
  fs::remove_all(temp, ec);
  std::printf("time x, mem x: larkspur's median wall time and peak memory over the fastest other tool's on the\n"
              "same file (below 1 means larkspur is ahead); on the \"over 1x\" lines, over larkspur's on the 1x text\n");
  return 0;
}
