// The EPUB to PDF export; no exception leaves the library.
#include <new>

#include "epub_pdf.h"
#include "epub_to_pdf.h"

SERVICE_EXPORT int ConvertEpubToPdf(const char* epubPath, const char* pdfPath, void* user,
                                    ServiceProgressCallback progress) {
  try {
    return bracken::ConvertEpubToPdf(epubPath, pdfPath, user, progress);
  } catch (const std::bad_alloc&) {
    return PDF_ERR_MEMORY;
  } catch (...) {
    return PDF_ERR_ENGINE;
  }
}
