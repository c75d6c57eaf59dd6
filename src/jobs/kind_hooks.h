// The run and row-info hooks of every conversion kind, which the editions and
// the kind table install in theProductHooks. Each is defined with its kind's
// steps: the PDF kinds in pdf_steps.cpp, MOBI to PDF in mobi_pdf_run.cpp, the
// others in ebook_steps.cpp.
#ifndef JOBS_KIND_HOOKS_H
#define JOBS_KIND_HOOKS_H

#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/string.h>

void RunMobiToEpub(const wxArrayInt& rows);
void RunTxtToEpub(const wxArrayInt& rows);
void RunHtmlToEpub(const wxArrayInt& rows);
void RunWordToEpub(const wxArrayInt& rows);
void RunPdfToEpub(const wxArrayInt& rows);
void RunPdfToEpubAllPages(const wxArrayInt& rows);
void RunPdfToHtml(const wxArrayInt& rows);
void RunPdfToImage(const wxArrayInt& rows);
void RunPdfToText(const wxArrayInt& rows);
void RunPdfToWord(const wxArrayInt& rows);
void RunPdfToXls(const wxArrayInt& rows);
void RunPdfToPpt(const wxArrayInt& rows);
void RunChmToHtml(const wxArrayInt& rows);
void RunMobiPdf(const wxArrayInt& rows);

wxArrayString GetMobiToEpubRowInfo(const wxString& path);
wxArrayString GetTxtToEpubRowInfo(const wxString& path);
wxArrayString GetHtmlToEpubRowInfo(const wxString& path);
wxArrayString GetWordToEpubRowInfo(const wxString& path);
wxArrayString GetPdfToEpubRowInfo(const wxString& path);
wxArrayString GetPdfToHtmlRowInfo(const wxString& path);
wxArrayString GetPdfToImageRowInfo(const wxString& path);
wxArrayString GetPdfToTextRowInfo(const wxString& path);
wxArrayString GetPdfToWordRowInfo(const wxString& path);
wxArrayString GetPdfToXlsRowInfo(const wxString& path);
wxArrayString GetPdfToPptRowInfo(const wxString& path);
wxArrayString GetChmToHtmlRowInfo(const wxString& path);
wxArrayString GetMobiPdfRowInfo(const wxString& path);

#endif
