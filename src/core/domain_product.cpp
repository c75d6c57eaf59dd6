/*
 * Describes what each conversion kind accepts and produces. The current kind is chosen by storing
 * function pointers in theProductHooks. DomainProduct's static calls and GetProductRowInfo forward
 * to those hooks and answer empty or false while a hook is null, so nothing should rely on a
 * result before the record is filled. The fixed per-kind functions below supply those values; they
 * are built on shared PDF, HTML and DOCX descriptors and on ';'-delimited lists for extension
 * tests. Alongside sit file-name and page-range validators that convert to narrow text and defer
 * to common, and a replaceable test for the office converter.
 */
#include "core/domain_product.h"

#include <initializer_list>
#include <string>
#include <utility>

#include "common/page_range.h"
#include "core/service_text.h"
#include "platform.h"

// Every hook starts null and kind starts at 0, so filters, wildcards and extensions are empty and
// every extension is refused until the record is filled.
ProductHooks theProductHooks = {0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

namespace {

wxArrayString Patterns(std::initializer_list<const char*> patterns) {
  wxArrayString out;
  for (const char* pattern : patterns) out.Add(pattern);
  return out;
}

// Lists are written ";ext;ext;". An extension holding ";" would match across
// two entries, so it is never one of them.
bool ListHolds(const wxString& list, const wxString& ext) {
  if (ext.empty() || ext.find(';') != wxString::npos) return false;
  // Delimiters on both sides keep partial names out: "htm" finds ";htm;" in ";html;htm;", while
  // "ht" finds nothing.
  return list.find(";" + ext + ";") != wxString::npos;
}

wxArrayString SplitAt(const wxString& text, wxUniChar separator) {
  wxArrayString items;
  // Empty text gives no items. Otherwise n separators give n + 1 items with empty ones kept, so
  // "*.pdf;" splits into "*.pdf" and "".
  if (text.empty()) return items;
  size_t start = 0;
  for (;;) {
    size_t at = text.find(separator, start);
    items.Add(text.substr(start, at == wxString::npos ? wxString::npos : at - start));
    if (at == wxString::npos) break;
    start = at + 1;
  }
  return items;
}

}  // namespace

wxString DomainProduct::GetFilter() { return theProductHooks.filter ? theProductHooks.filter() : wxString(); }

wxArrayString DomainProduct::GetWildcards() {
  return theProductHooks.wildcards ? theProductHooks.wildcards() : wxArrayString();
}

wxString DomainProduct::GetExtension() {
  return theProductHooks.extension ? theProductHooks.extension() : wxString();
}

bool DomainProduct::IsSupported(const wxString& ext) {
  return theProductHooks.accepts && theProductHooks.accepts(ext);
}

wxArrayString GetProductRowInfo(const wxString& path) {
  return theProductHooks.rowInfo ? theProductHooks.rowInfo(path) : wxArrayString();
}

// BeforeFirst returns the whole filter when it has no '|', and "" when no filter hook is set.
wxString GetFileTypeName() { return DomainProduct::GetFilter().BeforeFirst('|'); }

wxString MakeDialogWildcard(const wxString& filter) {
  wxArrayString parts = SplitAt(filter, '|');
  wxString out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += "|";
    // Parts alternate description, patterns, description, and so on; only the odd ones are pattern
    // lists. Trace: "PDF files(*.pdf)|*.pdf;" becomes "PDF files(*.pdf)|*.pdf;*.PDF", with the
    // empty pattern after the trailing ';' dropped.
    if (i % 2 == 0) {
      out += parts[i];
      continue;
    }
    wxString patterns;
    for (const wxString& pattern : SplitAt(parts[i], ';')) {
      if (pattern.empty()) continue;
      patterns += (patterns.empty() ? "" : ";") + pattern;
      wxString upper = pattern.Upper();
      // A pattern that is already upper case is listed once.
      if (upper != pattern) patterns += ";" + upper;
    }
    out += patterns;
  }
  return out;
}

bool IsValidFileName(wxString name) {
  // Only trailing white space is trimmed, and only on this copy. A name that is blank after
  // trimming is refused, and any one of the listed path and shell characters refuses the rest.
  name.Trim(true);
  if (name.empty()) return false;
  name.Replace(" ", "");
  return name.find_first_of("\\|/:*?<>\"") == wxString::npos;
}

