// EPUB to PDF through the library's export, read back with poppler's tools.
#include <gtest/gtest.h>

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

std::string Corpus(const std::string& name) { return std::string(CONVERTER_CORPUS_DIR) + "/" + name; }

const std::string kBook = Corpus("reference/source-epub/book.epub");


TEST(EpubPdf, BookBecomesPdfWithItsTextAndImages) {
  TempFolder dir;
  std::string pdf = dir / "book.pdf";
  ProgressRecorder progress;
  ASSERT_EQ(ConvertEpubToPdf(kBook.c_str(), pdf.c_str(), &progress, ProgressRecorder::Callback), 0);

  PdfFacts facts = ReadPdfFacts(dir.path(), pdf);
  int count = facts.pages;
  EXPECT_GT(count, 5);
  EXPECT_TRUE(std::regex_search(facts.info, std::regex("Page size:\\s+420 x 595 pts"))) << facts.info;

  // One report per page, in order, against the final count.
  ASSERT_EQ(progress.reports.size(), static_cast<size_t>(count));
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input + " -> " + c.output);
    EXPECT_EQ(ConvertEpubToPdf(c.input.c_str(), c.output.c_str(), nullptr, nullptr), c.code);
    EXPECT_FALSE(fs::exists(dir / "out.pdf"));
  }
  EXPECT_EQ(ConvertEpubToPdf(nullptr, nullptr, nullptr, nullptr), PDF_ERR_ARGUMENT);
}

}  // namespace
