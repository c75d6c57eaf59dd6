// ConvertToText and the text reader.
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bracken.h"
#include "mu_context.h"
#include "page_job.h"
#include "page_text.h"
#include "text_reader.h"

namespace bracken {

namespace {

// Runs fn(ctx, text) on each page's structured text. The text jobs run on the
// caller's thread, each page's work followed by its delivery, so one page's
// result is held at a time whatever the length of the range.
template <class Fn>
PageJob::Work PageTextWork(const PageJob& job, Fn fn) {
  // The work keeps job by reference, so it must not outlive the job; fn is copied in.
  return [&job, fn](fz_context* ctx, fz_document* doc, size_t k) {
    return WithPageText(ctx, doc, job.pages()[k], false, [&](const fz_stext_page* text) {
      fn(ctx, text);
      return 0;
    });
  };
}

// The cell holds a TextReader pointer; a null cell reads as no reader.
TextReader* ReaderOf(void* cell) { return cell ? *static_cast<TextReader**>(cell) : nullptr; }

int ReaderGetPage(void* cell) {
  TextReader* reader = ReaderOf(cell);
  return reader ? reader->page() : 0;
}

int ReaderLineCount(void* cell) {
  TextReader* reader = ReaderOf(cell);
  return reader ? static_cast<int>(reader->lineCount()) : 0;
}

int ReaderIsEnd(void* cell) {
  TextReader* reader = ReaderOf(cell);
  // A missing reader counts as at its end, so a caller's read loop still stops.
  return !reader || reader->atEnd();
}

int ReaderReadLine(char* buffer, int size, void* cell) {
  TextReader* reader = ReaderOf(cell);
  // 0 means a piece was written; 1 means nothing was, including a missing reader.
  return reader && reader->ReadLine(buffer, size) ? 0 : 1;
}

}  // namespace

int ConvertToText(const char* path, const char* range, const char* textFile, void* user,
                  ServiceProgressCallback progress) {
  if (!textFile || !*textFile) return PDF_ERR_ARGUMENT;
  PageJob job(path, range, PageJob::Need::Text);
  if (job.status()) return job.status();
  FILE* out = std::fopen(textFile, "wb");
  if (!out) return PDF_ERR_WRITE;
  std::string text;
  auto work = PageTextWork(job, [&text](fz_context* ctx, const fz_stext_page* page) {
    text = PageText(ctx, page);
  });
  auto deliver = [&](size_t k) {
    // Pages are parted by a form feed.
    if (k > 0 && std::fputc('\f', out) == EOF) return PDF_ERR_WRITE;
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), out) != text.size())
      return PDF_ERR_WRITE;
    // Swapping with an empty string frees the page's buffer rather than just emptying it, so only
    // one page's text is held at a time.
    std::string().swap(text);
    return 0;
  };
  int rc = job.Run(work, deliver, user, progress, false);
  // A failing close turns success into a write error but keeps an earlier error code.
  if (std::fclose(out) != 0 && !rc) rc = PDF_ERR_WRITE;
  // On any failure the partly written file is removed.
  if (rc) std::remove(textFile);
  return rc;
}

int OpenTextReader(const char* path, const char* range, void* cell, PdfTextReader* table,
                   void* user, ServiceProgressCallback progress) {
  if (!cell || !table) return PDF_ERR_ARGUMENT;
  *static_cast<TextReader**>(cell) = nullptr;
  PageJob job(path, range, PageJob::Need::Text);
  if (job.status()) return job.status();
  std::vector<std::string> lines;
  std::vector<size_t> blockStarts;
  auto reader = std::make_unique<TextReader>();
  auto work = PageTextWork(job, [&lines, &blockStarts](fz_context* ctx, const fz_stext_page* page) {
    // Cleared for each page so that the indexes of one page never carry over to the next.
    blockStarts.clear();
    lines = PageLines(ctx, page, &blockStarts);
  });
  auto deliver = [&](size_t k) {
    // job.pages() holds 0-based indexes while AddPage takes 1-based numbers, so index 0 is added
    // as page 1.
    reader->AddPage(job.pages()[k] + 1, std::move(lines), blockStarts);
    lines.clear();
    return 0;
  };
  int rc = job.Run(work, deliver, user, progress, false);
  if (rc) return rc;
  // Runs only after every page is delivered; on an earlier failure the unique_ptr frees the
  // reader.
  reader->JoinLineEnds();
  table->GetPage = ReaderGetPage;
  table->GetLineCount = ReaderLineCount;
  table->IsEnd = ReaderIsEnd;
  table->ReadLine = ReaderReadLine;
  *static_cast<TextReader**>(cell) = reader.release();
  return 0;
}

int CloseTextReader(void* cell) {
  if (!cell) return PDF_ERR_ARGUMENT;
  delete ReaderOf(cell);
  *static_cast<TextReader**>(cell) = nullptr;
  return 0;
}

}  // namespace bracken
