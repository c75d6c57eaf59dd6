/*
 * Checks a job's paths and converts one MOBI book to a PDF in two steps. The first step makes an
 * EPUB in the job folder, and the second lays that EPUB out as the PDF. Each library return code
 * is mapped to one of the program's exit codes and a one-line message. CheckArguments is meant to
 * run before ConvertMobiToPdf, so that path faults are reported before any work starts.
 */
#include "mobi_pdf_job.h"

#include <memory>

#include "common/paths.h"
#include "epub_pdf.h"
#include "epub_service.h"
#include "sedge.h"

namespace ferrule {

namespace {

JobResult Fail(int exit, std::string message) { return JobResult{exit, std::move(message)}; }

struct ServiceCloser {
  // The unique_ptr runs this on every return path of ConvertMobiToPdf, so the service is freed
  // after both steps.
  void operator()(EpubService* service) const { FreeEpubService(service); }
};

}  // namespace

long CpuBudgetSeconds(long long bookBytes) {
  // Counts whole megabytes only: 5.5 MB gives 120 + 60*5 = 420 s. The cap is first reached at 58
  // MB (120 + 3480 = 3600).
  long long seconds = 120 + 60 * (bookBytes >> 20);
  return seconds > 3600 ? 3600 : static_cast<long>(seconds);
}

JobResult CheckArguments(const std::string& input, const std::string& output, const std::string& workDir) {
  if (!common::IsFile(input)) return Fail(kExitInput, "input is not a readable file: " + input);
  // An empty name, a trailing slash, or an existing folder is rejected before the parent folder is
  // looked up.
  if (output.empty() || output.back() == '/' || common::IsFolder(output))
    return Fail(kExitOutput, "output names a folder: " + output);
  std::string outputFolder = common::FolderOrCurrent(output);
  if (!common::IsFolder(outputFolder)) return Fail(kExitOutput, "output folder missing: " + outputFolder);
  if (!common::IsFolder(workDir)) return Fail(kExitOutput, "work folder missing: " + workDir);
  return JobResult{};
}

JobResult ConvertMobiToPdf(const std::string& input, const std::string& pdfPath, const std::string& jobFolder,
                           const std::string& output) {
  std::unique_ptr<EpubService, ServiceCloser> epub(CreateEpubService());
  if (!epub) return Fail(kExitMemory, "out of memory");
  std::string book = jobFolder + (!jobFolder.empty() && jobFolder.back() == '/' ? "" : "/") + "book.epub";
  int rc = epub->ConvertMobiToEpub(input.c_str(), book.c_str(), jobFolder.c_str(), 0, nullptr);
  // Work files that cannot be written are the work folder's fault, not the book's.
  if (rc == EPUB_ERR_WRITE || rc == EPUB_ERR_SAVE || rc == EPUB_ERR_CSS || rc == EPUB_ERR_MOBI_HTML ||
      rc == SEDGE_ERR_CREATE || rc == SEDGE_ERR_WRITE || rc == SEDGE_ERR_ADD)
    return Fail(kExitOutput, "cannot write in the work folder " + common::FolderOf(jobFolder) + " (code " +
                                 std::to_string(rc) + ")");
  // A zero code with no EPUB written still counts as an unreadable book.
  if (rc != 0 || !common::IsFile(book))
    return Fail(kExitInput, "cannot read the MOBI book (code " + std::to_string(rc) + "): " + input);

  rc = ConvertEpubToPdf(book.c_str(), pdfPath.c_str(), nullptr, nullptr);
  if (rc == PDF_ERR_WRITE) return Fail(kExitOutput, "cannot write the PDF " + output);
  if (rc == PDF_ERR_MEMORY) return Fail(kExitMemory, "out of memory");
  if (rc == EPUB_PDF_ERR_DOES_NOT_FIT)
    return Fail(kExitPdf, "the book does not fit its pages: text would be lost: " + input);
  // Any remaining nonzero code is reported with its number under kExitPdf.
  if (rc != 0) return Fail(kExitPdf, "cannot lay out the book as PDF (code " + std::to_string(rc) + ")");
  return JobResult{};
}

}  // namespace ferrule
