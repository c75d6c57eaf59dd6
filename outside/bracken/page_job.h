// One call's document and the loop over its pages: the pages of a range are
// worked on by up to a few threads (each with a cloned context and its own
// copy of the document) and delivered in page order on the caller's thread,
// which reports progress and honours a cancel.
#ifndef BRACKEN_PAGE_JOB_H
#define BRACKEN_PAGE_JOB_H

#include <functional>
#include <vector>

#include "mu_context.h"
#include "common/page_spans.h"
#include "service_progress.h"

namespace bracken {

class PageJob {
 public:
  // What the document must allow.
  enum class Need { Render, Text };

  // Opens path and selects the pages of range; status() is 0 or the code why not.
  PageJob(const char* path, const char* range, Need need);

  int status() const { return status_; }
  fz_context* ctx() const { return mu_.get(); }
  fz_document* doc() const { return doc_.get(); }
  int pageCount() const { return pageCount_; }
  // 0-based pages of the range, in order.
  const PageSpans& pages() const { return pages_; }

  // Work on the page pages()[k] with a context and a document of the worker's
  // own; may run on another thread, so it touches only its own k. 0 or a code.
  using Work = std::function<int(fz_context* ctx, fz_document* doc, size_t k)>;
  // On the caller's thread, in order, once page k's work is done. 0 or a code.
  using Deliver = std::function<int(size_t k)>;

  // Runs every page; the first non-zero code stops the job and is returned,
  // PDF_CANCELLED when progress answered PROGRESS_CANCEL. Rendering gains
  // from threads; text extraction is bound by MuPDF's allocation lock and
  // runs on the caller's thread (parallel false), where page k's work is
  // followed by its delivery before page k + 1 begins. Threads run only a few
  // pages ahead of the delivery, so what a job holds never grows with the
  // length of its range.
  int Run(const Work& work, const Deliver& deliver, void* user, ServiceProgressCallback progress,
          bool parallel = true);

 private:
  int RunParallel(const Work& work, const Deliver& deliver, void* user,
                  ServiceProgressCallback progress, int threads);

  MuContext mu_;
  DocumentPtr doc_;
  std::string path_;
  int status_ = 0;
  int pageCount_ = 0;
  PageSpans pages_;
};

// Threads a job may use; 0 restores the default (the machine's cores, at most 8).
void SetMaxWorkers(int count);
int MaxWorkers();

// Reports page k + 1 of total; PDF_CANCELLED when the callback cancels.
int ReportPage(void* user, ServiceProgressCallback progress, size_t done, size_t total);

}  // namespace bracken

#endif
