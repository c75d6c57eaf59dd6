// Times the PDF engine against the command-line tools doing the same jobs, in
// the same run: rendering at 150 dpi to PNG (mutool draw, pdftoppm), text
// (pdftotext, mutool) and HTML (pdftohtml). Every job runs in a child process
// of its own, so its peak memory is its own. Tools that are not installed are
// skipped.
//   bracken_bench [file.pdf] [runs]   (default: the corpus PDF with most pages)
#include <fcntl.h>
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
#include "child_sample.h"
#include "page_job.h"
#include "platform.h"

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

struct Row {
  std::string job;
  std::string who;
  Sample best;
};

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
  int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  PdfInfo info{};
  if (pdf.empty() || bracken::GetInfo(pdf.c_str(), &info) != 0) {
    std::fprintf(stderr, "no readable PDF\n");
    return 1;
  }
  char pattern[] = "/tmp/bracken_bench_XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string work = pattern;
  const std::string out = work + "/out";
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  std::printf("%s: %d pages, %u cores, best of %d runs\n", pdf.c_str(), info.pageCount, cores, runs);

  struct Job {
    std::string job, who;
    std::function<int()> run;
    std::string output;
    bool isDir;
  };
  auto tool = [](std::vector<std::string> argv) { return [argv] { return Exec(argv); }; };
  auto engine = [](int workers, std::function<int()> fn) {
    return [workers, fn] {
      bracken::SetMaxWorkers(workers);
      return fn();
    };
  };
  const char* p = pdf.c_str();
  const std::string text = out + "/out.txt";
  std::vector<Job> jobs;
  auto render = [p, out] { return bracken::RenderPages(p, "-1", PDF_IMAGE_PNG, out.c_str(), nullptr, nullptr); };
  jobs.push_back({"render png 150dpi", "bracken 1 thread", engine(1, render), out, true});
  jobs.push_back({"render png 150dpi", "bracken " + std::to_string(std::min(4u, cores)) + " threads",
                  engine(std::min(4, static_cast<int>(cores)), render), out, true});
  if (cores > 4)
    jobs.push_back({"render png 150dpi", "bracken " + std::to_string(cores) + " threads",
                    engine(static_cast<int>(cores), render), out, true});
  if (!os::FindProgram("mutool").empty())
    jobs.push_back({"render png 150dpi", "mutool draw",
                    tool({"mutool", "draw", "-q", "-r", "150", "-o", out + "/%d.png", pdf}), out, true});
  if (!os::FindProgram("pdftoppm").empty())
    jobs.push_back({"render png 150dpi", "pdftoppm",
                    tool({"pdftoppm", "-r", "150", "-png", pdf, out + "/p"}), out, true});
  auto toText = [p, text] { return bracken::ConvertToText(p, "-1", text.c_str(), nullptr, nullptr); };
  jobs.push_back({"text", "bracken", engine(0, toText), text, false});
  if (!os::FindProgram("pdftotext").empty())
    jobs.push_back({"text", "pdftotext", tool({"pdftotext", pdf, text}), text, false});
  if (!os::FindProgram("mutool").empty())
    jobs.push_back({"text", "mutool draw -F txt", tool({"mutool", "draw", "-q", "-F", "txt", "-o", text, pdf}),
                    text, false});
  auto toHtml = [p, out] { return bracken::ConvertToHtml(p, "-1", out.c_str(), nullptr, nullptr); };
  jobs.push_back({"html", "bracken", engine(0, toHtml), out, true});
  if (!os::FindProgram("pdftohtml").empty())
    jobs.push_back({"html", "pdftohtml", tool({"pdftohtml", "-q", "-s", "-noframes", pdf, out + "/p.html"}),
                    out, true});

  std::vector<Row> rows;
  for (const Job& job : jobs) {
    Row row{job.job, job.who, {}};
    for (int r = 0; r < runs; ++r) {
      Fresh(out);
      Sample s = Measure(job.run, job.output);
      if (!s.ok) {
        row.best = s;
        break;
      }
      if (!row.best.ok || s.wall < row.best.wall) row.best = s;
    }
    rows.push_back(row);
  }
  std::error_code ec;
  fs::remove_all(work, ec);

  // Ratios: the time of each line over the first bracken line of its job.
  std::printf("%-18s %-22s %9s %9s %7s %10s %11s\n", "job", "who", "wall s", "cpu s", "ratio",
              "peak MB", "output KB");
  std::string job;
  double reference = 0;
  for (const Row& row : rows) {
    if (row.job != job) {
      job = row.job;
      reference = row.best.ok ? row.best.wall : 0;
    }
    if (!row.best.ok) {
      std::printf("%-18s %-22s failed\n", row.job.c_str(), row.who.c_str());
      continue;
    }
    std::printf("%-18s %-22s %9.3f %9.3f %7.2f %10.1f %11.1f\n", row.job.c_str(), row.who.c_str(),
                row.best.wall, row.best.cpu, reference > 0 ? row.best.wall / reference : 0.0,
                row.best.peakKb / 1024.0, row.best.bytes / 1024.0);
  }
  std::printf("ratio: wall time over the first bracken line of the same job (single thread)\n");
  return 0;
}
