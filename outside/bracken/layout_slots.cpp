// ConvertToHtml and ConvertToWord: both read the pages' layouts first.
#include <vector>

#include "bracken.h"
#include "docx_writer.h"
#include "html_writer.h"
#include "page_job.h"
#include "page_layout.h"

namespace bracken {

namespace {

int LoadLayouts(PageJob& job, std::vector<PageLayout>& layouts, void* user,
                ServiceProgressCallback progress) {
  layouts.assign(job.pages().size(), PageLayout());
  auto work = [&](fz_context* ctx, fz_document* doc, size_t k) {
    return LoadPageLayout(ctx, doc, job.pages()[k], layouts[k]);
  };
  int rc = job.Run(work, [](size_t) { return 0; }, user, progress, false);
  if (!rc) AssignHeadings(layouts);
  return rc;
}

}  // namespace

int ConvertToHtml(const char* path, const char* range, const char* folder, void* user,
                  ServiceProgressCallback progress) {
  if (!folder || !*folder) return PDF_ERR_ARGUMENT;
  PageJob job(path, range, PageJob::Need::Text);
  if (job.status()) return job.status();
  if (!IsFolder(folder)) return PDF_ERR_WRITE;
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
