/* bracken's one operation beside the PdfService table: an EPUB book laid out
   by the engine's HTML engine on book-sized pages and written as a PDF. */
#ifndef EPUB_PDF_H
#define EPUB_PDF_H

#include "pdf_service.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Page size of the laid-out book in points (A5) and its base font size. */
#define EPUB_PDF_PAGE_WIDTH 420
#define EPUB_PDF_PAGE_HEIGHT 595
#define EPUB_PDF_FONT_SIZE 11

/* Content that falls outside its page even with the long words broken (a
   picture or a table too wide, preformatted text without spaces): the text
   there would be lost. */
#define EPUB_PDF_ERR_DOES_NOT_FIT 120

/* Writes pdfPath (replacing what is there) from the book at epubPath. The
   progress callback gets (user, page, pages, 0) after each page written;
   PROGRESS_CANCEL ends the job with PDF_CANCELLED. On any failure or a
   cancel nothing is left at pdfPath. Results: 0, PDF_CANCELLED,
   PDF_ERR_ARGUMENT, PDF_ERR_OPEN (not a readable EPUB, or no pages),
   PDF_ERR_ENGINE, PDF_ERR_WRITE, PDF_ERR_MEMORY, EPUB_PDF_ERR_DOES_NOT_FIT. */
SERVICE_EXPORT int ConvertEpubToPdf(const char* epubPath, const char* pdfPath, void* user,
                                    ServiceProgressCallback progress);

#ifdef __cplusplus
}
#endif

#endif
