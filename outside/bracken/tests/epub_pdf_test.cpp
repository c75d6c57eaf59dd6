// EPUB to PDF through the library's export, read back with poppler's tools.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "epub_pdf.h"
#include "pdf_facts.h"
#include "progress_recorder.h"

namespace fs = std::filesystem;

namespace {

// Joins the build-time corpus folder with a relative name, so "pdf/report-libreoffice.pdf" becomes
// CONVERTER_CORPUS_DIR + "/pdf/report-libreoffice.pdf".
std::string Corpus(const std::string& name) { return std::string(CONVERTER_CORPUS_DIR) + "/" + name; }

const std::string kBook = Corpus("reference/source-epub/book.epub");


TEST(EpubPdf, BookBecomesPdfWithItsTextAndImages) {
  TempFolder dir;
  std::string pdf = dir / "book.pdf";
  ProgressRecorder progress;
  // A result of 0 means success; the recorder is handed over as the callback's user data, and its
  // static Callback appends each report to progress.reports.
  ASSERT_EQ(ConvertEpubToPdf(kBook.c_str(), pdf.c_str(), &progress, ProgressRecorder::Callback), 0);

  PdfFacts facts = ReadPdfFacts(dir.path(), pdf);
  int count = facts.pages;
  EXPECT_GT(count, 5);
  // The page size line comes from the tool output gathered in facts.info; the whole text is
  // printed when the pattern is missing.
  EXPECT_TRUE(std::regex_search(facts.info, std::regex("Page size:\\s+420 x 595 pts"))) << facts.info;

  // One report per page, in order, against the final count.
  ASSERT_EQ(progress.reports.size(), static_cast<size_t>(count));
  // Report k, counted from zero, must be {k + 1, count, 0}: with 7 pages the third report is {3,
  // 7, 0}, so every report already carries the final page count.
  for (int k = 0; k < count; ++k) EXPECT_EQ(progress.reports[k], (ProgressReport{k + 1, count, 0}));

  for (const char* expected : {"Chapter 1: Preparing the Soil", "Section 1.1", "the cabbage",
                               "A tangled mulch shades the root and the marigold."})
    EXPECT_NE(facts.text.find(expected), std::string::npos) << expected;
  // The cover and the three figures (PNG, JPEG, GIF) are pictures of the PDF.
  EXPECT_GE(facts.images, 4);
}

TEST(EpubPdf, CancelLeavesNoFile) {
  TempFolder dir;
  std::string pdf = dir / "book.pdf";
  ProgressRecorder progress;
  // The recorder asks for cancellation at its second report, so exactly two reports are expected
  // and the half-written PDF must be gone.
  progress.cancelAtReport = 2;
  EXPECT_EQ(ConvertEpubToPdf(kBook.c_str(), pdf.c_str(), &progress, ProgressRecorder::Callback),
            PDF_CANCELLED);
  EXPECT_EQ(progress.reports.size(), 2u);
  EXPECT_FALSE(fs::exists(pdf));
}

TEST(EpubPdf, BadInputsFailWithTheirCodeAndWriteNothing) {
  TempFolder dir;
  { std::ofstream(dir / "empty.epub"); }
  { std::ofstream(dir / "text.epub") << "not a zip at all"; }
  // A directory whose name ends in .epub must fail to open, just as an empty file or a non-zip
  // file does.
  fs::create_directory(dir / "folder.epub");
  struct Case {
    std::string input;
    std::string output;
    int code;
  } cases[] = {
      {"", dir / "out.pdf", PDF_ERR_ARGUMENT},
      {kBook, "", PDF_ERR_ARGUMENT},
      {dir / "missing.epub", dir / "out.pdf", PDF_ERR_OPEN},
      {dir / "empty.epub", dir / "out.pdf", PDF_ERR_OPEN},
      {dir / "text.epub", dir / "out.pdf", PDF_ERR_OPEN},
      {dir / "folder.epub", dir / "out.pdf", PDF_ERR_OPEN},
      {Corpus("pdf/report-libreoffice.pdf"), dir / "out.pdf", PDF_ERR_OPEN},
      {Corpus("mobi/book-mobi6-palmdoc.mobi"), dir / "out.pdf", PDF_ERR_OPEN},
      {kBook, dir / "no-such-folder/out.pdf", PDF_ERR_WRITE},
  };
  // Every case except the last writes to dir/out.pdf, so the check after the call shows that a
  // failed conversion leaves no output behind.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input + " -> " + c.output);
    EXPECT_EQ(ConvertEpubToPdf(c.input.c_str(), c.output.c_str(), nullptr, nullptr), c.code);
    EXPECT_FALSE(fs::exists(dir / "out.pdf"));
  }
  // Null paths count as argument errors, just as empty strings do.
  EXPECT_EQ(ConvertEpubToPdf(nullptr, nullptr, nullptr, nullptr), PDF_ERR_ARGUMENT);
}

