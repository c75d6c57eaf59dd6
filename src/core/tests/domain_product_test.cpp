/*
 * Checks the conversion-kind helpers from domain_product.h against fixed expectations. A table
 * pairs each kind's filter, wildcard, extension and accepts functions with the text they must
 * return, and one loop checks every row against the same nine extensions. Other tests cover the
 * kind codes and the forwarders that read the global theProductHooks record, which is saved and
 * restored around each of those tests. The rest cover the dialog wildcard builder and the
 * file-name and page-range validators.
 */
#include "core/domain_product.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform.h"

namespace {

// One row per conversion kind. The function pointers sit next to their expected results so one
// loop can check every kind the same way.
struct KindDescriptors {
  const char* name;
  wxString (*filter)();
  wxArrayString (*wildcards)();
  wxString (*extension)();
  bool (*accepts)(const wxString&);
  const char* filterText;
  std::vector<std::string> patterns;
  const char* extensionText;
  // The extensions accepts() must answer true for, written without a dot. Every other entry of
  // kAllExtensions must be refused.
  std::vector<std::string> accepted;
};

// DocxToEpub takes its extension getter from the Word kind, so both rows expect ".epub" from the
// same function.
const KindDescriptors kKinds[] = {
    {"MobiToEpub", GetMobiToEpubFilter, GetMobiToEpubWildcards, GetMobiToEpubExtension, IsMobiToEpubFile,
     "MOBI or PRC files(*.mobi;*.prc)|*.mobi;*.prc", {"*.mobi", "*.prc"}, ".epub", {"mobi", "prc"}},
    {"TxtToEpub", GetTxtToEpubFilter, GetTxtToEpubWildcards, GetTxtToEpubExtension, IsTxtToEpubFile,
     "TXT files(*.txt)|*.txt", {"*.txt"}, ".epub", {"txt"}},
    {"HtmlToEpub", GetHtmlToEpubFilter, GetHtmlToEpubWildcards, GetHtmlToEpubExtension, IsHtmlToEpubFile,
     "HTML or HTM files(*.html;*.htm)|*.html;*.htm", {"*.htm", "*.html"}, ".epub", {"html", "htm"}},
    {"WordToEpub", GetWordToEpubFilter, GetWordToEpubWildcards, GetWordToEpubExtension, IsWordToEpubFile,
     "WORD files(*.docx;*.doc)|*.docx;*.doc", {"*.docx", "*.doc"}, ".epub", {"docx", "doc"}},
    {"DocxToEpub", GetDocxToEpubFilter, GetDocxToEpubWildcards, GetWordToEpubExtension, IsDocxToEpubFile,
     "WORD files(*.docx)|*.docx", {"*.docx"}, ".epub", {"docx"}},
    {"PdfToEpub", GetPdfToEpubFilter, GetPdfToEpubWildcards, GetPdfToEpubExtension, IsPdfToEpubFile,
     "PDF files(*.pdf)|*.pdf;", {"*.pdf"}, ".epub", {"pdf"}},
    {"PdfToHtml", GetPdfToHtmlFilter, GetPdfToHtmlWildcards, GetPdfToHtmlExtension, IsPdfToHtmlFile,
     "PDF files(*.pdf)|*.pdf;", {"*.pdf"}, ".html", {"pdf"}},
    {"PdfToImage", GetPdfToImageFilter, GetPdfToImageWildcards, GetPdfToImageExtension, IsPdfToImageFile,
     "PDF files(*.pdf)|*.pdf;", {"*.pdf"}, "", {"pdf"}},
    {"PdfToText", GetPdfToTextFilter, GetPdfToTextWildcards, GetPdfToTextExtension, IsPdfToTextFile,
     "PDF files(*.pdf)|*.pdf;", {"*.pdf"}, ".txt", {"pdf"}},
    {"PdfToWord", GetPdfToWordFilter, GetPdfToWordWildcards, GetPdfToWordExtension, IsPdfToWordFile,
     "PDF files(*.pdf)|*.pdf;", {"*.pdf"}, ".docx", {"pdf"}},
    {"PdfToXls", GetPdfToXlsFilter, GetPdfToXlsWildcards, GetPdfToXlsExtension, IsPdfToXlsFile,
     "PDF files(*.pdf)|*.pdf;", {"*.pdf"}, ".xls", {"pdf"}},
    {"PdfToPpt", GetPdfToPptFilter, GetPdfToPptWildcards, GetPdfToPptExtension, IsPdfToPptFile,
     "PDF files(*.pdf)|*.pdf;", {"*.pdf"}, ".ppt", {"pdf"}},
    {"ChmToHtml", GetChmToHtmlFilter, GetChmToHtmlWildcards, GetChmToHtmlExtension, IsChmToHtmlFile,
     "CHM files(*.chm)|*.chm;", {"*.chm"}, ".html", {"chm"}},
    {"MobiPdf", GetMobiPdfFilter, GetMobiPdfWildcards, GetMobiPdfExtension, IsMobiPdfFile,
     "MOBI files(*.mobi;*.prc)|*.mobi;*.prc", {"*.mobi", "*.prc"}, ".pdf", {"mobi", "prc"}},
};

// The full set of extensions probed against every kind's accepts(). It holds each extension any
// row lists, so each row gets checked for both accepting and refusing.
const char* const kAllExtensions[] = {"mobi", "prc", "txt", "html", "htm", "docx", "doc", "pdf", "chm"};

TEST(ConversionKinds, FixedDescriptors) {
  for (const KindDescriptors& kind : kKinds) {
    // Names the kind in any failure message, since one loop covers all rows.
    SCOPED_TRACE(kind.name);
    EXPECT_EQ(kind.filter(), kind.filterText);
    wxArrayString patterns = kind.wildcards();
    // ASSERT stops this kind before the index loop can read past the shorter list.
    ASSERT_EQ(patterns.size(), kind.patterns.size());
    for (size_t i = 0; i < patterns.size(); ++i) EXPECT_EQ(patterns[i], kind.patterns[i]);
    EXPECT_EQ(kind.extension(), kind.extensionText);
    for (const char* ext : kAllExtensions) {
      bool expected = false;
      // Expected is true only if the probed extension appears in this row. For example, "htm" is
      // true for HtmlToEpub and false for PdfToHtml.
      for (const std::string& accepted : kind.accepted) expected |= accepted == ext;
      EXPECT_EQ(kind.accepts(ext), expected) << ext;
      // Callers lower-case; the test itself is exact.
      EXPECT_FALSE(kind.accepts(wxString(ext).Upper())) << ext;
    }
    // An empty extension is refused by every kind.
    EXPECT_FALSE(kind.accepts(""));
  }
}

TEST(ConversionKinds, AcceptsTestIsExact) {
  EXPECT_TRUE(IsMobiToEpubFile("mobi"));
  EXPECT_TRUE(IsMobiToEpubFile("prc"));
  EXPECT_FALSE(IsMobiToEpubFile("MOBI"));
  EXPECT_FALSE(IsMobiToEpubFile("mob"));
  EXPECT_FALSE(IsMobiToEpubFile(""));
  // An extension holding the list's separator would match across entries.
  EXPECT_FALSE(IsMobiToEpubFile("mobi;prc"));
  // The same rule for the HTML test: "l;ht" must not match the end of "html" joined to the start
  // of "htm".
  EXPECT_FALSE(IsHtmlFile("l;ht"));
}

TEST(ConversionKinds, CodesAreTheTabIds) {
  EXPECT_EQ(KIND_PDF_TO_EPUB, 320);
  EXPECT_EQ(KIND_PDF_TO_HTML, 323);
  EXPECT_EQ(KIND_PDF_TO_IMAGE, 324);
  EXPECT_EQ(KIND_PDF_TO_TEXT, 325);
  EXPECT_EQ(KIND_PDF_TO_WORD, 326);
  EXPECT_EQ(KIND_WORD_TO_EPUB, 329);
  EXPECT_EQ(KIND_MOBI_TO_EPUB, 330);
  EXPECT_EQ(KIND_HTML_TO_EPUB, 331);
  EXPECT_EQ(KIND_TXT_TO_EPUB, 332);
  EXPECT_EQ(KIND_CHM_TO_HTML, 334);
  EXPECT_EQ(KIND_MOBI_TO_PDF, 337);
}

// Returns a one-column row holding only the path, so the forwarder test can check that
// GetProductRowInfo reaches the hook through its row size.
wxArrayString FakeRowInfo(const wxString& path) {
  wxArrayString row;
  row.Add(path);
  return row;
}

// Each test here overwrites the global theProductHooks. Saving it in SetUp and restoring it in
// TearDown keeps other tests from seeing the change.
class Forwarders : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = theProductHooks; }
  void TearDown() override { theProductHooks = saved_; }
  ProductHooks saved_;
};

