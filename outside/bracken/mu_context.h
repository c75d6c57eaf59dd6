// MuPDF contexts, documents and pages for one call of the engine. MuPDF
// reports errors by longjmp, so every MuPDF call runs inside MuTry, whose
// body only calls MuPDF and stores raw pointers; the holders below own the
// results outside of it and no C++ object lives across a MuPDF jump.
#ifndef BRACKEN_MU_CONTEXT_H
#define BRACKEN_MU_CONTEXT_H

#include <mupdf/fitz.h>

#include <memory>
#include <mutex>
#include <string>

#include "pdf_service.h"

namespace bracken {

// Runs body inside fz_try; false when MuPDF threw.
template <class Body>
bool MuTry(fz_context* ctx, Body&& body) {
  bool ok = true;
  fz_try(ctx) { body(); }
  fz_catch(ctx) { ok = false; }
  return ok;
}

// A base context with locks (so it can be cloned for worker threads) and
// MuPDF's messages kept away from stderr; the last error is kept.
class MuContext {
 public:
  MuContext();
  ~MuContext();
  MuContext(const MuContext&) = delete;
  MuContext& operator=(const MuContext&) = delete;

  fz_context* get() const { return ctx_; }
  explicit operator bool() const { return ctx_ != nullptr; }

  // A context for another thread sharing the store; drop it with fz_drop_context.
  fz_context* Clone() const;

 private:
  std::mutex locks_[FZ_LOCK_MAX];
  fz_locks_context lockFunctions_;
  fz_context* ctx_ = nullptr;
};

// Silences a context's error and warning messages (clones need it too).
void SilenceMessages(fz_context* ctx);

// Owns a MuPDF object of one context and drops it with the matching call.
template <class T, void (*Drop)(fz_context*, T*)>
struct MuCloser {
  fz_context* ctx;
  void operator()(T* object) const { Drop(ctx, object); }
};
using DocumentCloser = MuCloser<fz_document, fz_drop_document>;
using PageCloser = MuCloser<fz_page, fz_drop_page>;
using PixmapCloser = MuCloser<fz_pixmap, fz_drop_pixmap>;
using StextCloser = MuCloser<fz_stext_page, fz_drop_stext_page>;
using DocumentPtr = std::unique_ptr<fz_document, DocumentCloser>;
using PagePtr = std::unique_ptr<fz_page, PageCloser>;
using PixmapPtr = std::unique_ptr<fz_pixmap, PixmapCloser>;
using StextPtr = std::unique_ptr<fz_stext_page, StextCloser>;

// Opens a non-empty regular file as the document type magic names (a MIME
// type), whatever its file name says; null (no message) when it cannot be opened.
DocumentPtr OpenDocumentAs(fz_context* ctx, const char* path, const char* magic);

// Opens path as a PDF.
inline DocumentPtr OpenPdf(fz_context* ctx, const char* path) {
  return OpenDocumentAs(ctx, path, "application/pdf");
}

// Page count, -1 when MuPDF fails.
int CountPages(fz_context* ctx, fz_document* doc);

// Loads a 0-based page; null on failure.
PagePtr LoadPage(fz_context* ctx, fz_document* doc, int index);

// The structured text of a page (images kept when withImages); null on failure.
StextPtr PageText(fz_context* ctx, fz_page* page, bool withImages);

// The page rendered as RGB without alpha on white; null on failure.
PixmapPtr RenderPage(fz_context* ctx, fz_page* page, fz_matrix ctm);

// A white RGB pixmap of width x height that draw(dev) paints on through a
// draw device; draw only calls MuPDF. Null on failure.
template <class Draw>
PixmapPtr DrawOnWhite(fz_context* ctx, int width, int height, Draw draw) {
  fz_pixmap* pix = nullptr;
  fz_device* dev = nullptr;
  fz_var(pix);
  fz_var(dev);
  fz_try(ctx) {
    pix = fz_new_pixmap(ctx, fz_device_rgb(ctx), width, height, nullptr, 0);
    fz_clear_pixmap_with_value(ctx, pix, 255);
    dev = fz_new_draw_device(ctx, fz_identity, pix);
    draw(dev);
    fz_close_device(ctx, dev);
  }
  fz_always(ctx) { fz_drop_device(ctx, dev); }
  fz_catch(ctx) {
    fz_drop_pixmap(ctx, pix);
    pix = nullptr;
  }
  return PixmapPtr(pix, PixmapCloser{ctx});
}

// Hands the structured text of page index to fn (which returns 0 or a code);
// PDF_ERR_PAGE when the page cannot be loaded, PDF_ERR_ENGINE when its text
// cannot be read.
template <class Fn>
int WithPageText(fz_context* ctx, fz_document* doc, int index, bool withImages, Fn fn) {
  PagePtr page = LoadPage(ctx, doc, index);
  if (!page) return PDF_ERR_PAGE;
  StextPtr text = PageText(ctx, page.get(), withImages);
  if (!text) return PDF_ERR_ENGINE;
  return fn(static_cast<const fz_stext_page*>(text.get()));
}

}  // namespace bracken

#endif
