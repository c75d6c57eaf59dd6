// Times the PDF engine against the command-line tools doing the same jobs, in
// the same run: rendering at 150 dpi to PNG (mutool draw, pdftoppm) and to
// JPEG (pdftoppm), text (pdftotext, mutool) and HTML (pdftohtml). Every job
// runs in a child process of its own, so its peak memory is its own; a tool
// that is not installed is reported missing (tools/bench_common/
// install-anchors.sh installs them). The engine also runs with its worker
// count left to itself under a one-core affinity mask (as taskset -c 0 does).
// Figures are medians of the runs; "time x" and "mem x" are the engine's
// first line of a job over the fastest other tool on the same job.
//   bracken_bench [file.pdf] [runs]   (default: the corpus PDF with most pages, 5 runs)
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bracken.h"
#include "bench_stats.h"
#include "page_job.h"
#include "platform.h"
#include "usable_cores.h"

namespace fs = std::filesystem;

namespace {

uintmax_t OutputBytes(const std::string& path) {
  std::error_code ec;
  if (fs::is_regular_file(path, ec)) return fs::file_size(path, ec);
  uintmax_t total = 0;
  for (auto it = fs::recursive_directory_iterator(path, ec); it != fs::recursive_directory_iterator();
       ++it)
    if (it->is_regular_file(ec)) total += it->file_size(ec);
  return total;
}

// Runs job in a child process; the child's exit status is job's result.
Sample Measure(const std::function<int()>& job, const std::string& output) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) _exit(job() == 0 ? 0 : 1);
  Sample s = ReapChild(pid, start);
  s.bytes = OutputBytes(output);
  return s;
}

int Exec(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int null = open("/dev/null", O_WRONLY);
  if (null >= 0) {
    dup2(null, 1);
    dup2(null, 2);
  }
  execvp(args[0], args.data());
  return 127;
}

void Fresh(const std::string& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
  fs::create_directories(path, ec);
}

