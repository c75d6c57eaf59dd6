/*
 * Opens a PDF once for a job, checks that it may be used and selects the requested pages. It then
 * runs a per-page work function either on the caller's thread or across a pool of workers. The
 * constructor records the first failure in status_, and Run returns that code before doing any
 * work. RunParallel hands out page indices under one mutex and keeps finished codes in a map until
 * the caller's thread delivers them in page order. A worker may claim a page only while it lies
 * within twice the thread count of the last delivered page.
 */
#include "page_job.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <new>
#include <thread>

#include "page_range.h"
#include "pdf_service.h"
#include "usable_cores.h"

namespace bracken {

namespace {

// Zero means no limit was set, and MaxWorkers then falls back to the core count.
std::atomic<int> maxWorkers{0};

}  // namespace

void SetMaxWorkers(int count) { maxWorkers = std::max(0, count); }

int MaxWorkers() {
  int limit = maxWorkers.load();
  if (limit > 0) return limit;
  return static_cast<int>(std::clamp(UsableCores(), 1u, 8u));
}

int ReportPage(void* user, ServiceProgressCallback progress, size_t done, size_t total) {
  if (progress && progress(user, static_cast<int>(done), static_cast<int>(total), 0) ==
                      PROGRESS_CANCEL)
    return PDF_CANCELLED;
  return 0;
}

PageJob::PageJob(const char* path, const char* range, Need need)
    : doc_(nullptr, DocumentCloser{nullptr}), path_(path ? path : "") {
  if (!path || !*path || !range) {
    status_ = PDF_ERR_ARGUMENT;
    return;
  }
  if (!mu_) {
    status_ = PDF_ERR_MEMORY;
    return;
  }
  doc_ = OpenPdf(ctx(), path);
  if (!doc_) {
    status_ = PDF_ERR_OPEN;
    return;
  }
  int locked = 1;
  // locked starts at 1, so a throw from MuPDF is treated the same as a password being required.
  if (!MuTry(ctx(), [&] { locked = fz_needs_password(ctx(), doc()); }) || locked) {
    status_ = PDF_ERR_PASSWORD;
    return;
  }
  pageCount_ = CountPages(ctx(), doc());
  if (pageCount_ <= 0) {
    status_ = PDF_ERR_OPEN;
    return;
  }
  if (need == Need::Text) {
    int allowed = 0;
    if (!MuTry(ctx(), [&] { allowed = fz_has_permission(ctx(), doc(), FZ_PERMISSION_COPY); }) ||
        !allowed) {
      status_ = PDF_ERR_RESTRICTED;
      return;
    }
  }
  // A range that parses but selects no pages is also reported as a range error.
  if (!ParsePageRange(range, pageCount_, pages_) || pages_.empty()) status_ = PDF_ERR_RANGE;
}

int PageJob::Run(const Work& work, const Deliver& deliver, void* user,
                 ServiceProgressCallback progress, bool parallel) {
  if (status_) return status_;
  const size_t total = pages_.size();
  // Threads are capped at the page count: three pages with eight workers use three threads, and a
  // single page runs on the caller's thread.
  int threads = parallel ? static_cast<int>(std::min<size_t>(MaxWorkers(), total)) : 1;
  if (threads > 1) return RunParallel(work, deliver, user, progress, threads);
  for (size_t k = 0; k < total; ++k) {
    int rc = work(ctx(), doc(), k);
    if (!rc) rc = deliver(k);
    if (!rc) rc = ReportPage(user, progress, k + 1, total);
    if (rc) return rc;
  }
  return 0;
}

int PageJob::RunParallel(const Work& work, const Deliver& deliver, void* user,
                         ServiceProgressCallback progress, int threads) {
  const size_t total = pages_.size();
  // Pages a worker may start beyond the one the caller delivers next.
  const size_t ahead = static_cast<size_t>(threads) * 2;
  std::mutex mutex;
  std::condition_variable changed;
  std::map<size_t, int> results;  // pages done and not yet delivered
  size_t next = 0, delivered = 0;
  bool stop = false;
  int running = threads;

  auto worker = [&] {
    fz_context* ctx = mu_.Clone();
    DocumentPtr doc(nullptr, DocumentCloser{ctx});
    if (ctx) doc = OpenPdf(ctx, path_.c_str());
    while (doc) {
      size_t k;
      {
        std::unique_lock<std::mutex> lock(mutex);
        // With 4 threads (ahead 8) and 2 pages delivered, workers may claim indices up to 9 and
        // then wait.
        changed.wait(lock, [&] { return stop || next >= total || next < delivered + ahead; });
        if (stop || next >= total) break;
        k = next++;
      }
      int rc;
      // Exceptions are turned into codes so that none escapes the thread.
      try {
        rc = work(ctx, doc.get(), k);
      } catch (const std::bad_alloc&) {
        rc = PDF_ERR_MEMORY;
      } catch (...) {
        rc = PDF_ERR_ENGINE;
      }
      std::lock_guard<std::mutex> lock(mutex);
      results[k] = rc;
      changed.notify_all();
    }
    // The document is dropped before its context because its closer uses that context.
    doc.reset();
    if (ctx) fz_drop_context(ctx);
    std::lock_guard<std::mutex> lock(mutex);
    // The caller waits on running reaching zero, which ends its wait when every worker has quit,
    // for example because none could open the document.
    --running;
    changed.notify_all();
  };

  std::vector<std::thread> pool;
  int rc = 0;
  try {
    for (int i = 0; i < threads; ++i) pool.emplace_back(worker);
  } catch (...) {
    // Fewer threads than asked: the ones started do the work.
    std::lock_guard<std::mutex> lock(mutex);
    // Threads that never started are removed from running, so the caller does not wait for them.
    running -= threads - static_cast<int>(pool.size());
    if (pool.empty()) rc = PDF_ERR_MEMORY;
  }

  for (size_t k = 0; k < total && !rc; ++k) {
    {
      std::unique_lock<std::mutex> lock(mutex);
      changed.wait(lock, [&] { return results.count(k) || running == 0; });
      auto found = results.find(k);
      if (found == results.end()) {
        rc = PDF_ERR_ENGINE;  // no worker could open the document
        break;
      }
      rc = found->second;
      results.erase(found);
    }
    try {
      // deliver runs only when the work succeeded; otherwise the work's code is the result.
      if (!rc) rc = deliver(k);
    } catch (const std::bad_alloc&) {
      rc = PDF_ERR_MEMORY;
    } catch (...) {
      rc = PDF_ERR_ENGINE;
    }
    if (!rc) rc = ReportPage(user, progress, k + 1, total);
    std::lock_guard<std::mutex> lock(mutex);
    // delivered advances even after a failure, which frees waiting workers before the loop ends.
    delivered = k + 1;
    changed.notify_all();
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    // Workers wake and quit without claiming the pages that are left; results of pages still in
    // progress are discarded.
    stop = true;
    changed.notify_all();
  }
  for (auto& t : pool) t.join();
  return rc;
}

}  // namespace bracken
