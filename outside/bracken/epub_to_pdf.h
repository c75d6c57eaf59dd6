// An EPUB book laid out by MuPDF's HTML engine and written page by page
// through its PDF document writer.
#ifndef BRACKEN_EPUB_TO_PDF_H
#define BRACKEN_EPUB_TO_PDF_H

#include "service_progress.h"

namespace bracken {

// What the exported ConvertEpubToPdf does (see epub_pdf.h); throws nothing
// but std::bad_alloc.
int ConvertEpubToPdf(const char* epubPath, const char* pdfPath, void* user,
                     ServiceProgressCallback progress);

}  // namespace bracken

#endif
