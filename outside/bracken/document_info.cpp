// GetInfo and CheckDocument.
#include <algorithm>
#include <cstdio>

#include "bracken.h"
#include "mu_context.h"
#include "page_job.h"
#include "page_text.h"

namespace bracken {

namespace {

// GetInfo runs on the GUI thread for every added file: the scanned test
// looks at a few pages spread over the document.
constexpr int kScannedSamples = 6;

// The document counts as scanned only when no sampled page has visible text and at least one
// sampled page has an image; the first sampled page with text ends the test with false.
bool LooksScanned(fz_context* ctx, fz_document* doc, int pageCount) {
  int samples = std::min(pageCount, kScannedSamples);
  bool images = false;
  for (int i = 0; i < samples; ++i) {
    // With six or fewer pages every page is sampled in order; otherwise the pages are spread
    // evenly, the product formed in long before dividing. For example, 100 pages give pages 0, 16,
    // 33, 50, 66 and 83.
    int index = samples == pageCount ? i : static_cast<int>(static_cast<long>(i) * pageCount / samples);
    bool hasText = false;
    WithPageText(ctx, doc, index, true, [&](const fz_stext_page* text) {
      hasText = CountVisibleChars(text) > 0;
      images = images || HasImage(text);
      return 0;
    });
    if (hasText) return false;
  }
  return images;
}

}  // namespace

int GetInfo(const char* path, PdfInfo* info) {
  if (!path || !*path || !info) return PDF_ERR_ARGUMENT;
  MuContext mu;
  if (!mu) return PDF_ERR_MEMORY;
  fz_context* ctx = mu.get();
  DocumentPtr doc = OpenPdf(ctx, path);
  if (!doc) return PDF_ERR_OPEN;
  int locked = 0, count = 0, copy = 0;
  // A failed password query is treated as an unreadable file.
  if (!MuTry(ctx, [&] { locked = fz_needs_password(ctx, doc.get()); })) return PDF_ERR_OPEN;
  count = CountPages(ctx, doc.get());
  if (locked) {
    // A locked document still tells its page count, but nothing of its text.
    info->encrypted = 1;
    // A negative page count from CountPages is reported as 0.
    info->pageCount = std::max(count, 0);
    return 0;
  }
  if (count <= 0) return PDF_ERR_OPEN;
  info->pageCount = count;
  // A failed permission query counts as no copy permission, so the document is marked restricted.
  if (!MuTry(ctx, [&] { copy = fz_has_permission(ctx, doc.get(), FZ_PERMISSION_COPY); })) copy = 0;
  info->restricted = copy ? 0 : 1;
  info->scanned = LooksScanned(ctx, doc.get(), count) ? 1 : 0;
  return 0;
}

int CheckDocument(const char* path, char* reason) {
  // The status comes from opening the document as a text job; a zero status writes nothing to
  // reason.
  PageJob job(path, "-1", PageJob::Need::Text);
  int rc = job.status();
  if (rc && reason) {
    const char* text = "The document cannot be converted.";
    switch (rc) {
      case PDF_ERR_ARGUMENT: text = "No document was given."; break;
      case PDF_ERR_OPEN: text = "The file is not a readable PDF document."; break;
      case PDF_ERR_PASSWORD: text = "The document is protected by a password."; break;
      case PDF_ERR_RESTRICTED: text = "The document's permissions do not allow copying its content."; break;
      case PDF_ERR_MEMORY: text = "Not enough memory to open the document."; break;
      default: break;
    }
    // The reason buffer must hold at least 201 bytes; the message is cut to fit and always ends in
    // a NUL.
    std::snprintf(reason, 201, "%s", text);
  }
  return rc;
}

}  // namespace bracken
