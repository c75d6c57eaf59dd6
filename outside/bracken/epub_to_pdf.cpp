#include "epub_to_pdf.h"

#include <unistd.h>

#include <string>
#include <unordered_map>

#include "book_fonts.h"
#include "epub_pdf.h"
#include "glyph_text.h"
#include "long_words.h"
#include "mu_context.h"
#include "page_job.h"
#include "wide_tables.h"

namespace bracken {

namespace {

// Every stream deflated, and the objects nothing refers to left out (the
// fonts' first ToUnicode maps). (This MuPDF embeds fonts whole: its own fonts
// go in as they are, the installed fallback fonts cut down to the book's
// characters first.)
constexpr const char* kWriterOptions = "compress,compress-fonts,compress-images,garbage";

using PdfCloser = MuCloser<pdf_document, pdf_drop_document>;
using PdfPtr = std::unique_ptr<pdf_document, PdfCloser>;

// The width a table at the top of a page gets: the page less MuPDF's page
// margins (2 em each side) and larkspur's body margins (5 pt each side).
constexpr float kTableRoom = EPUB_PDF_PAGE_WIDTH - 4 * EPUB_PDF_FONT_SIZE - 10;

// Preformatted text wraps at its spaces rather than run off the page.
constexpr const char* kLayoutCss = "pre{white-space:pre-wrap}";

// How far text may reach past the page's edge (rounding, glyph overhang).
constexpr float kEdgeSlack = 1.0f;

bool Outside(const fz_rect& rect, const fz_rect& box) {
  return rect.x0 < box.x0 - kEdgeSlack || rect.y0 < box.y0 - kEdgeSlack || rect.x1 > box.x1 + kEdgeSlack ||
         rect.y1 > box.y1 + kEdgeSlack;
}

// Whether text of the page's content falls (partly) outside the page, where
// it would be lost.
bool TextOutside(fz_context* ctx, fz_display_list* list, const fz_rect& box, bool* outside) {
  fz_stext_page* text = nullptr;
  fz_device* dev = nullptr;
  bool ok = MuTry(ctx, [&] {
    fz_stext_options options = {};
    text = fz_new_stext_page(ctx, box);
    dev = fz_new_stext_device(ctx, text, &options);
    fz_run_display_list(ctx, list, dev, fz_identity, fz_infinite_rect, nullptr);
    fz_close_device(ctx, dev);
  });
  fz_drop_device(ctx, dev);
  *outside = false;
  for (fz_stext_block* block = ok ? text->first_block : nullptr; block && !*outside; block = block->next)
    if (block->type == FZ_STEXT_BLOCK_TEXT && Outside(block->bbox, box)) *outside = true;
  fz_drop_stext_page(ctx, text);
  return ok;
}

// Draws the display list as the PDF's next page.
bool AddPage(fz_context* ctx, pdf_document* pdf, fz_display_list* list, const fz_rect& box) {
  pdf_obj* resources = nullptr;
  fz_buffer* contents = nullptr;
  fz_device* dev = nullptr;
  pdf_obj* page = nullptr;
  bool ok = MuTry(ctx, [&] {
    dev = pdf_page_write(ctx, pdf, box, &resources, &contents);
    fz_run_display_list(ctx, list, dev, fz_identity, fz_infinite_rect, nullptr);
    fz_close_device(ctx, dev);
    page = pdf_add_page(ctx, pdf, box, 0, resources, contents);
    pdf_insert_page(ctx, pdf, -1, page);
  });
  fz_drop_device(ctx, dev);
  pdf_drop_obj(ctx, page);
  pdf_drop_obj(ctx, resources);
  fz_drop_buffer(ctx, contents);
  return ok;
}

// One page of the laid-out book onto the PDF's next page, its glyphs' text
// noted; a page with text outside it fails.
int WritePage(fz_context* ctx, fz_document* doc, pdf_document* pdf, GlyphTexts* texts, int index) {
  PagePtr page = LoadPage(ctx, doc, index);
  if (!page) return PDF_ERR_ENGINE;
  fz_display_list* list = nullptr;
  fz_rect box;
  bool ok = MuTry(ctx, [&] {
    box = fz_bound_page(ctx, page.get());
    list = fz_new_display_list_from_page(ctx, page.get());
  });
  bool outside = false;
  ok = ok && TextOutside(ctx, list, box, &outside);
  if (ok && outside) {
    fz_drop_display_list(ctx, list);
    return EPUB_PDF_ERR_DOES_NOT_FIT;
  }
  ok = ok && texts->Collect(list) && AddPage(ctx, pdf, list, box);
  fz_drop_display_list(ctx, list);
  return ok ? 0 : PDF_ERR_ENGINE;
}

bool IsPageName(const std::string& name) {
  size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = name.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return ext == "xhtml" || ext == "html" || ext == "htm";
}

// The page without variation selectors: they only pick a glyph's form (text
// or emoji), and MuPDF would draw one as a box of its own.
std::string WithoutVariationSelectors(const std::string& page) {
  std::string out;
  out.reserve(page.size());
  for (size_t i = 0; i < page.size();) {
    size_t length = 1;
    int cp = CharacterAt(page, i, &length);
    if (!((cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xE0100 && cp <= 0xE01EF))) out.append(page, i, length);
    i += length;
  }
  return out;
}

// Advances in the book's default font, its bold face (the wider one): what
// MuPDF sets text in when the book names no font it has.
class BodyFontWidths {
 public:
  explicit BodyFontWidths(fz_context* ctx) : ctx_(ctx) {
    if (!MuTry(ctx, [&] { font_ = fz_new_builtin_font(ctx, "Charis SIL", 1, 0); })) font_ = nullptr;
  }
  ~BodyFontWidths() { fz_drop_font(ctx_, font_); }
  BodyFontWidths(const BodyFontWidths&) = delete;
  BodyFontWidths& operator=(const BodyFontWidths&) = delete;

