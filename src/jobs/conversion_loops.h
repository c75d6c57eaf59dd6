// The four loops every conversion kind runs on the worker, and what the file
// lists do just before a run. Rows, cells, output folders, questions and
// reports all go through the conversion host (conversion_host.h).
#ifndef JOBS_CONVERSION_LOOPS_H
#define JOBS_CONVERSION_LOOPS_H

#include <functional>
#include <vector>

#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/string.h>

// Per-file step of the PDF list: (input, output, page-range argument, output type).
using PdfStep = std::function<int(const wxString& path, const wxString& out, const wxString& range,
                                  const wxString& type)>;
// Per-file step of the document list: (the run's rows, input, output, output type).
using RowStep = std::function<int(const wxArrayInt& rows, const wxString& path, const wxString& out,
                                  const wxString& type)>;
// Book callbacks. Begin and add answer 0 or a code; finish gets the rows of
// the book (for a merged book, the rows whose files went in), two empty
// texts around the output path. Begin, add and release may be empty.
using BookBegin = std::function<int()>;
using BookAdd = std::function<int(const wxString& path)>;
using BookFinish = std::function<int(const wxArrayInt& rows, const wxString& title, const wxString& out,
                                     const wxString& author)>;
using BookRelease = std::function<void()>;
// The entries besides out that a row's step would replace and that the
// overwrite question must cover too (a folder beside a page that is not
// that page's own): each one that exists is asked about after out.
using OtherOutputs = std::function<std::vector<wxString>(const wxString& out)>;

// GUI thread, before a run: true when it has shown why the custom output
// folder cannot be used (empty, or no folder of that name).
bool CheckOutputDir();
// GUI thread, before a run of the PDF-to-EPUB kind: asks the mode unless it
// is to be asked no more, and writes it into the output-type cell (column)
// of the first count of the queued rows.
void AskConversionMode(int count, const wxArrayInt& rows, int column);
// True when out exists and the user does not want it replaced.
bool ConfirmOverwrite(const wxString& out);
// "-1" for "All Pages", otherwise the range as it is.
wxString MakePageRange(const wxString& range);
// Progress of the Word and CHM services; user is the book's rows (or null).
// In a merged run the report's 1-based file index names the row reported.
int OnBookProgress(void* user, int current, int total, int index);
// Told by a book's finish step: the row's file was left out of the merged
// book, which the others make; once the book is written the row is logged
// "Fail" with the code instead of "Finished".
void BookRowFailed(int row, int code);
// Row texts of a non-PDF input: path, file name, size text, folder.
wxArrayString GetFileRowInfo(const wxString& path);

void ConvertPdfRows(const wxArrayInt& rows, const PdfStep& step, const OtherOutputs& others = {});
void ConvertRows(const wxArrayInt& rows, const RowStep& step, const OtherOutputs& others = {});
void ConvertRowsEach(const wxArrayInt& rows, const BookFinish& finish, const BookBegin& begin, const BookAdd& add,
                     const BookRelease& release, bool markRows);
void ConvertRowsToBook(const wxArrayInt& rows, const BookFinish& finish, const BookBegin& begin,
                       const BookAdd& add, const BookRelease& release, bool markRows);

// For the steps: a service table that failed to be created. Shows
// "create <service> fail !" (caption "Message") and returns code, with which
// the row fails.
int FailMissingService(const wxString& service, int code);

// Cells the loops read: the PDF list's and the document list's (the lists'
// own names live with the window classes, which the loops do not include).
namespace loop_cells {
enum { PDF_COL_FILE_NAME = 0, PDF_COL_OUTPUT_TYPE = 3, PDF_COL_PAGE_RANGE = 4 };
enum { EPUB_COL_OUTPUT_TYPE = 2, EPUB_COL_OUTPUT_NAME = 3 };
}  // namespace loop_cells

// Pieces every loop is made of (the MOBI-to-PDF loop too).
class ConversionHost;
// The run separator, then "Output Dir " with the output folder of the run's first row.
void LogRunStart(ConversionHost& host, const wxArrayInt& rows);
// "Finished" for 0; otherwise "Fail" with the code and the failure mark of theCurrentRow.
void LogResult(int rc);
// dir + "/" + name + the kind's extension.
wxString OutputPath(const wxString& dir, const wxString& name);
// Stop pressed before a row starts: the row is marked stopped, unstarted,
// and the run ends (true).
bool StopBeforeRow();

// The labels of the daily log's run entries.
extern const char* const LOG_OUTPUT_DIR;
extern const char* const LOG_CONVERTING;
extern const char* const LOG_FINISHED;
extern const char* const LOG_FAIL;
extern const char* const LOG_STOP;

#endif
