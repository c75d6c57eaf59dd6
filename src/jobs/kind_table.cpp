/*
 * Holds every conversion kind in one table built on first use, each entry pairing a short name
 * with the hook pointers its edition installs, the list shape and the first output type. FindKind
 * looks up an entry by exact name; MakeRowCells and StatusColumnOf derive a new row's cells and
 * its status column from the entry's pdfList flag. KindServices creates the service tables a
 * kind's steps read from the process-wide pointers, and its destructor frees them and resets those
 * pointers to null.
 */
#include "jobs/kind_table.h"

#include <cstdlib>

#include "epub_service.h"
#include "foxglove_service.h"
#include "jobs/kind_hooks.h"
#include "jobs/process_values.h"
#include "pdf_service.h"
#include "sorrel_service.h"
#include "yarrow_service.h"

namespace {

// Only places the seven pointers into a ProductHooks in field order, so each table row reads as
// one call.
ProductHooks Hooks(int kind, void (*run)(const wxArrayInt&), wxArrayString (*rowInfo)(const wxString&),
                   wxString (*filter)(), wxArrayString (*wildcards)(), wxString (*extension)(),
                   bool (*accepts)(const wxString&)) {
  return ProductHooks{kind, run, rowInfo, filter, wildcards, extension, accepts};
}

}  // namespace

const std::vector<KindEntry>& KindTable() {
  // A function-local static is built once, on the first call; FindKind hands out pointers into it,
  // which stay valid for the whole run. "pdf-epub" and "pdf-epub-doc" share a kind value and their
  // row-info hooks but differ in the run hook and pdfList; the other PDF kinds carry kind 0.
  static const std::vector<KindEntry> table = {
      {"mobi-epub",
       Hooks(KIND_MOBI_TO_EPUB, RunMobiToEpub, GetMobiToEpubRowInfo, GetMobiToEpubFilter, GetMobiToEpubWildcards,
             GetMobiToEpubExtension, IsMobiToEpubFile),
       false, "EPUB"},
      {"txt-epub",
       Hooks(KIND_TXT_TO_EPUB, RunTxtToEpub, GetTxtToEpubRowInfo, GetTxtToEpubFilter, GetTxtToEpubWildcards,
             GetTxtToEpubExtension, IsTxtToEpubFile),
       false, "EPUB"},
      {"html-epub",
       Hooks(KIND_HTML_TO_EPUB, RunHtmlToEpub, GetHtmlToEpubRowInfo, GetHtmlToEpubFilter, GetHtmlToEpubWildcards,
             GetHtmlToEpubExtension, IsHtmlToEpubFile),
       false, "EPUB"},
      {"word-epub",
       Hooks(KIND_WORD_TO_EPUB, RunWordToEpub, GetWordToEpubRowInfo, GetDocxToEpubFilter, GetDocxToEpubWildcards,
             GetWordToEpubExtension, IsDocxToEpubFile),
       false, "EPUB"},
      {"chm-html",
       Hooks(KIND_CHM_TO_HTML, RunChmToHtml, GetChmToHtmlRowInfo, GetChmToHtmlFilter, GetChmToHtmlWildcards,
             GetChmToHtmlExtension, IsChmToHtmlFile),
       false, "HTML"},
      {"pdf-epub",
       Hooks(KIND_PDF_TO_EPUB, RunPdfToEpub, GetPdfToEpubRowInfo, GetPdfToEpubFilter, GetPdfToEpubWildcards,
             GetPdfToEpubExtension, IsPdfToEpubFile),
       true, "Text Mode"},
      {"pdf-epub-doc",
       Hooks(KIND_PDF_TO_EPUB, RunPdfToEpubAllPages, GetPdfToEpubRowInfo, GetPdfToEpubFilter,
             GetPdfToEpubWildcards, GetPdfToEpubExtension, IsPdfToEpubFile),
       false, "Text Mode"},
      {"pdf-html",
       Hooks(0, RunPdfToHtml, GetPdfToHtmlRowInfo, GetPdfToHtmlFilter, GetPdfToHtmlWildcards, GetPdfToHtmlExtension,
             IsPdfToHtmlFile),
       true, "HTML"},
      {"pdf-image",
       Hooks(0, RunPdfToImage, GetPdfToImageRowInfo, GetPdfToImageFilter, GetPdfToImageWildcards,
             GetPdfToImageExtension, IsPdfToImageFile),
       true, "PNG"},
      {"pdf-text",
       Hooks(0, RunPdfToText, GetPdfToTextRowInfo, GetPdfToTextFilter, GetPdfToTextWildcards, GetPdfToTextExtension,
             IsPdfToTextFile),
       true, "TXT"},
      {"pdf-word",
       Hooks(0, RunPdfToWord, GetPdfToWordRowInfo, GetPdfToWordFilter, GetPdfToWordWildcards, GetPdfToWordExtension,
             IsPdfToWordFile),
       true, "DOCX"},
      {"pdf-xls",
       Hooks(0, RunPdfToXls, GetPdfToXlsRowInfo, GetPdfToXlsFilter, GetPdfToXlsWildcards, GetPdfToXlsExtension,
             IsPdfToXlsFile),
       true, "XLS"},
      {"pdf-ppt",
       Hooks(0, RunPdfToPpt, GetPdfToPptRowInfo, GetPdfToPptFilter, GetPdfToPptWildcards, GetPdfToPptExtension,
             IsPdfToPptFile),
       true, "PPT"},
      {"mobi-pdf",
       Hooks(KIND_MOBI_TO_PDF, RunMobiPdf, GetMobiPdfRowInfo, GetMobiPdfFilter, GetMobiPdfWildcards,
             GetMobiPdfExtension, IsMobiPdfFile),
       false, "PDF"},
  };
  return table;
}

