// ConvertToHtml and ConvertToWord: both read the pages' layouts first.
#include <vector>

#include "bracken.h"
#include "common/paths.h"
#include "docx_writer.h"
#include "html_writer.h"
#include "page_job.h"
#include "page_layout.h"

namespace bracken {

namespace {

int LoadLayouts(PageJob& job, std::vector<PageLayout>& layouts, void* user,
                ServiceProgressCallback progress) {
  // The job runs on this thread, a page's work followed by its delivery, so
  // the list grows with the pages read, not with the length of the range.
  layouts.clear();
  PageLayout page;
  auto work = [&](fz_context* ctx, fz_document* doc, size_t k) {
    page = PageLayout();
    return LoadPageLayout(ctx, doc, job.pages()[k], page);
  };
  auto deliver = [&](size_t) {
    layouts.push_back(std::move(page));
    return 0;
  };
  int rc = job.Run(work, deliver, user, progress, false);
  if (!rc) AssignHeadings(layouts);
  return rc;
}

}  // namespace

int ConvertToHtml(const char* path, const char* range, const char* folder, void* user,
                  ServiceProgressCallback progress) {
  if (!folder || !*folder) return PDF_ERR_ARGUMENT;
  PageJob job(path, range, PageJob::Need::Text);
  if (job.status()) return job.status();
  if (!common::IsFolder(folder)) return PDF_ERR_WRITE;
  std::vector<PageLayout> layouts;
  int rc = LoadLayouts(job, layouts, user, progress);
  return rc ? rc : WriteHtml(folder, FileStem(path), layouts);
}

int ConvertToWord(const char* path, const char* range, const char* docxFile, void* user,
                  ServiceProgressCallback progress) {
  if (!docxFile || !*docxFile) return PDF_ERR_ARGUMENT;
  PageJob job(path, range, PageJob::Need::Text);
  if (job.status()) return job.status();
  std::vector<PageLayout> layouts;
  int rc = LoadLayouts(job, layouts, user, progress);
  return rc ? rc : WriteDocx(job.ctx(), docxFile, layouts);
}

}  // namespace bracken
