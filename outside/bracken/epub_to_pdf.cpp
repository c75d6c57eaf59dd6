#include "epub_to_pdf.h"

#include <unistd.h>

#include "epub_pdf.h"
#include "mu_context.h"
#include "page_job.h"

namespace bracken {

namespace {

// Every stream deflated. (This MuPDF embeds fonts whole: a book whose list
// marks or arrows need a symbol font carries that font.)
constexpr const char* kWriterOptions = "compress,compress-fonts,compress-images";

using WriterCloser = MuCloser<fz_document_writer, fz_drop_document_writer>;
using WriterPtr = std::unique_ptr<fz_document_writer, WriterCloser>;

// One page of the laid-out book onto the writer's next page.
bool WritePage(fz_context* ctx, fz_document* doc, fz_document_writer* writer, int index) {
  PagePtr page = LoadPage(ctx, doc, index);
  if (!page) return false;
  return MuTry(ctx, [&] {
    fz_rect box = fz_bound_page(ctx, page.get());
    fz_device* dev = fz_begin_page(ctx, writer, box);
    fz_run_page(ctx, page.get(), dev, fz_identity, nullptr);
    fz_end_page(ctx, writer);
  });
}

int WriteBook(fz_context* ctx, fz_document* doc, const char* pdfPath, void* user,
              ServiceProgressCallback progress) {
  int pages = CountPages(ctx, doc);
  if (pages <= 0) return PDF_ERR_OPEN;
  fz_document_writer* raw = nullptr;
  if (!MuTry(ctx, [&] { raw = fz_new_pdf_writer(ctx, pdfPath, kWriterOptions); }))
    return PDF_ERR_WRITE;
  WriterPtr writer(raw, WriterCloser{ctx});
  for (int i = 0; i < pages; ++i) {
    if (!WritePage(ctx, doc, writer.get(), i)) return PDF_ERR_ENGINE;
    if (int rc = ReportPage(user, progress, i + 1, pages)) return rc;
  }
  // The file is written here, in one go.
  if (!MuTry(ctx, [&] { fz_close_document_writer(ctx, writer.get()); })) return PDF_ERR_WRITE;
  return 0;
}

}  // namespace

int ConvertEpubToPdf(const char* epubPath, const char* pdfPath, void* user,
                     ServiceProgressCallback progress) {
  if (!epubPath || !*epubPath || !pdfPath || !*pdfPath) return PDF_ERR_ARGUMENT;
  MuContext mu;
  if (!mu) return PDF_ERR_MEMORY;
  fz_context* ctx = mu.get();
  DocumentPtr doc = OpenDocumentAs(ctx, epubPath, "application/epub+zip");
  if (!doc) return PDF_ERR_OPEN;
  if (!MuTry(ctx, [&] {
        fz_layout_document(ctx, doc.get(), EPUB_PDF_PAGE_WIDTH, EPUB_PDF_PAGE_HEIGHT,
                           EPUB_PDF_FONT_SIZE);
      }))
    return PDF_ERR_OPEN;
  int rc = WriteBook(ctx, doc.get(), pdfPath, user, progress);
  if (rc) unlink(pdfPath);
  return rc;
}

}  // namespace bracken
