// One MOBI/PRC book to one PDF: larkspur's MOBI job makes an EPUB in the
// job's own folder, and bracken lays it out and writes the PDF where it is
// told (the program's staging folder beside the output).
#ifndef FERRULE_MOBI_PDF_JOB_H
#define FERRULE_MOBI_PDF_JOB_H

#include <string>

namespace ferrule {

// Exit codes of the program.
enum Exit {
  kExitOk = 0,
  kExitUsage = 2,
  kExitInput = 3,    // not a readable MOBI/PRC book
  kExitPdf = 4,      // the book could not be laid out as PDF
  kExitOutput = 5,   // output or work folder missing or not writable
  kExitStopped = 6,  // a stop signal arrived
  kExitMemory = 7,   // out of memory, or over the memory budget
  kExitBudget = 8,   // over the CPU time budget
  kExitCrashed = 9,  // the job ended by a signal of its own
};

// The job's budget: CPU seconds for a book of that size (a fixed allowance
// and more for each megabyte, at most an hour), and its address space.
long CpuBudgetSeconds(long long bookBytes);
constexpr long long kAddressSpaceBudget = 2LL << 30;

struct JobResult {
  int exit = kExitOk;
  std::string message;  // one line, for standard error
};

// The checks of the arguments that come before any work: the input is a
// file, the output names a file in an existing folder, the work folder exists.
JobResult CheckArguments(const std::string& input, const std::string& output, const std::string& workDir);

// Writes the PDF of `input` at `pdfPath`, with `jobFolder` (the job's own)
// for its passing files; messages name `output`, the name the PDF will have.
JobResult ConvertMobiToPdf(const std::string& input, const std::string& pdfPath, const std::string& jobFolder,
                           const std::string& output);

}  // namespace ferrule

#endif