const KindEntry* FindKind(const wxString& name) {
  // A linear scan with exact comparison: the first entry whose name matches wins, and a prefix
  // such as "pdf" matches nothing.
  for (const KindEntry& kind : KindTable())
    if (name == kind.name) return &kind;
  return nullptr;
}

std::vector<wxString> MakeRowCells(const KindEntry& kind, const wxArrayString& info, const wxString& outputType) {
  // An index past the row-info texts gives empty text, so a short or empty info array still yields
  // full rows; as ProbePdf fills it, 1 is the file name, 2 the size and 3 the page count.
  auto text = [&info](size_t i) { return i < info.size() ? info[i] : wxString(); };
  wxString name = text(1);
  if (kind.pdfList) return {name, text(2), text(3), outputType, "All Pages", "Not Converted"};
  // The output name is the file name before its last dot, e.g. "My.Book.mobi" gives "My.Book"; a
  // name with no dot gives an empty output name.
  return {name, text(2), outputType, name.Contains(".") ? name.BeforeLast('.') : wxString(), "Not Converted"};
}

// The index of "Not Converted" in MakeRowCells: 5 of the PDF list's six cells, 4 of the document
// list's five.
int StatusColumnOf(const KindEntry& kind) { return kind.pdfList ? 5 : 4; }

KindServices::KindServices(const wxString& kind) {
  if (kind.StartsWith("pdf")) {
    // calloc zeroes the table before CreatePdfService fills it; a non-zero result frees it and
    // leaves thePdfService null, which the PDF steps report as a missing service.
    thePdfService = static_cast<PdfService*>(std::calloc(1, sizeof(PdfService)));
    if (thePdfService && CreatePdfService(thePdfService) != 0) {
      std::free(thePdfService);
      thePdfService = nullptr;
    }
  }
  // The prefix covers both "pdf-epub" and "pdf-epub-doc", which also got the PDF service above.
  if (kind.StartsWith("pdf-epub")) theYarrowService = CreateYarrowService();
  // "mobi-pdf" creates no service here, since its step runs ferrule as a separate program.
  if (kind == "mobi-epub" || kind == "txt-epub" || kind == "html-epub") theEpubService = CreateEpubService();
  if (kind == "word-epub") theSorrelService = CreateSorrelService();
  if (kind == "chm-html") theFoxgloveService = CreateFoxgloveService();
}

KindServices::~KindServices() {
  FreeFoxgloveService(theFoxgloveService);
  FreeSorrelService(theSorrelService);
  FreeYarrowService(theYarrowService);
  FreeEpubService(theEpubService);
  std::free(thePdfService);
  // Reset after freeing so a later KindServices or step sees null instead of a freed table;
  // copying is deleted so only one instance frees them.
  theFoxgloveService = nullptr;
  theSorrelService = nullptr;
  theYarrowService = nullptr;
  theEpubService = nullptr;
  thePdfService = nullptr;
}
