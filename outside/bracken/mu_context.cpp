#include "mu_context.h"

#include <malloc.h>
#include <sys/stat.h>

namespace bracken {

namespace {

void Lock(void* user, int lock) { static_cast<std::mutex*>(user)[lock].lock(); }
void Unlock(void* user, int lock) { static_cast<std::mutex*>(user)[lock].unlock(); }

// The engine runs inside a GUI program: MuPDF's messages go nowhere.
void IgnoreMessage(void*, const char*) {}

// MuPDF frees a page's text, display list and pixmap when the page is done.
// Under glibc's default trim threshold (128 KB) the freed top of the heap went
// back to the system after every page and was faulted in again for the next:
// six times the page faults on text, more time than the extraction itself.
// Setting the threshold stops glibc from raising its mmap threshold on its
// own, so that is fixed too, above any page's pixmap, or every page's pixmap
// would be a fresh mapping faulted in page by page.
void KeepFreedHeap() {
  static const bool kept =
      mallopt(M_MMAP_THRESHOLD, 32 << 20) == 1 && mallopt(M_TRIM_THRESHOLD, 64 << 20) == 1;
  (void)kept;
}

}  // namespace

void SilenceMessages(fz_context* ctx) {
  fz_set_error_callback(ctx, IgnoreMessage, nullptr);
  fz_set_warning_callback(ctx, IgnoreMessage, nullptr);
}

MuContext::MuContext() {
  KeepFreedHeap();
  lockFunctions_.user = locks_;
  lockFunctions_.lock = Lock;
  lockFunctions_.unlock = Unlock;
  ctx_ = fz_new_context(nullptr, &lockFunctions_, FZ_STORE_DEFAULT);
  if (!ctx_) return;
  SilenceMessages(ctx_);
  if (!MuTry(ctx_, [&] { fz_register_document_handlers(ctx_); })) {
    fz_drop_context(ctx_);
    ctx_ = nullptr;
  }
}

MuContext::~MuContext() {
  if (ctx_) fz_drop_context(ctx_);
}

fz_context* MuContext::Clone() const {
  fz_context* clone = fz_clone_context(ctx_);
  if (clone) SilenceMessages(clone);
  return clone;
}

DocumentPtr OpenDocumentAs(fz_context* ctx, const char* path, const char* magic) {
  // MuPDF repairs what it can; a folder or a missing file never gets that far.
  struct stat st;
  if (!path || !*path || stat(path, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0)
    return DocumentPtr(nullptr, DocumentCloser{ctx});
  fz_document* doc = nullptr;
  fz_stream* stm = nullptr;
  bool ok = MuTry(ctx, [&] {
    stm = fz_open_file(ctx, path);
    doc = fz_open_document_with_stream(ctx, magic, stm);
  });
  fz_drop_stream(ctx, stm);
  if (!ok) {
    fz_drop_document(ctx, doc);
    doc = nullptr;
  }
  return DocumentPtr(doc, DocumentCloser{ctx});
}

int CountPages(fz_context* ctx, fz_document* doc) {
  int count = -1;
  if (!MuTry(ctx, [&] { count = fz_count_pages(ctx, doc); })) return -1;
  return count;
}

PagePtr LoadPage(fz_context* ctx, fz_document* doc, int index) {
  fz_page* page = nullptr;
  if (!MuTry(ctx, [&] { page = fz_load_page(ctx, doc, index); })) page = nullptr;
  return PagePtr(page, PageCloser{ctx});
}

StextPtr PageText(fz_context* ctx, fz_page* page, bool withImages) {
  fz_stext_options options = {};
  // Spaces come from the gaps between characters (see line_text.h), not from MuPDF.
  options.flags = FZ_STEXT_MEDIABOX_CLIP | FZ_STEXT_INHIBIT_SPACES | (withImages ? FZ_STEXT_PRESERVE_IMAGES : 0);
  fz_stext_page* text = nullptr;
  if (!MuTry(ctx, [&] { text = fz_new_stext_page_from_page(ctx, page, &options); })) text = nullptr;
  return StextPtr(text, StextCloser{ctx});
}

PixmapPtr RenderPage(fz_context* ctx, fz_page* page, fz_matrix ctm) {
  fz_pixmap* pix = nullptr;
  if (!MuTry(ctx, [&] { pix = fz_new_pixmap_from_page(ctx, page, ctm, fz_device_rgb(ctx), 0); }))
    pix = nullptr;
  return PixmapPtr(pix, PixmapCloser{ctx});
}

}  // namespace bracken
