#include "yarrow_convert.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/staged_output.h"
#include "nettle.h"
#include "page_range.h"

namespace yarrow {
namespace {

bool Empty(const char* text) { return MVIsStrNullOrEmpty(text) != 0; }

// Reports (current, total) of a book of total pages; the caller's own total is
// 2 x total + 1, so a document of more than a thousand million pages reports
// in larger steps rather than past the int range.
bool Report(void* user, ServiceProgressCallback progress, int64_t current, int64_t total) {
  const int64_t step = (2 * total + 1) / INT_MAX + 1;
  return progress && progress(user, static_cast<int>(current / step), static_cast<int>(total / step), 0) ==
                         PROGRESS_CANCEL;
}

// ReadLine answering "no line" without ever reaching the end would loop for ever.
constexpr int kMaxEmptyReads = 1024;

// Checks shared by both routes up to the pages: the work folder, the PDF, the
// engine's verdict and the range against the document's pages.
int Prepare(YarrowService* service, const char* range, const char* pdfPath, PageSpans* pages) {
  if (!MVIsFileOrDirExists(service->workDir)) return YARROW_ERR_WORK_DIR;
  if (!MVIsFileExists(pdfPath)) return YARROW_ERR_SOURCE;
  char reason[201] = {0};
  int result = service->pdf->CheckDocument(pdfPath, reason);
  if (result) return result;
  PdfInfo info = {0, 0, 0, 0};
  service->pdf->GetInfo(pdfPath, &info);
  return SelectPages(range, info.pageCount, pages) ? 0 : YARROW_ERR_RANGE;
}

// The text of every page of the range into pages of the book.
int ExtractText(YarrowService* service, const std::string& range, const char* pdfPath, int n, void* user,
                ServiceProgressCallback progress) {
  if (!service->pdf || Empty(pdfPath)) return YARROW_ERR_SOURCE;
  EpubService* epub = service->epub;
  PdfTextReader* reader = service->reader;
  void* cell = service->readerCell;
  int result = service->pdf->OpenTextReader(pdfPath, range.c_str(), cell, reader, service->workDir, user, progress);
  if (result == PDF_CANCELLED) return YARROW_CANCELLED;
  if (result) return result;

  result = epub->NewPage(epub->handle);
  int page = reader->GetPage(cell);
  int done = 1;  // pages of the range begun, so progress never passes the total
  if (result == 0 && Report(user, progress, int64_t{n} + done, n)) result = YARROW_CANCELLED;
  int emptyReads = 0;
  while (result == 0) {
    if (reader->IsEnd(cell)) {
      result = epub->EndPage(epub->handle);
      break;
    }
    // One byte more than a line takes, for the line end the engine leaves off.
    char line[257] = {0};
    if (reader->ReadLine(line, 255, cell) != 0) {
      if (++emptyReads < kMaxEmptyReads) continue;
      result = epub->EndPage(epub->handle);
      break;
    }
    emptyReads = 0;
    int next = reader->GetPage(cell);
    if (next != page) {
      result = epub->EndPage(epub->handle);
      if (result) break;
      if (done < n) ++done;
      if (Report(user, progress, int64_t{n} + done, n)) {
        result = YARROW_CANCELLED;
        break;
      }
      result = epub->NewPage(epub->handle);
      if (result) break;
    }
    // Lines join with a space, as the line end becomes one.
    size_t length = std::strlen(line);
    if (length > 0 && line[length - 1] != '\n') line[length] = '\n';
    result = epub->AddTextLine(epub->handle, line);
    page = next;
  }
  service->pdf->CloseTextReader(cell);
  return result;
}

}  // namespace

int SetWorkDir(YarrowService* service, const char* dir) {
  if (!service || Empty(dir)) return YARROW_ERR_ARGUMENT;
  // A longer path would be cut to another folder.
  if (std::strlen(dir) > YARROW_WORK_DIR_MAX) return YARROW_ERR_ARGUMENT;
  if (!MVIsFileOrDirExists(dir)) return YARROW_ERR_WORK_DIR;
  std::memset(service->workDir, 0, sizeof service->workDir);
  std::memcpy(service->workDir, dir, std::strlen(dir));
  return 0;
}

namespace {

// The frame both conversions share: checks, the page list, one book begun,
// filled by `fill` (pages, count) and finished, the last report, and a
// cancel answered as 0.
template <typename Fill>
int ConvertBook(YarrowService* service, const char* range, const char* outputEpub, const char* pdfPath,
                void* user, ServiceProgressCallback progress, int argumentError, Fill fill) {
  if (!service || !service->epub || !service->pdf || Empty(range) || Empty(outputEpub) || Empty(pdfPath))
    return argumentError;
  PageSpans pages;
  int result = Prepare(service, range, pdfPath, &pages);
  if (result) return result;
  EpubService* epub = service->epub;
  result = epub->BeginEpub(epub->handle, service->workDir, nullptr, nullptr);
  const int n = static_cast<int>(pages.size());
  if (result == 0) result = fill(pages, n);
  if (result == 0) {
    result = epub->FinishEpub(epub->handle, outputEpub);
    if (result == 0) Report(user, progress, 2 * int64_t{n} + 1, n);
  }
  epub->ReleaseEpub(epub->handle);
  return result == YARROW_CANCELLED ? 0 : result;
}

}  // namespace

int ConvertText(YarrowService* service, const char* range, const char* outputEpub, const char* pdfPath,
                void* user, ServiceProgressCallback progress) {
  return ConvertBook(service, range, outputEpub, pdfPath, user, progress, YARROW_ERR_TEXT_ARGUMENT,
                     [&](const PageSpans& pages, int n) {
                       return ExtractText(service, FormatRange(pages), pdfPath, n, user, progress);
                     });
}

int ConvertImages(YarrowService* service, const char* range, const char* outputEpub, const char* pdfPath,
                  void* user, ServiceProgressCallback progress) {
  return ConvertBook(service, range, outputEpub, pdfPath, user, progress, YARROW_ERR_ARGUMENT,
                     [&](const PageSpans& pages, int n) {
    EpubService* epub = service->epub;
    // The page images go into a folder of this job's own: a job of another
    // copy of the program never renders into it, and a killed job's folder is
    // removed by the next run.
    const std::string jobDir = common::MakeTemporaryFolder(service->workDir);
    if (jobDir.empty()) return YARROW_ERR_WORK_DIR;
    std::string imageDir = jobDir + "/img";
    MVMkdir(imageDir.c_str());
    if (!MVIsFileOrDirExists(imageDir.c_str())) {
      common::RemoveTree(jobDir);
      return YARROW_ERR_WORK_DIR;
    }
    int result = service->pdf->RenderPages(pdfPath, FormatRange(pages).c_str(), PDF_IMAGE_JPG, imageDir.c_str(),
                                           user, progress);
    if (result == PDF_CANCELLED || result == YARROW_CANCELLED) result = YARROW_CANCELLED;
    // The book holds copies of the page images, so the folder goes once they are in.
    int64_t added = 0;
    for (const PageSpans::Span& span : pages.spans()) {
      for (int64_t page = span.first; result == 0 && page <= span.last; ++page) {
        std::string image = imageDir + "/" + std::to_string(page) + ".jpg";
        result = epub->AddImagePage(epub->handle, image.c_str());
        if (result == 0 && Report(user, progress, int64_t{n} + ++added, n)) result = YARROW_CANCELLED;
      }
    }
    common::RemoveTree(jobDir);
    return result;
  });
}

}  // namespace yarrow