// A one-page EPUB of the given XHTML body, zipped by the zip program.
std::string MakeEpub(const TempFolder& dir, const std::string& body) {
  // The folder tree is the unzipped book: mimetype, the container pointing at OEBPS/content.opf,
  // and a package whose spine has the single page.
  fs::create_directories(dir / "book/META-INF");
  fs::create_directories(dir / "book/OEBPS");
  std::ofstream(dir / "book/mimetype") << "application/epub+zip";
  std::ofstream(dir / "book/META-INF/container.xml")
      << "<?xml version=\"1.0\"?><container version=\"1.0\" "
         "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles><rootfile "
         "full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/></rootfiles></container>";
  std::ofstream(dir / "book/OEBPS/content.opf")
      << "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" version=\"2.0\" "
         "unique-identifier=\"id\"><metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>t</dc:title>"
         "<dc:identifier id=\"id\">t</dc:identifier><dc:language>en</dc:language></metadata><manifest><item "
         "id=\"p\" href=\"page.xhtml\" media-type=\"application/xhtml+xml\"/></manifest><spine><itemref "
         "idref=\"p\"/></spine></package>";
  std::ofstream(dir / "book/OEBPS/page.xhtml")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t"
         "</title></head><body>" << body << "</body></html>";
  std::string epub = dir / "book.epub";
  os::ProcessOptions options;
  // Zip runs inside the book folder, so the archive's entry names are relative, for example
  // "OEBPS/page.xhtml".
  options.workDir = dir / "book";
  // The mimetype entry goes in first and is stored uncompressed (-0), and -X leaves out extra file
  // attributes, because an EPUB container expects its mimetype entry to come first in that form.
  EXPECT_EQ(os::RunProcess({"zip", "-X", "-0", "-q", epub, "mimetype"}, options).exitCode, 0);
  // This second run appends the other two folders, compressed and recursively, to the same
  // archive.
  EXPECT_EQ(os::RunProcess({"zip", "-X", "-r", "-q", epub, "META-INF", "OEBPS"}, options).exitCode, 0);
  return epub;
}

// A ">" inside an attribute's value is no tag's end (XML allows it there):
// the table is fitted as a whole and no piece of a tag becomes text.
TEST(EpubPdf, GreaterThanSignsInAttributesDoNotSplitTags) {
  const std::string row = "<tr><td><p>testing</p></td><td><p>1</p></td><td><p>-</p></td></tr>";
  struct Case {
    const char* name;
    std::string body;
  } cases[] = {
      {"table", "<table summary=\"rows > columns\">" + row + "</table>"},
      {"cell", "<table><tr><td title=\"a>b\"><p>testing</p></td><td><p>1</p></td><td><p>-</p></td></tr></table>"},
      {"image", "<table>" + row + "<tr><td><img alt=\"x>y\" src=\"none.png\"/>unstable</td><td>2</td></tr></table>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    std::string pdf = dir / "book.pdf";
    // Each case uses a fresh TempFolder, so the book folders of earlier cases never mix.
    ASSERT_EQ(ConvertEpubToPdf(MakeEpub(dir, c.body).c_str(), pdf.c_str(), nullptr, nullptr), 0);
    std::string words = ToolOutput(dir.path(), {"pdftotext", "-bbox", pdf, "-"});
    // "columns" and the escaped-quote fragments would only show up if a tag had been cut at the
    // ">" inside its attribute and the rest printed as words.
    EXPECT_EQ(words.find("columns"), std::string::npos) << words;
    EXPECT_EQ(words.find("b&quot;"), std::string::npos) << words;
    EXPECT_EQ(words.find("y&quot;"), std::string::npos) << words;
    // The three cells' words in three columns.
    std::vector<double> left;
    // Captures the left edge of the three cell words; in the image case the second row's
    // "unstable" and "2" do not match.
    const std::regex word("<word xMin=\"([0-9.]+)\"[^>]*>(testing|1|-)</word>");
    for (std::sregex_iterator it(words.begin(), words.end(), word), end; it != end; ++it)
      left.push_back(std::stod((*it)[1]));
    ASSERT_EQ(left.size(), 3u) << words;
    std::sort(left.begin(), left.end());
    // The sorted left edges must lie more than 50 points apart, so edges of 72, 180 and 290 pass,
    // while words run together in one cell would fail.
    EXPECT_GT(left[1] - left[0], 50);
    EXPECT_GT(left[2] - left[1], 50);
  }
}

}  // namespace
