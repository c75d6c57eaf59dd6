// The steps of the kinds whose input is not PDF: MOBI, text, HTML and Word to
// EPUB, and CHM to an HTML folder. The run and row-info hooks are declared
// with the kinds (core/domain_product.h).
#ifndef JOBS_EBOOK_STEPS_H
#define JOBS_EBOOK_STEPS_H

#include <vector>

#include <wx/dynarray.h>
#include <wx/string.h>

int ConvertMobiFile(const wxArrayInt& rows, const wxString& path, const wxString& out, const wxString& type);
int ConvertTxtFile(const wxArrayInt& rows, const wxString& path, const wxString& out, const wxString& type);
int ConvertChmFile(const wxArrayInt& rows, const wxString& path, const wxString& out, const wxString& type);
// The CHM's folder beside the index page out, when a folder stands there
// that is not that page's earlier output, or is but holds something made or
// changed after it (a file of the user's): the overwrite question asks about
// it too.
std::vector<wxString> ChmFolderToAsk(const wxString& out);

int BeginHtmlBook();
// 0, or why the file cannot go into the book (missing or unreadable).
int AddHtmlToBook(const wxString& path);
int FinishHtmlBook(const wxArrayInt& rows, const wxString& title, const wxString& out, const wxString& author);
void ReleaseHtmlBook();

int BeginWordBook();
// The code of the Word or DOCX route's queueing.
int AddWordToBook(const wxString& path);
int FinishWordBook(const wxArrayInt& rows, const wxString& title, const wxString& out, const wxString& author);
void ReleaseWordBook();

int OnMobiToEpubProgress(int user, int step, int total);
int OnTxtToEpubProgress(int user, int step, int total);

#endif
