// The steps of the kinds whose input is PDF: text, page images, HTML, Word,
// EPUB (by text or by page images), and XLS and PPT, which write nothing.
// The run and row-info hooks are declared with the kinds
// (core/domain_product.h).
#ifndef JOBS_PDF_STEPS_H
#define JOBS_PDF_STEPS_H

#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/string.h>

// The row texts of a PDF (path, name, size text, page count, folder), or an
// empty array, after a notice, for a file that cannot be converted.
wxArrayString GetPdfRowInfo(const wxString& path);

int ConvertPdfToTextFile(const wxString& path, const wxString& out, const wxString& range, const wxString& type);
// type is one of "PNG", "TIF", "JPG", "BMP", "GIF"; out is the folder made
// for the pages.
int ConvertPdfToImageFile(const wxString& path, const wxString& out, const wxString& range, const wxString& type);
// The engine names its page inside the folder of out.
int ConvertPdfToHtmlFile(const wxString& path, const wxString& out, const wxString& range, const wxString& type);
int ConvertPdfToWordFile(const wxString& path, const wxString& out, const wxString& range, const wxString& type);
// By text for "Text Mode" unless the PDF is scanned, otherwise by images.
int ConvertPdfToEpubFile(const wxString& path, const wxString& out, const wxString& range, const wxString& mode);
int ConvertPdfToEpubAllPages(const wxArrayInt& rows, const wxString& path, const wxString& out,
                             const wxString& type);
// The result of the XLS and PPT steps, which write no file.
constexpr int PDF_STEP_WRITES_NOTHING = 190;
int ConvertPdfToXlsFile(const wxString& path, const wxString& out, const wxString& range, const wxString& type);
int ConvertPdfToPptFile(const wxString& path, const wxString& out, const wxString& range, const wxString& type);

int OnPdfToTextProgress(void* user, int current, int total, int index);
int OnPdfToImageProgress(void* user, int current, int total, int index);
int OnPdfToHtmlProgress(void* user, int current, int total, int index);
int OnPdfToWordProgress(void* user, int current, int total, int index);
// Yarrow reports two halves and ends at 2 * total + 1.
int OnPdfToEpubProgress(void* user, int current, int total, int index);

#endif