TEST_F(Forwarders, ReachTheCurrentKind) {
  // The fields are given by position: kind code, an unset second field, row info, filter,
  // wildcards, extension and accepts.
  theProductHooks = ProductHooks{KIND_CHM_TO_HTML, nullptr,           FakeRowInfo,          GetChmToHtmlFilter,
                                 GetChmToHtmlWildcards, GetChmToHtmlExtension, IsChmToHtmlFile};
  EXPECT_EQ(DomainProduct::GetFilter(), "CHM files(*.chm)|*.chm;");
  EXPECT_EQ(DomainProduct::GetWildcards().size(), 1u);
  EXPECT_EQ(DomainProduct::GetExtension(), ".html");
  EXPECT_TRUE(DomainProduct::IsSupported("chm"));
  EXPECT_FALSE(DomainProduct::IsSupported("pdf"));
  // The type name is the filter text before '|'. For example, "CHM files(*.chm)|*.chm;" gives "CHM
  // files(*.chm)".
  EXPECT_EQ(GetFileTypeName(), "CHM files(*.chm)");
  ASSERT_EQ(GetProductRowInfo("/a/b.chm").size(), 1u);

  // GetFileTypeName reads the filter hook on every call, so swapping the pointer changes the next
  // answer. A filter with no '|' comes back whole.
  theProductHooks.filter = GetPdfFilter;
  EXPECT_EQ(GetFileTypeName(), "PDF files(*.pdf)");
  theProductHooks.filter = [] { return wxString("no bar"); };
  EXPECT_EQ(GetFileTypeName(), "no bar");
}

