// Times text and MOBI to EPUB through larkspur's exported table against the
// command-line tools doing the same job in the same run: ebook-convert
// (calibre), pandoc (the text read as Markdown and as CommonMark, written as
// EPUB 2) and mobitool -7 -e (libmobi; -7 picks the MOBI 6 part of a joint
// file, the part larkspur converts). Every conversion runs in a child process
// of its own, so its peak memory (ru_maxrss from wait4) is its own; tools that
// are not on PATH are skipped. Ratios are the other tool's best wall time and
// peak memory over larkspur's, so above 1 means larkspur is ahead.
//   larkspur_bench [-r runs] [file.txt|file.mobi|file.prc|file.azw ...]
// Without files: the largest and a mid-size corpus text and MOBI book, plus,
// when ebook-convert is installed, a MOBI it makes from the largest text.
// Figures as measured on 2026-12-16 (8 shared cores, busy; best of 7): the
// 2 MB text in 0.16 s and 14 MB, pandoc -f commonmark 30x the time and 29x
// the memory, calibre about 100x and 11x; a 770 KB MOBI in 0.17 s (0.22 s of
// processor time, the packing runs on four threads) and 19 MB, mobitool 0.85x
// the time and 0.64x the memory; the 150 KB corpus MOBI 0.03 s and 11 MB,
// mobitool 0.5x of both (library start-up weighs most there).
#include <dlfcn.h>
#include <signal.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "child_sample.h"
#include "epub_service.h"
#include "platform.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// larkspur in a forked child that loads the staged library itself, so the
// library's start-up counts as the other tools' does.
Sample RunLarkspur(bool mobi, const std::string& input, const std::string& epub, const std::string& work) {
  auto start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    void* lib = dlopen(LARKSPUR_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    auto create = lib ? reinterpret_cast<EpubService* (*)()>(dlsym(lib, "CreateEpubService")) : nullptr;
    auto release = lib ? reinterpret_cast<void (*)(EpubService*)>(dlsym(lib, "FreeEpubService")) : nullptr;
    EpubService* service = create ? create() : nullptr;
    if (!service || !release) _exit(2);
    int result = mobi ? service->ConvertMobiToEpub(input.c_str(), epub.c_str(), work.c_str(), 0, nullptr)
                      : service->ConvertTxtToEpub(input.c_str(), epub.c_str(), work.c_str(), 0, 0, 0, nullptr);
    release(service);
    _exit(result == 0 ? 0 : 1);
  }
  return ReapChild(pid, start);
}

Sample RunTool(const std::vector<std::string>& argv) {
  auto start = Clock::now();
  pid_t pid = os::StartProcess(argv);
  Sample s = ReapChild(pid, start);
  if (pid > 0) kill(-pid, SIGKILL);  // helpers it left in its group
  return s;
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
  // Runs one conversion of input into a book in out/ (out/work is free to use).
  std::function<Sample(const std::string& input, const std::string& out)> run;
};

std::vector<Contender> ContendersFor(bool mobi) {
  std::vector<Contender> list;
  list.push_back({"larkspur", [mobi](const std::string& in, const std::string& out) {
                    return RunLarkspur(mobi, in, out + "/book.epub", out + "/work");
                  }});
  if (!os::FindProgram("ebook-convert").empty())
    list.push_back({"ebook-convert", [](const std::string& in, const std::string& out) {
                      return RunTool({"ebook-convert", in, out + "/book.epub"});
                    }});
  if (mobi) {
    if (!os::FindProgram("mobitool").empty())
      list.push_back({"mobitool -7 -e", [](const std::string& in, const std::string& out) {
                        return RunTool({"mobitool", "-7", "-e", "-o", out, in});
                      }});
  } else if (!os::FindProgram("pandoc").empty()) {
    for (const char* from : {"markdown", "commonmark"})
      list.push_back({std::string("pandoc -f ") + from, [from](const std::string& in, const std::string& out) {
                        return RunTool({"pandoc", "-f", from, "-t", "epub2", "-o", out + "/book.epub", in});
                      }});
  }
  return list;
}

struct Row {
  std::string who;
  Sample best;  // least wall time and least peak over the runs
};

std::vector<Row> Measure(const std::string& input, const std::string& out, int runs) {
  std::vector<Row> rows;
  for (const Contender& c : ContendersFor(IsMobi(input))) {
    Row row{c.who, {}};
    for (int r = 0; r < runs; ++r) {
      Fresh(out);
      Sample s = c.run(input, out);
      s.bytes = EpubBytes(out);
      if (!s.ok || s.bytes == 0) {
        row.best = Sample{};
        break;
      }
      if (!row.best.ok) {
        row.best = s;
      } else {
        if (s.wall < row.best.wall) row.best.wall = s.wall, row.best.cpu = s.cpu;
        row.best.peakKb = std::min(row.best.peakKb, s.peakKb);
      }
    }
    rows.push_back(row);
  }
  return rows;
}

std::string Ratio(double theirs, double ours) {
  if (ours <= 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", theirs / ours);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  std::vector<std::string> inputs;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-r") == 0 && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else inputs.push_back(argv[i]);
  }
  char pattern[] = "/tmp/larkspur_bench_XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string temp = pattern;
  const std::string out = temp + "/out";
  const std::string corpus = CONVERTER_CORPUS_DIR;
  if (inputs.empty()) {
    inputs = {corpus + "/txt/novel-generated.txt", corpus + "/txt/long-lines.txt",
              corpus + "/mobi/book-joint-mobi6-kf8.mobi", corpus + "/mobi/calibre-quick-start-guide-deu.mobi"};
    // The corpus books are small; a novel-length MOBI shows the decompression.
    const std::string novel = temp + "/novel-generated.mobi";
    if (!os::FindProgram("ebook-convert").empty() &&
        os::RunProcess({"ebook-convert", inputs[0], novel, "--mobi-file-type", "old"}).exitCode == 0)
      inputs.push_back(novel);
  }

  Fresh(out);
  Sample floor = RunTool({"true"});
  std::printf("best of %d runs; a child that only starts peaks at %.1f MB\n", runs, floor.peakKb / 1024.0);
  std::printf("%-36s %9s  %-20s %8s %8s %8s %8s %7s %7s\n", "file", "size KB", "who", "wall s", "cpu s",
              "peak MB", "epub KB", "time x", "mem x");
  for (const std::string& input : inputs) {
    std::error_code ec;
    uintmax_t size = fs::file_size(input, ec);
    if (ec) {
      std::printf("%-36s missing\n", input.c_str());
      continue;
    }
    std::vector<Row> rows = Measure(input, out, runs);
    const Sample& ours = rows.front().best;
    std::string name = fs::path(input).filename().string();
    for (const Row& row : rows) {
      std::printf("%-36s %9.1f  %-20s ", name.c_str(), size / 1024.0, row.who.c_str());
      if (!row.best.ok) {
        std::printf("failed\n");
        continue;
      }
      std::printf("%8.3f %8.3f %8.1f %8.1f %7s %7s\n", row.best.wall, row.best.cpu, row.best.peakKb / 1024.0,
                  row.best.bytes / 1024.0, ours.ok ? Ratio(row.best.wall, ours.wall).c_str() : "-",
                  ours.ok ? Ratio(row.best.peakKb, ours.peakKb).c_str() : "-");
    }
    std::fflush(stdout);
  }
  std::error_code ec;
  fs::remove_all(temp, ec);
  std::printf("time x, mem x: the tool's best wall time and peak memory over larkspur's on the same file\n");
  return 0;
}
