#include "mobi_pdf_job.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "common/paths.h"
#include "common/staged_output.h"
#include "epub_pdf.h"
#include "epub_service.h"
#include "sedge.h"

namespace ferrule {

volatile std::sig_atomic_t stopRequested = 0;

namespace {

JobResult Fail(int exit, std::string message) { return JobResult{exit, std::move(message)}; }

int EpubProgress(int, int, int) { return stopRequested ? PROGRESS_CANCEL : 0; }
int PdfProgress(void*, int, int, int) { return stopRequested ? PROGRESS_CANCEL : 0; }

// A folder (or file) removed when the job ends, whatever happened.
struct Removed {
  std::string path;
  bool folder;
  ~Removed() {
    if (path.empty()) return;
    std::error_code ignored;
    if (folder) std::filesystem::remove_all(path, ignored);
    else unlink(path.c_str());
  }
};

struct ServiceCloser {
  void operator()(EpubService* service) const { FreeEpubService(service); }
};

}  // namespace

long CpuBudgetSeconds(long long bookBytes) {
  long long seconds = 120 + 60 * (bookBytes >> 20);
  return seconds > 3600 ? 3600 : static_cast<long>(seconds);
}

JobResult CheckArguments(const std::string& input, const std::string& output, const std::string& workDir) {
  if (!common::IsFile(input)) return Fail(kExitInput, "input is not a readable file: " + input);
  if (output.empty() || output.back() == '/' || common::IsFolder(output))
    return Fail(kExitOutput, "output names a folder: " + output);
  std::string outputFolder = common::FolderOrCurrent(output);
  if (!common::IsFolder(outputFolder)) return Fail(kExitOutput, "output folder missing: " + outputFolder);
  if (!common::IsFolder(workDir)) return Fail(kExitOutput, "work folder missing: " + workDir);
  return JobResult{};
}

JobResult ConvertMobiToPdf(const std::string& input, const std::string& output,
                           const std::string& workDir) {
  JobResult checked = CheckArguments(input, output, workDir);
  if (checked.exit != kExitOk) return checked;
  std::string outputFolder = common::FolderOrCurrent(output);

  // A folder of our own, so no other job in the work folder shares it.
  std::string privateDir = workDir + (workDir.back() == '/' ? "" : "/") + "ferrule-XXXXXX";
  if (!mkdtemp(&privateDir[0]))
    return Fail(kExitOutput, "cannot make a folder in " + workDir + ": " + std::strerror(errno));
  Removed privateFolder{privateDir, true};

  std::unique_ptr<EpubService, ServiceCloser> epub(CreateEpubService());
  if (!epub) return Fail(kExitMemory, "out of memory");
  std::string book = privateDir + "/book.epub";
  int rc = epub->ConvertMobiToEpub(input.c_str(), book.c_str(), privateDir.c_str(), 0, EpubProgress);
  if (stopRequested) return Fail(kExitStopped, "stopped");
  // Work files that cannot be written are the work folder's fault, not the book's.
  if (rc == EPUB_ERR_WRITE || rc == EPUB_ERR_SAVE || rc == EPUB_ERR_CSS || rc == EPUB_ERR_MOBI_HTML ||
      rc == SEDGE_ERR_CREATE || rc == SEDGE_ERR_WRITE || rc == SEDGE_ERR_ADD)
    return Fail(kExitOutput, "cannot write in the work folder " + workDir + " (code " + std::to_string(rc) + ")");
  if (rc != 0 || !common::IsFile(book))
    return Fail(kExitInput, "cannot read the MOBI book (code " + std::to_string(rc) + "): " + input);

  // Written in a staging folder of ours beside the output, which a later run
  // removes should this one be killed.
  common::StagedOutput staged;
  const std::string name = common::NameOf(output);
  if (!staged.Begin(outputFolder))
    return Fail(kExitOutput, "cannot write in " + outputFolder + ": " + std::strerror(errno));
  const std::string temporary = staged.PathInThisProcess(name);

  rc = ConvertEpubToPdf(book.c_str(), temporary.c_str(), nullptr, PdfProgress);
  if (rc == PDF_CANCELLED || stopRequested) return Fail(kExitStopped, "stopped");
  if (rc == PDF_ERR_WRITE) return Fail(kExitOutput, "cannot write the PDF in " + outputFolder);
  if (rc == PDF_ERR_MEMORY) return Fail(kExitMemory, "out of memory");
  if (rc == EPUB_PDF_ERR_DOES_NOT_FIT)
    return Fail(kExitPdf, "the book does not fit its pages: text would be lost: " + input);
  if (rc != 0) return Fail(kExitPdf, "cannot lay out the book as PDF (code " + std::to_string(rc) + ")");

  if (!staged.Commit({name}))
    return Fail(kExitOutput, "cannot replace " + output + ": " + std::strerror(errno));
  return JobResult{};
}

}  // namespace ferrule