TEST_F(Forwarders, EmptyRecordAnswersEmptyValues) {
  // With every hook null, each forwarder must answer an empty value instead of calling through.
  theProductHooks = ProductHooks{0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  EXPECT_EQ(DomainProduct::GetFilter(), "");
  EXPECT_TRUE(DomainProduct::GetWildcards().empty());
  EXPECT_EQ(DomainProduct::GetExtension(), "");
  EXPECT_FALSE(DomainProduct::IsSupported("pdf"));
  EXPECT_TRUE(GetProductRowInfo("/x.pdf").empty());
}

TEST(ConversionKinds, DialogWildcardListsBothCases) {
  struct Case {
    const char* filter;
    const char* dialog;
  } cases[] = {
      {"PDF files(*.pdf)|*.pdf;", "PDF files(*.pdf)|*.pdf;*.PDF"},
      {"CHM files(*.chm)|*.chm;", "CHM files(*.chm)|*.chm;*.CHM"},
      {"MOBI or PRC files(*.mobi;*.prc)|*.mobi;*.prc", "MOBI or PRC files(*.mobi;*.prc)|*.mobi;*.MOBI;*.prc;*.PRC"},
      {"TXT files(*.txt)|*.txt", "TXT files(*.txt)|*.txt;*.TXT"},
      {"", ""},
  };
  // Each pattern after '|' is followed by its upper-case form, and empty pieces are dropped. For
  // example, "*.pdf;" becomes "*.pdf;*.PDF", and an empty filter stays empty.
  for (const Case& c : cases) EXPECT_EQ(MakeDialogWildcard(c.filter), c.dialog) << c.filter;
}

TEST(Validators, FileNames) {
  struct Case {
    const char* name;
    bool valid;
  } cases[] = {
      {"book", true},         {"my book", true},   {"book   ", true},  {"   ", false},
      {"", false},            {"a:b", false},      {"a\"b", false},     {"a/b", false},
      {"a\\b", false},        {"a|b", false},      {"a*b", false},      {"a?b", false},
      {"a<b", false},         {"a>b", false},      {"  lead", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidFileName(c.name), c.valid) << "'" << c.name << "'";
  // Non-ASCII letters are valid name characters.
  EXPECT_TRUE(IsValidFileName(wxString::FromUTF8("Bücher 日本")));
}

TEST(Validators, NormalizePageRange) {
  struct Case {
    const char* text;
    const char* result;
  } cases[] = {
      {"1-3,5", "1-3,5"},
      {" 1,2,4-5", "1,2,4-5"},
      {"1,2,4-5", "1,2,4-5"},
      {"1,2-3", "1,2-3"},
      {"1-3,", "1-3"},
      {"2-", "2"},
      {"0", ""},
      {"1,,2", ""},
      {"1-3 ", ""},
      {"1,2-3,4,5-6", ""},
      {"", ""},
      {"   ", ""},
      {"7", "7"},
      {"1-2-3", "1-2-3"},
      {"10-20,30", "10-20,30"},
      {"01", ""},
      {"1-03", ""},
      {"-1", ""},
      {"1,", "1"},
      {"1,-", ""},
      {"\t\n 4", "4"},
      {"a", ""},
      {"1a", ""},
      {"99999999999999999999", "99999999999999999999"},
  };
  // NormalizePageRange strips leading whitespace and drops one trailing ',' or '-'. For example,
  // "2-" gives "2" and "1-3," gives "1-3". Zero, leading zeros, empty items, trailing spaces and
  // letters give an empty result.
  for (const Case& c : cases) {
    wxString text = wxString::FromUTF8(c.text);
    EXPECT_EQ(NormalizePageRange(text), c.result) << "'" << c.text << "'";
  }
  // The result is also written back into the argument, so the caller's string loses its leading
  // spaces.
  wxString leading = "  1-3";
  NormalizePageRange(leading);
  EXPECT_EQ(leading, "1-3");
  wxString wide = wxString::FromUTF8("1-3,");
  wide += wxUniChar(0x00e9);
  // A non-ASCII character after a valid range makes the whole text invalid.
  EXPECT_EQ(NormalizePageRange(wide), "");
}

TEST(Validators, PageRangesAgainstPageCount) {
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {
      {"1-3,5", true},  {"1,11", false}, {"3-2", false},   {"5-5", true},    {"1-2-3", false},
      {"1-2-3-4", true}, {"10", true},   {"1-10", true},   {"1-11", false},  {"", true},
      // Too large for an int: out of range, never wrapped round to a small number.
      {"4294967297", false}, {"1-4294967297", false}, {"99999999999999999999", false},
      {"1-99999999999999999999", false},
  };
  // Checked against 10 pages: each number must lie in 1..10 and each range must ascend. An empty
  // text is valid.
  for (const Case& c : cases) EXPECT_EQ(IsValidPageRange(c.text, 10), c.valid) << c.text;
}

TEST(Validators, PageSpans) {
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {
      {"1-3", true}, {"3-1", false}, {"2-2", true}, {"1-11", false}, {"1-2-3", false},
      {"1-2-3-4", true}, {"", true}, {"5", false}, {"x-3", true},
  };
  // Spans against 10 pages: "5" alone is refused and "3-1" descends. An empty text passes.
  for (const Case& c : cases) EXPECT_EQ(IsValidPageSpan(c.text, 10), c.valid) << c.text;
}

TEST(Validators, WordTestFollowsTheOfficeSuite) {
  // Word counts as installed exactly when the platform reports the office converter.
  EXPECT_EQ(IsWordInstalled(), os::IsOfficeConverterInstalled());
}

}  // namespace