std::string LargestCorpusPdf() {
  std::string best;
  int bestPages = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(std::string(CONVERTER_CORPUS_DIR) + "/pdf", ec)) {
    PdfInfo info{};
    if (bracken::GetInfo(entry.path().c_str(), &info) != 0 || info.encrypted) continue;
    if (info.pageCount > bestPages) {
      bestPages = info.pageCount;
      best = entry.path();
    }
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  std::string pdf = argc > 1 && *argv[1] ? argv[1] : LargestCorpusPdf();
  int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  PdfInfo info{};
  if (pdf.empty() || bracken::GetInfo(pdf.c_str(), &info) != 0) {
    std::fprintf(stderr, "no readable PDF\n");
    return 1;
  }
  char pattern[] = "/tmp/bracken_bench_XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string work = pattern;
  const std::string out = work + "/out";
  const int cores = static_cast<int>(UsableCores());
  std::printf("%s: %d pages, %d usable cores, median of %d runs\n", pdf.c_str(), info.pageCount, cores, runs);

  struct Job {
    std::string job, who;
    std::function<int()> run;  // null: the tool is missing
    std::string output;
    bool ours;
  };
  auto tool = [](std::vector<std::string> argv) -> std::function<int()> {
    if (os::FindProgram(argv[0]).empty()) return nullptr;
    return [argv] { return Exec(argv); };
  };
  auto engine = [](int workers, std::function<int()> fn) {
    return [workers, fn] {
      bracken::SetMaxWorkers(workers);
      return fn();
    };
  };
  // The engine choosing its own worker count on one allowed core.
  auto oneCore = [](std::function<int()> fn) {
    return [fn] {
      cpu_set_t mask;
      CPU_ZERO(&mask);
      if (sched_getaffinity(0, sizeof mask, &mask) != 0) return 1;
      int first = 0;
      while (first < CPU_SETSIZE && !CPU_ISSET(first, &mask)) ++first;
      CPU_ZERO(&mask);
      CPU_SET(first, &mask);
      if (sched_setaffinity(0, sizeof mask, &mask) != 0) return 1;
      bracken::SetMaxWorkers(0);
      return fn();
    };
  };
  const char* p = pdf.c_str();
  const std::string text = out + "/out.txt";
  const int some = std::min(4, cores);
  std::vector<Job> jobs;
  auto render = [p, out](int format) {
    return [p, out, format] { return bracken::RenderPages(p, "-1", format, out.c_str(), nullptr, nullptr); };
  };
  jobs.push_back({"render png 150dpi", "bracken 1 thread", engine(1, render(PDF_IMAGE_PNG)), out, true});
  if (some > 1)
    jobs.push_back({"render png 150dpi", "bracken " + std::to_string(some) + " threads",
                    engine(some, render(PDF_IMAGE_PNG)), out, true});
  if (cores > 4)
    jobs.push_back({"render png 150dpi", "bracken " + std::to_string(cores) + " threads",
                    engine(cores, render(PDF_IMAGE_PNG)), out, true});
  jobs.push_back({"render png 150dpi", "bracken on 1 core (mask)", oneCore(render(PDF_IMAGE_PNG)), out, true});
  jobs.push_back({"render png 150dpi", "mutool draw",
                  tool({"mutool", "draw", "-q", "-r", "150", "-o", out + "/%d.png", pdf}), out, false});
  jobs.push_back({"render png 150dpi", "mutool draw -c gray",
                  tool({"mutool", "draw", "-q", "-r", "150", "-c", "gray", "-o", out + "/%d.png", pdf}), out, false});
  jobs.push_back({"render png 150dpi", "pdftoppm", tool({"pdftoppm", "-r", "150", "-png", pdf, out + "/p"}), out,
                  false});
  jobs.push_back({"render jpg 150dpi", "bracken", engine(0, render(PDF_IMAGE_JPG)), out, true});
  jobs.push_back({"render jpg 150dpi", "pdftoppm -jpeg -gray",
                  tool({"pdftoppm", "-r", "150", "-jpeg", "-gray", pdf, out + "/p"}), out, false});
  auto toText = [p, text] { return bracken::ConvertToText(p, "-1", text.c_str(), nullptr, nullptr); };
  jobs.push_back({"text", "bracken", engine(0, toText), text, true});
  jobs.push_back({"text", "bracken on 1 core (mask)", oneCore(toText), text, true});
  jobs.push_back({"text", "pdftotext", tool({"pdftotext", pdf, text}), text, false});
  jobs.push_back({"text", "mutool draw -F txt", tool({"mutool", "draw", "-q", "-F", "txt", "-o", text, pdf}),
                  text, false});
  auto toHtml = [p, out] { return bracken::ConvertToHtml(p, "-1", out.c_str(), nullptr, nullptr); };
  jobs.push_back({"html", "bracken", engine(0, toHtml), out, true});
  jobs.push_back({"html", "pdftohtml", tool({"pdftohtml", "-q", "-s", "-noframes", pdf, out + "/p.html"}), out,
                  false});

  std::vector<Figures> figures;
  for (const Job& job : jobs) {
    std::vector<Sample> samples;
    for (int r = 0; job.run && r < runs; ++r) {
      Fresh(out);
      samples.push_back(Measure(job.run, job.output));
      if (!samples.back().ok) break;
    }
    figures.push_back(MedianFigures(samples));
  }
  std::error_code ec;
  fs::remove_all(work, ec);

  PrintHeader();
  const std::string name = fs::path(pdf).filename().string();
  for (size_t k = 0; k < jobs.size(); ++k) {
    const Job& job = jobs[k];
    if (!job.run) {
      PrintMissing(job.job, name, job.who);
      continue;
    }
    std::string t = "-", m = "-";
    const Figures* fastest = nullptr;
    for (size_t j = 0; j < jobs.size(); ++j)
      if (jobs[j].job == job.job && !jobs[j].ours && figures[j].ok && (!fastest || figures[j].wall < fastest->wall))
        fastest = &figures[j];
    if (job.ours && fastest) {
      t = RatioText(figures[k].wall, fastest->wall);
      m = RatioText(figures[k].peakMb, fastest->peakMb);
    }
    PrintRow(job.job, name, job.who, figures[k], t, m);
  }
  std::printf("time x, mem x: the engine's median wall time and peak memory over the fastest other tool's on\n"
              "the same job (below 1 means the engine is ahead)\n");
  return 0;
}