wxString NormalizePageRange(wxString& text) {
  // This runs before the empty test, so the caller's string loses its leading white space even
  // when "" is returned.
  text.Trim(false);
  std::string narrow = ToServiceText(text);
  if (narrow.empty()) return wxString();
  std::string normal = common::NormalizeTypedRange(narrow);
  // A normal form of the same byte length returns the caller's trimmed text as it stands, rather
  // than converting back.
  if (normal.size() == narrow.size()) return text;
  return FromServiceText(normal);
}

bool IsValidPageSpan(const wxString& text, int pageCount) {
  return common::IsValidTypedSpan(ToServiceText(text), pageCount);
}

bool IsValidPageRange(const wxString& text, int pageCount) {
  return common::IsValidTypedRange(ToServiceText(text), pageCount);
}

namespace {

WordCheck& WordCheckOverride() {
  // A function-local static, built on first use and empty until SetWordCheck stores a test.
  static WordCheck check;
  return check;
}

}  // namespace

bool IsWordInstalled() {
  const WordCheck& check = WordCheckOverride();
  // An empty std::function tests false, so the platform's office check answers until a test is
  // set.
  return check ? check() : os::IsOfficeConverterInstalled();
}

WordCheck SetWordCheck(WordCheck check) {
  // The old test is moved out before the new one moves in, so the caller gets it back. Passing the
  // returned test to SetWordCheck later restores the earlier state.
  WordCheck old = std::move(WordCheckOverride());
  WordCheckOverride() = std::move(check);
  return old;
}

// Shared descriptors.
wxString GetPdfFilter() { return "PDF files(*.pdf)|*.pdf;"; }
wxArrayString GetPdfWildcards() { return Patterns({"*.pdf"}); }
// Hooks are fed lower-cased extensions, so each list holds lower case only.
bool IsPdfFile(const wxString& ext) {
  static const wxString list = ";pdf;";
  return ListHolds(list, ext);
}
wxString GetHtmlFilter() { return "HTML or HTM files(*.html;*.htm)|*.html;*.htm"; }
wxArrayString GetHtmlWildcards() { return Patterns({"*.htm", "*.html"}); }
bool IsHtmlFile(const wxString& ext) {
  static const wxString list = ";html;htm;";
  return ListHolds(list, ext);
}
wxString GetDocxFilter() { return "WORD files(*.docx)|*.docx"; }
wxArrayString GetDocxWildcards() { return Patterns({"*.docx"}); }
bool IsDocxFile(const wxString& ext) {
  static const wxString list = ";docx;";
  return ListHolds(list, ext);
}

// MOBI and PRC to EPUB.
wxString GetMobiToEpubFilter() { return "MOBI or PRC files(*.mobi;*.prc)|*.mobi;*.prc"; }
wxArrayString GetMobiToEpubWildcards() { return Patterns({"*.mobi", "*.prc"}); }
wxString GetMobiToEpubExtension() { return ".epub"; }
bool IsMobiToEpubFile(const wxString& ext) {
  static const wxString list = ";mobi;prc;";
  return ListHolds(list, ext);
}

// Plain text to EPUB.
wxString GetTxtToEpubFilter() { return "TXT files(*.txt)|*.txt"; }
wxArrayString GetTxtToEpubWildcards() { return Patterns({"*.txt"}); }
wxString GetTxtToEpubExtension() { return ".epub"; }
bool IsTxtToEpubFile(const wxString& ext) {
  static const wxString list = ";txt;";
  return ListHolds(list, ext);
}

// HTML to EPUB.
wxString GetHtmlToEpubFilter() { return GetHtmlFilter(); }
wxArrayString GetHtmlToEpubWildcards() { return GetHtmlWildcards(); }
wxString GetHtmlToEpubExtension() { return ".epub"; }
// Shares the HTML list, so HTML to EPUB accepts exactly what IsHtmlFile does.
bool IsHtmlToEpubFile(const wxString& ext) { return IsHtmlFile(ext); }

