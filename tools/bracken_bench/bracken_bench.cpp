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
//   bracken_bench --job WORKERS KIND PDF OUTPUT   (one engine job, for a profiler)
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bracken.h"
#include "bench_stats.h"
#include "launcher.h"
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

// A launched child's job: the engine (kEngineJob, the worker count or "mask"
// for one allowed core with the count left to the engine, the output kind,
// the PDF and the output), or another tool's command line.
const char* const kEngineJob = "@engine";

bool OnFirstAllowedCore() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (sched_getaffinity(0, sizeof mask, &mask) != 0) return false;
  int first = 0;
  while (first < CPU_SETSIZE && !CPU_ISSET(first, &mask)) ++first;
  CPU_ZERO(&mask);
  CPU_SET(first, &mask);
  return sched_setaffinity(0, sizeof mask, &mask) == 0;
}

int RunJob(const std::vector<std::string>& args) {
  if (args.size() != 5 || args[0] != kEngineJob) return ExecQuietly(args);
  const std::string& workers = args[1];
  const std::string& kind = args[2];
  const char* pdf = args[3].c_str();
  const char* out = args[4].c_str();
  if (workers == "mask") {
    if (!OnFirstAllowedCore()) return 1;
    bracken::SetMaxWorkers(0);
  } else {
    bracken::SetMaxWorkers(std::atoi(workers.c_str()));
  }
  if (kind == "png") return bracken::RenderPages(pdf, "-1", PDF_IMAGE_PNG, out, nullptr, nullptr);
  if (kind == "jpg") return bracken::RenderPages(pdf, "-1", PDF_IMAGE_JPG, out, nullptr, nullptr);
  if (kind == "text") return bracken::ConvertToText(pdf, "-1", out, nullptr, nullptr);
  if (kind == "html") return bracken::ConvertToHtml(pdf, "-1", out, nullptr, nullptr);
  return 2;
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
  // One engine job in this process, for a profiler: --job WORKERS KIND PDF OUTPUT.
  if (argc == 6 && std::strcmp(argv[1], "--job") == 0)
    return RunJob({kEngineJob, argv[2], argv[3], argv[4], argv[5]});
  Launcher launcher(RunJob);  // first, while this process is small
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
    std::vector<std::string> args;  // empty: the tool is missing
    std::string output;
    bool ours;
  };
  auto tool = [](std::vector<std::string> argv) {
    return os::FindProgram(argv[0]).empty() ? std::vector<std::string>{} : argv;
  };
  // "mask": the engine choosing its own worker count on one allowed core.
  auto engine = [&pdf](const std::string& workers, const char* kind, const std::string& output) {
    return std::vector<std::string>{kEngineJob, workers, kind, pdf, output};
  };
  const std::string text = out + "/out.txt";
  const int some = std::min(4, cores);
  std::vector<Job> jobs;
  jobs.push_back({"render png 150dpi", "bracken 1 thread", engine("1", "png", out), out, true});
  if (some > 1)
    jobs.push_back({"render png 150dpi", "bracken " + std::to_string(some) + " threads",
                    engine(std::to_string(some), "png", out), out, true});
  if (cores > 4)
    jobs.push_back({"render png 150dpi", "bracken " + std::to_string(cores) + " threads",
                    engine(std::to_string(cores), "png", out), out, true});
  jobs.push_back({"render png 150dpi", "bracken on 1 core (mask)", engine("mask", "png", out), out, true});
  jobs.push_back({"render png 150dpi", "mutool draw",
                  tool({"mutool", "draw", "-q", "-r", "150", "-o", out + "/%d.png", pdf}), out, false});
  jobs.push_back({"render png 150dpi", "mutool draw -c gray",
                  tool({"mutool", "draw", "-q", "-r", "150", "-c", "gray", "-o", out + "/%d.png", pdf}), out, false});
  jobs.push_back({"render png 150dpi", "pdftoppm", tool({"pdftoppm", "-r", "150", "-png", pdf, out + "/p"}), out,
                  false});
  jobs.push_back({"render jpg 150dpi", "bracken", engine("0", "jpg", out), out, true});
  jobs.push_back({"render jpg 150dpi", "pdftoppm -jpeg -gray",
                  tool({"pdftoppm", "-r", "150", "-jpeg", "-gray", pdf, out + "/p"}), out, false});
  jobs.push_back({"text", "bracken", engine("0", "text", text), text, true});
  jobs.push_back({"text", "bracken on 1 core (mask)", engine("mask", "text", text), text, true});
  jobs.push_back({"text", "pdftotext", tool({"pdftotext", pdf, text}), text, false});
  jobs.push_back({"text", "mutool draw -F txt", tool({"mutool", "draw", "-q", "-F", "txt", "-o", text, pdf}),
                  text, false});
  jobs.push_back({"html", "bracken", engine("0", "html", out), out, true});
  jobs.push_back({"html", "pdftohtml", tool({"pdftohtml", "-q", "-s", "-noframes", pdf, out + "/p.html"}), out,
                  false});

  std::vector<Figures> figures;
  for (const Job& job : jobs) {
    std::vector<Sample> samples;
    for (int r = 0; !job.args.empty() && r < runs; ++r) {
      Fresh(out);
      samples.push_back(launcher.Run(job.args));
      samples.back().bytes = OutputBytes(job.output);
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
    if (job.args.empty()) {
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
