// ferrule INPUT OUTPUT WORKDIR/: a MOBI/PRC book to a PDF. Exit 0 on success;
// otherwise one line on standard error and a non-zero code (mobi_pdf_job.h).
// The three arguments are taken as they are: no options, so a path may start
// with "-".
//
// The job runs in a worker process of ours, under a CPU and memory budget,
// writing only into two folders of ours (one in the work folder, one beside
// the output). A stop signal ends the worker at once, wherever it is (a long
// layout does not look at any flag), and both folders go; the worker ends
// with this process, and only a finished PDF is moved to the output's name.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "common/paths.h"
#include "common/process_budget.h"
#include "common/staged_output.h"
#include "mobi_pdf_job.h"

namespace {

// The message as one line: control characters a path may hold are shown as "?".
std::string OneLine(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return text;
}

int Report(const ferrule::JobResult& result) {
  if (result.exit != ferrule::kExitOk)
    std::fprintf(stderr, "ferrule: %s\n", OneLine(result.message).c_str());
  return result.exit;
}

long BudgetOf(const std::string& input) {
  struct stat st;
  return ferrule::CpuBudgetSeconds(stat(input.c_str(), &st) == 0 ? st.st_size : 0);
}

[[noreturn]] void RunWorker(pid_t parent, const sigset_t& mask, const std::string& input, const std::string& pdfPath,
                            const std::string& jobFolder, const std::string& output) {
  // It ends with us, even when we are killed. A book that makes the job spin
  // is stopped by the CPU limit (SIGXCPU), and one that makes it grow by the
  // memory limit; a crash leaves no core.
  if (!common::EndWithParent(parent)) std::_Exit(ferrule::kExitStopped);
  common::LimitThisProcess(BudgetOf(input), ferrule::kAddressSpaceBudget);
  sigprocmask(SIG_SETMASK, &mask, nullptr);
  ferrule::JobResult result;
  try {
    result = ferrule::ConvertMobiToPdf(input, pdfPath, jobFolder, output);
  } catch (const std::bad_alloc&) {
    result = ferrule::JobResult{ferrule::kExitMemory, "out of memory"};
  }
  std::_Exit(Report(result));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: ferrule INPUT OUTPUT WORKDIR/\n", stderr);
    return ferrule::kExitUsage;
  }
  const std::string input = argv[1], output = argv[2], workDir = argv[3];
  ferrule::JobResult checked = ferrule::CheckArguments(input, output, workDir);
  if (checked.exit != ferrule::kExitOk) return Report(checked);

  // Stop signals and the worker's end are taken one at a time, as they come
  // (the worker's end only if its signal is not ignored, as a caller may have left it).
  signal(SIGCHLD, SIG_DFL);
  sigset_t watched, mask;
  sigemptyset(&watched);
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGCHLD}) sigaddset(&watched, signal);
  sigprocmask(SIG_BLOCK, &watched, &mask);

  const std::string outputFolder = common::FolderOrCurrent(output);
  // Removed with what it holds when the job ends; one a killed job left is
  // removed by the next job there.
  common::TemporaryFolder work;
  if (!work.Make(workDir))
    return Report({ferrule::kExitOutput, "cannot make a folder in " + workDir + ": " + std::strerror(errno)});
  // The worker writes into a staging folder of ours beside the output: a
  // stopped or failed job leaves nothing, and what a killed one left is
  // removed by the next job in that folder.
  common::StagedOutput staging;
  if (!staging.Begin(outputFolder))
    return Report({ferrule::kExitOutput, "cannot write in " + outputFolder + ": " + std::strerror(errno)});
  const std::string name = common::NameOf(output);
  const std::string staged = staging.PathInThisProcess(name);

  pid_t parent = getpid();
  pid_t worker = fork();
  if (worker == 0) RunWorker(parent, mask, input, staged, work.path(), output);
  if (worker < 0) return Report({ferrule::kExitMemory, "cannot start the job: " + std::string(std::strerror(errno))});

  int status = 0;
  rusage usage{};
  bool stopped = false;
  for (;;) {
    siginfo_t info;
    int signal = sigwaitinfo(&watched, &info);
    if (signal < 0) {
      if (errno == EINTR) continue;
      stopped = true;
    } else if (signal == SIGCHLD) {
      pid_t ended = wait4(worker, &status, WNOHANG, &usage);
      if (ended == worker) break;
      if (ended == 0) continue;
      stopped = true;
    } else {
      stopped = true;
    }
    // Stopped: the worker ends here, before its folders go.
    kill(worker, SIGKILL);
    while (waitpid(worker, &status, 0) < 0 && errno == EINTR) {
    }
    break;
  }
  if (stopped) return Report({ferrule::kExitStopped, "stopped"});
  if (WIFSIGNALED(status)) {
    int signal = WTERMSIG(status);
    // The limit's SIGKILL comes only once the budget is spent (the time
    // counted may fall a little short of the kernel's); one from outside is
    // a signal like any other.
    double spent = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                   (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    if (signal == SIGXCPU || (signal == SIGKILL && spent + 0.25 >= common::CpuKillSeconds(BudgetOf(input))))
      return Report({ferrule::kExitBudget, "the book took more than its CPU time budget: " + input});
    return Report({ferrule::kExitCrashed, "the job ended by signal " + std::to_string(signal) + ": " + input});
  }
  int exit = WIFEXITED(status) ? WEXITSTATUS(status) : ferrule::kExitCrashed;
  if (exit != ferrule::kExitOk) return exit;  // the worker said why
  // The PDF goes to the folder the user chose, never to the name that folder
  // was renamed or moved to during the job.
  if (!staging.InPlace())
    return Report({ferrule::kExitOutput, "the output folder was moved, renamed or removed: " + outputFolder});
  if (!staging.Commit({name}))
    return Report({ferrule::kExitOutput, "cannot replace " + output + ": " + std::strerror(errno)});
  return ferrule::kExitOk;
}