// Word to EPUB, Word files of both formats.
wxString GetWordToEpubFilter() { return "WORD files(*.docx;*.doc)|*.docx;*.doc"; }
wxArrayString GetWordToEpubWildcards() { return Patterns({"*.docx", "*.doc"}); }
wxString GetWordToEpubExtension() { return ".epub"; }
bool IsWordToEpubFile(const wxString& ext) {
  static const wxString list = ";docx;doc;";
  return ListHolds(list, ext);
}

// Word to EPUB, DOCX only.
wxString GetDocxToEpubFilter() { return GetDocxFilter(); }
wxArrayString GetDocxToEpubWildcards() { return GetDocxWildcards(); }
bool IsDocxToEpubFile(const wxString& ext) { return IsDocxFile(ext); }

// PDF to EPUB keeps a list of its own.
wxString GetPdfToEpubFilter() { return GetPdfFilter(); }
wxArrayString GetPdfToEpubWildcards() { return GetPdfWildcards(); }
wxString GetPdfToEpubExtension() { return ".epub"; }
bool IsPdfToEpubFile(const wxString& ext) {
  static const wxString list = ";pdf;";
  return ListHolds(list, ext);
}

wxString GetPdfToHtmlFilter() { return GetPdfFilter(); }
wxArrayString GetPdfToHtmlWildcards() { return GetPdfWildcards(); }
wxString GetPdfToHtmlExtension() { return ".html"; }
bool IsPdfToHtmlFile(const wxString& ext) { return IsPdfFile(ext); }

// The output of page images is a folder named after the file.
wxString GetPdfToImageFilter() { return GetPdfFilter(); }
wxArrayString GetPdfToImageWildcards() { return GetPdfWildcards(); }
// Empty, so nothing is appended to the output base name.
wxString GetPdfToImageExtension() { return wxString(); }
bool IsPdfToImageFile(const wxString& ext) { return IsPdfFile(ext); }

wxString GetPdfToTextFilter() { return GetPdfFilter(); }
wxArrayString GetPdfToTextWildcards() { return GetPdfWildcards(); }
wxString GetPdfToTextExtension() { return ".txt"; }
bool IsPdfToTextFile(const wxString& ext) { return IsPdfFile(ext); }

wxString GetPdfToWordFilter() { return GetPdfFilter(); }
wxArrayString GetPdfToWordWildcards() { return GetPdfWildcards(); }
wxString GetPdfToWordExtension() { return ".docx"; }
bool IsPdfToWordFile(const wxString& ext) { return IsPdfFile(ext); }

wxString GetPdfToXlsFilter() { return GetPdfFilter(); }
wxArrayString GetPdfToXlsWildcards() { return GetPdfWildcards(); }
wxString GetPdfToXlsExtension() { return ".xls"; }
bool IsPdfToXlsFile(const wxString& ext) { return IsPdfFile(ext); }

wxString GetPdfToPptFilter() { return GetPdfFilter(); }
wxArrayString GetPdfToPptWildcards() { return GetPdfWildcards(); }
wxString GetPdfToPptExtension() { return ".ppt"; }
bool IsPdfToPptFile(const wxString& ext) { return IsPdfFile(ext); }

// CHM to an HTML folder.
wxString GetChmToHtmlFilter() { return "CHM files(*.chm)|*.chm;"; }
wxArrayString GetChmToHtmlWildcards() { return Patterns({"*.chm"}); }
wxString GetChmToHtmlExtension() { return ".html"; }
bool IsChmToHtmlFile(const wxString& ext) {
  static const wxString list = ";chm;";
  return ListHolds(list, ext);
}

// MOBI and PRC to PDF through the outside program.
wxString GetMobiPdfFilter() { return "MOBI files(*.mobi;*.prc)|*.mobi;*.prc"; }
wxArrayString GetMobiPdfWildcards() { return Patterns({"*.mobi", "*.prc"}); }
wxString GetMobiPdfExtension() { return ".pdf"; }
// Same extensions as IsMobiToEpubFile; only the filter's description and the output extension
// differ.
bool IsMobiPdfFile(const wxString& ext) {
  static const wxString list = ";mobi;prc;";
  return ListHolds(list, ext);
}
