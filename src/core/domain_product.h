// Conversion kinds: the current kind's hooks in one process-wide record, the
// fixed descriptors of every kind, and the validators of output names and
// page ranges.
#ifndef CORE_DOMAIN_PRODUCT_H
#define CORE_DOMAIN_PRODUCT_H

#include <functional>

#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/string.h>

// Kind codes; also the ids of the tab-bar buttons.
enum {
  KIND_PDF_TO_EPUB = 320,
  KIND_PDF_TO_HTML = 323,
  KIND_PDF_TO_IMAGE = 324,
  KIND_PDF_TO_TEXT = 325,
  KIND_PDF_TO_WORD = 326,
  KIND_WORD_TO_EPUB = 329,
  KIND_MOBI_TO_EPUB = 330,
  KIND_HTML_TO_EPUB = 331,
  KIND_TXT_TO_EPUB = 332,
  KIND_CHM_TO_HTML = 334,
  KIND_MOBI_TO_PDF = 337,
};

struct ProductHooks {
  int kind;                                      // 0 until an edition stores one
  void (*run)(const wxArrayInt& rows);           // body of a run, on the worker
  wxArrayString (*rowInfo)(const wxString& path);  // row texts; empty: refused
  wxString (*filter)();                          // file dialog's wildcard text
  wxArrayString (*wildcards)();                  // folder-scan patterns ("*.pdf")
  wxString (*extension)();                       // appended to the output base name
  bool (*accepts)(const wxString& ext);          // fed lower-cased extensions
};

extern ProductHooks theProductHooks;

// Forwarders to the current kind; an empty hook answers an empty value.
class DomainProduct {
 public:
  virtual ~DomainProduct() {}
  static wxString GetFilter();
  static wxArrayString GetWildcards();
  static wxString GetExtension();
  static bool IsSupported(const wxString& ext);
};

// The file lists' row-text callback: the current kind's rowInfo.
wxArrayString GetProductRowInfo(const wxString& path);

// The filter's description (text before the first "|").
wxString GetFileTypeName();

// GTK's file dialog matches patterns case-sensitively: the filter with every
// pattern listed in lower and upper case, empty patterns dropped.
wxString MakeDialogWildcard(const wxString& filter);

bool IsValidFileName(wxString name);
// The usable form of a typed page range, "" when it is none. Strips the
// caller's leading white space.
wxString NormalizePageRange(wxString& text);
bool IsValidPageSpan(const wxString& text, int pageCount);
bool IsValidPageRange(const wxString& text, int pageCount);
// Whether Word files can be exported to HTML here (the office suite exists).
bool IsWordInstalled();
using WordCheck = std::function<bool()>;
// Puts another test in place of IsWordInstalled's; an empty one restores it.
// Returns the one it replaces.
WordCheck SetWordCheck(WordCheck check);

// Shared descriptors.
wxString GetPdfFilter();
wxArrayString GetPdfWildcards();
bool IsPdfFile(const wxString& ext);
wxString GetHtmlFilter();
wxArrayString GetHtmlWildcards();
bool IsHtmlFile(const wxString& ext);
wxString GetDocxFilter();
wxArrayString GetDocxWildcards();
bool IsDocxFile(const wxString& ext);

// The four fixed hooks of each kind.
wxString GetMobiToEpubFilter();
wxArrayString GetMobiToEpubWildcards();
wxString GetMobiToEpubExtension();
bool IsMobiToEpubFile(const wxString& ext);

wxString GetTxtToEpubFilter();
wxArrayString GetTxtToEpubWildcards();
wxString GetTxtToEpubExtension();
bool IsTxtToEpubFile(const wxString& ext);

wxString GetHtmlToEpubFilter();
wxArrayString GetHtmlToEpubWildcards();
wxString GetHtmlToEpubExtension();
bool IsHtmlToEpubFile(const wxString& ext);

wxString GetWordToEpubFilter();
wxArrayString GetWordToEpubWildcards();
wxString GetWordToEpubExtension();
bool IsWordToEpubFile(const wxString& ext);

// The Word kind when Word files cannot be exported (DOCX only).
wxString GetDocxToEpubFilter();
wxArrayString GetDocxToEpubWildcards();
bool IsDocxToEpubFile(const wxString& ext);

wxString GetPdfToEpubFilter();
wxArrayString GetPdfToEpubWildcards();
wxString GetPdfToEpubExtension();
bool IsPdfToEpubFile(const wxString& ext);

wxString GetPdfToHtmlFilter();
wxArrayString GetPdfToHtmlWildcards();
wxString GetPdfToHtmlExtension();
bool IsPdfToHtmlFile(const wxString& ext);

wxString GetPdfToImageFilter();
wxArrayString GetPdfToImageWildcards();
wxString GetPdfToImageExtension();
bool IsPdfToImageFile(const wxString& ext);

wxString GetPdfToTextFilter();
wxArrayString GetPdfToTextWildcards();
wxString GetPdfToTextExtension();
bool IsPdfToTextFile(const wxString& ext);

wxString GetPdfToWordFilter();
wxArrayString GetPdfToWordWildcards();
wxString GetPdfToWordExtension();
bool IsPdfToWordFile(const wxString& ext);

wxString GetPdfToXlsFilter();
wxArrayString GetPdfToXlsWildcards();
wxString GetPdfToXlsExtension();
bool IsPdfToXlsFile(const wxString& ext);

wxString GetPdfToPptFilter();
wxArrayString GetPdfToPptWildcards();
wxString GetPdfToPptExtension();
bool IsPdfToPptFile(const wxString& ext);

wxString GetChmToHtmlFilter();
wxArrayString GetChmToHtmlWildcards();
wxString GetChmToHtmlExtension();
bool IsChmToHtmlFile(const wxString& ext);

wxString GetMobiPdfFilter();
wxArrayString GetMobiPdfWildcards();
wxString GetMobiPdfExtension();
bool IsMobiPdfFile(const wxString& ext);

#endif