  // In em; a character the font lacks counts as 1 em (a fallback font's
  // full-width glyph at most).
  float operator()(int cp) {
    auto known = widths_.find(cp);
    if (known != widths_.end()) return known->second;
    float width = 1.0f;
    int glyph = 0;
    if (font_ && MuTry(ctx_, [&] { glyph = fz_encode_character(ctx_, font_, cp); }) && glyph > 0)
      MuTry(ctx_, [&] { width = fz_advance_glyph(ctx_, font_, glyph, 0); });
    widths_[cp] = width;
    return width;
  }

 private:
  fz_context* ctx_;
  fz_font* font_ = nullptr;
  std::unordered_map<int, float> widths_;
};

// The book again, as a zip in memory, with break opportunities in the long
// words of its pages, its tables fitted and without variation selectors;
// the pages' characters go to fonts. Null when it cannot be read.
fz_buffer* WithBreakableWords(fz_context* ctx, const char* epubPath, BookFonts* fonts) {
  BodyFontWidths widths(ctx);
  CharacterWidth widthOf = [&widths](int cp) { return widths(cp); };
  fz_archive* archive = nullptr;
  fz_buffer* book = nullptr;
  fz_zip_writer* zip = nullptr;
  int count = 0;
  bool ok = MuTry(ctx, [&] {
    archive = fz_open_archive(ctx, epubPath);
    count = fz_count_archive_entries(ctx, archive);
    book = fz_new_buffer(ctx, 1 << 16);
    zip = fz_new_zip_writer_with_output(ctx, fz_new_output_with_buffer(ctx, book));
  });
  for (int i = 0; ok && i < count; ++i) {
    const char* listed = nullptr;
    fz_buffer* entry = nullptr;
    ok = MuTry(ctx, [&] { listed = fz_list_archive_entry(ctx, archive, i); });
    std::string name = listed ? listed : "";
    if (!ok || name.empty() || name.back() == '/') continue;
    ok = MuTry(ctx, [&] { entry = fz_read_archive_entry(ctx, archive, name.c_str()); });
    if (ok && IsPageName(name)) {
      unsigned char* data = nullptr;
      size_t size = fz_buffer_storage(ctx, entry, &data);
      std::string page = FitTables(
          AllowBreaksInLongWords(WithoutVariationSelectors(std::string(reinterpret_cast<char*>(data), size))),
          kTableRoom, EPUB_PDF_FONT_SIZE, widthOf);
      fonts->AddPage(page);
      fz_drop_buffer(ctx, entry);
      entry = nullptr;
      ok = MuTry(ctx, [&] {
        entry = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(page.data()),
                                               page.size());
      });
    }
    ok = ok && MuTry(ctx, [&] { fz_write_zip_entry(ctx, zip, name.c_str(), entry, name != "mimetype"); });
    fz_drop_buffer(ctx, entry);
  }
  ok = ok && MuTry(ctx, [&] { fz_close_zip_writer(ctx, zip); });
  fz_drop_zip_writer(ctx, zip);
  fz_drop_archive(ctx, archive);
  if (!ok) {
    fz_drop_buffer(ctx, book);
    return nullptr;
  }
  return book;
}

// Opens the book with its long words breakable.
DocumentPtr OpenBook(fz_context* ctx, const char* epubPath, BookFonts* fonts) {
  if (!OpenDocumentAs(ctx, epubPath, "application/epub+zip")) return DocumentPtr(nullptr, DocumentCloser{ctx});
  fz_buffer* book = WithBreakableWords(ctx, epubPath, fonts);
  if (!book) return DocumentPtr(nullptr, DocumentCloser{ctx});
  fz_document* doc = nullptr;
  fz_stream* stream = nullptr;
  bool ok = MuTry(ctx, [&] {
    stream = fz_open_buffer(ctx, book);
    doc = fz_open_document_with_stream(ctx, "application/epub+zip", stream);
  });
  fz_drop_stream(ctx, stream);
  fz_drop_buffer(ctx, book);
  if (!ok) {
    fz_drop_document(ctx, doc);
    doc = nullptr;
  }
  return DocumentPtr(doc, DocumentCloser{ctx});
}

int WriteBook(fz_context* ctx, fz_document* doc, const char* pdfPath, void* user,
              ServiceProgressCallback progress) {
  int pages = CountPages(ctx, doc);
  if (pages <= 0) return PDF_ERR_OPEN;
  pdf_document* raw = nullptr;
  if (!MuTry(ctx, [&] { raw = pdf_create_document(ctx); })) return PDF_ERR_MEMORY;
  PdfPtr pdf(raw, PdfCloser{ctx});
  GlyphTexts texts(ctx);
  for (int i = 0; i < pages; ++i) {
    if (int rc = WritePage(ctx, doc, pdf.get(), &texts, i)) return rc;
    if (int rc = ReportPage(user, progress, i + 1, pages)) return rc;
  }
  if (!texts.WriteToUnicode(pdf.get())) return PDF_ERR_ENGINE;
  // The file is written here, in one go.
  if (!MuTry(ctx, [&] {
        pdf_write_options options;
        pdf_parse_write_options(ctx, &options, kWriterOptions);
        pdf_save_document(ctx, pdf.get(), pdfPath, &options);
      }))
    return PDF_ERR_WRITE;
  return 0;
}

}  // namespace

int ConvertEpubToPdf(const char* epubPath, const char* pdfPath, void* user,
                     ServiceProgressCallback progress) {
  if (!epubPath || !*epubPath || !pdfPath || !*pdfPath) return PDF_ERR_ARGUMENT;
  MuContext mu;
  if (!mu) return PDF_ERR_MEMORY;
  fz_context* ctx = mu.get();
  if (!MuTry(ctx, [&] { fz_set_user_css(ctx, kLayoutCss); })) return PDF_ERR_MEMORY;
  // Dropped before the context.
  BookFonts fonts;
  fonts.Install(ctx);
  DocumentPtr doc = OpenBook(ctx, epubPath, &fonts);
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
