// PDF to EPUB by text and by images: corpus PDFs and a PDF written here whose
// pages carry markers, through the real engine and builder; every book is
// checked by epubcheck.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <dirent.h>
#include <sstream>
#include <string>
#include <vector>

#include "book_files.h"
#include "broken_words.h"
#include "epubcheck.h"
#include "nettle.h"
#include "page_range.h"
#include "platform.h"
#include "progress_recorder.h"
#include "test_folder.h"
#include "yarrow_service.h"

namespace {

// Corpus folder with its trailing slash; tests append a file name to it.
const std::string kPdf = CONVERTER_CORPUS_DIR "/pdf/";

// A PDF of `pages` pages; page N shows "Marker N" on its first line and two more lines.
std::string WriteMarkerPdf(const std::string& path, int pages, const std::string& mediaBox = "0 0 612 792") {
  // Objects are numbered by their place in this list from 1: catalog 1, page tree 2, font 3, then
  // page i at 4+2(i-1) and its content stream right after it, e.g. three pages give pages 4, 6, 8
  // and streams 5, 7, 9.
  std::vector<std::string> objects;
  std::string kids;
  // i counts from 0 here, so the kids are 4, 6, 8... matching the page objects pushed below.
  for (int i = 0; i < pages; ++i) kids += std::to_string(4 + 2 * i) + " 0 R ";
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (int i = 1; i <= pages; ++i) {
    // Each page points at the object pushed next, its stream, at 5+2(i-1).
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [" + mediaBox + "] /Resources << /Font << /F1 3 0 R >> >> "
                      "/Contents " + std::to_string(5 + 2 * (i - 1)) + " 0 R >>");
    std::string n = std::to_string(i);
    std::string stream = "BT /F1 14 Tf 72 700 Td (Marker " + n + " of the test document) Tj 0 -24 Td "
                         "(The second line of page " + n + " holds a few more words.) Tj 0 -24 Td "
                         "(Third line, page " + n + ".) Tj ET";
    // Length is the stream's byte count, the text between "stream\n" and "\nendstream".
    objects.push_back("<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "\nendstream");
  }
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    // The offset of each "N 0 obj" line is taken before it is appended, as the cross-reference
    // table needs where each object starts.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  size_t xref = pdf.size();
  // The table covers object 0 as well, the head of the free list with generation 65535, so it has
  // one entry more than the objects.
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    char line[32];
    // Each entry comes out exactly 20 bytes: a ten-digit offset, space, a five-digit generation,
    // space, "n", space, newline.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    pdf += line;
  }
  // Size counts object 0 too; startxref gives the byte offset of the "xref" keyword taken above.
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  WriteFile(path, pdf);
  return path;
}

using Route = YarrowConvert YarrowService::*;
// Both conversion routes, so checks that hold for each can loop over them and call through
// (service->*route).
const Route kRoutes[] = {&YarrowService::ConvertText, &YarrowService::ConvertImages};

class Yarrow : public ::testing::Test {
 protected:
  void SetUp() override {
    service = CreateYarrowService();
    ASSERT_NE(nullptr, service);
    work = dir / "work";
    // The work folder is made before SetWorkDir, which refuses a folder that does not exist.
    MVMkdir(work.c_str());
    ASSERT_EQ(0, service->SetWorkDir(service, work.c_str()));
    book = dir / "book.epub";
    // Six marker pages: the text and cancel tests count on pages 1 to 6.
    markers = WriteMarkerPdf(dir / "markers.pdf", 6);
  }
  void TearDown() override { FreeYarrowService(service); }

  // The recorder doubles as the user pointer, and the callback is passed only with a recorder, so
  // a call without one gets no progress.
  int Convert(Route route, const std::string& range, const std::string& pdf, ProgressRecorder* progress = nullptr) {
    return (service->*route)(service, range.c_str(), book.c_str(), pdf.c_str(), progress,
                             progress ? ProgressRecorder::Callback : nullptr);
  }

  void ExpectValidBook() {
    ASSERT_TRUE(MVIsFileExists(book.c_str()));
    ExpectValidEpub(book);
  }

  TempFolder dir;
  YarrowService* service = nullptr;
  std::string work, book, markers;
};

// pages lists, in book order, the marker number each book page must show.
struct TextCase {
  const char* range;
  std::vector<int> pages;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.range; }

class YarrowText : public Yarrow, public ::testing::WithParamInterface<TextCase> {};

TEST_P(YarrowText, PutsEachPagesLinesIntoItsPage) {
  const TextCase& c = GetParam();
  ProgressRecorder progress;
  ASSERT_EQ(0, Convert(&YarrowService::ConvertText, c.range, markers, &progress));
  ExpectValidBook();
  std::vector<std::string> pages = BookPages(book, dir.path());
  ASSERT_EQ(c.pages.size(), pages.size());
  for (size_t i = 0; i < pages.size(); ++i) {
    // Every book page must hold its own marker and none of the other five.
    for (int other = 1; other <= 6; ++other) {
      bool own = other == c.pages[i];
      EXPECT_EQ(own, pages[i].find("Marker " + std::to_string(other) + " of") != std::string::npos)
          << "book page " << i + 1 << ", marker " << other;
    }
    // Lines join with a space.
    EXPECT_NE(std::string::npos, pages[i].find("test document The second line")) << pages[i];
  }
  // For a range of n pages the service's own reports run n+1..2n and the last is 2n+1 of n; for
  // "2-3,5", n is 3, so the last report is 7 of 3.
  const int n = static_cast<int>(c.pages.size());
  ASSERT_FALSE(progress.reports.empty());
  for (const ProgressReport& r : progress.reports) {
    EXPECT_EQ(0, r.index);
    EXPECT_LE(r.current, 2 * n + 1);
  }
  EXPECT_EQ(2 * n + 1, progress.reports.back().current);
  EXPECT_EQ(n, progress.reports.back().total);
  // Each conversion must remove its own temporary folders from the work folder.
  EXPECT_TRUE(Names(work).empty()) << "temporary folders left behind";
}

// A page asked for twice comes once.
INSTANTIATE_TEST_SUITE_P(Ranges, YarrowText,
                         ::testing::Values(TextCase{"-1", {1, 2, 3, 4, 5, 6}}, TextCase{"2-3,5", {2, 3, 5}},
                                           TextCase{"4,4,3-4", {4, 3}}));

// images is both the JPEG count and the book page count expected.
struct ImageCase {
  std::string pdf;  // "" for the marker PDF
  const char* range;
  size_t images;
};

// Names a case by the PDF's base name and the range, e.g. "markers.pdf 6,1,1".
void PrintTo(const ImageCase& c, std::ostream* os) {
  *os << (c.pdf.empty() ? "markers.pdf" : c.pdf.substr(c.pdf.rfind('/') + 1)) << " " << c.range;
}

class YarrowImages : public Yarrow, public ::testing::WithParamInterface<ImageCase> {};

TEST_P(YarrowImages, HoldOneJpegPerSelectedPage) {
  const ImageCase& c = GetParam();
  ProgressRecorder progress;
  ASSERT_EQ(0, Convert(&YarrowService::ConvertImages, c.range, c.pdf.empty() ? markers : c.pdf, &progress));
  ExpectValidBook();
  std::vector<std::string> images = BookImages(book, dir.path());
  EXPECT_EQ(c.images, images.size());
  for (const std::string& image : images) {
    EXPECT_EQ(".jpg", image.substr(image.size() - 4));
    // Reads the member out of the book and checks it starts with the JPEG signature bytes.
    EXPECT_EQ(0, RunTool({"unzip", "-p", book, image}, dir.path()).compare(0, 3, "\xFF\xD8\xFF"));
  }
  // One book page per image.
  EXPECT_EQ(c.images, BookPages(book, dir.path()).size());
  const int n = static_cast<int>(c.images);
  for (const ProgressReport& r : progress.reports) EXPECT_LE(r.current, 2 * n + 1);
  EXPECT_EQ(2 * n + 1, progress.reports.back().current);
  EXPECT_TRUE(Names(work).empty()) << "temporary folders left behind";
}

// A span backwards selects nothing; a page twice comes once.
INSTANTIATE_TEST_SUITE_P(Pdfs, YarrowImages,
                         ::testing::Values(ImageCase{kPdf + "report-libreoffice.pdf", "1-3,5", 4},
                                           ImageCase{kPdf + "scanned-img2pdf.pdf", "-1", 3},
                                           ImageCase{"", "6,1,1", 2}, ImageCase{"", "5-3,2", 1}));

// One real page in a page tree that claims 2,000,000,000: the page converts,
// and all pages fail at the first one the file does not hold.
// A page a point wide and 14.4 million points long has an image too long for
// a JPEG at any resolution that keeps its width: it is drawn smaller.
TEST_F(Yarrow, AVeryLongPageMakesAnImagePage) {
  // A single page one point wide and 14,400,000 points long.
  const std::string pdf = WriteMarkerPdf(dir / "long.pdf", 1, "0 0 1 14400000");
  ASSERT_EQ(0, service->ConvertImages(service, "-1", book.c_str(), pdf.c_str(), nullptr, nullptr));
  ExpectValidEpub(book);
  EXPECT_EQ(1u, BookImages(book, dir.path()).size());
}

TEST_F(Yarrow, PageCountThatLiesGivesItsRealPageOrAFailure) {
  const std::string lies = CONVERTER_CORPUS_DIR "/hostile/pdf-page-count-lies.pdf";
  for (Route route : kRoutes) {
    // Only the range "1" stays within the pages the file really holds.
    EXPECT_EQ(0, Convert(route, "1", lies));
    ExpectValidBook();
    // The book is removed so the next check sees what the failing run left.
    std::remove(book.c_str());
    EXPECT_EQ(PDF_ERR_PAGE, Convert(route, "-1", lies));
    EXPECT_FALSE(MVIsFileExists(book.c_str()));
    EXPECT_TRUE(Names(work).empty()) << "temporary folders left behind";
    // Wrapped round, this value was page 1.
    EXPECT_EQ(YARROW_ERR_RANGE, Convert(route, "4294967297", markers));
    EXPECT_FALSE(MVIsFileExists(book.c_str()));
  }
}

class YarrowCorpus : public Yarrow, public ::testing::WithParamInterface<const char*> {};

TEST_P(YarrowCorpus, TextPdfMakesAValidBook) {
  ASSERT_EQ(0, Convert(&YarrowService::ConvertText, "-1", kPdf + GetParam()));
  ExpectValidBook();
}

INSTANTIATE_TEST_SUITE_P(Pdfs, YarrowCorpus,
                         ::testing::Values("report-libreoffice.pdf", "nonascii-multilingual-libreoffice.pdf",
                                           "report-groff-ghostscript.pdf", "blank-single-page-libreoffice.pdf"));

TEST_F(Yarrow, TextRouteJoinsWordsHyphenatedAtLineEnds) {
  // The check compares against pdftotext's reading, so the test cannot run without it.
  if (os::FindProgram("pdftotext").empty()) GTEST_SKIP() << "pdftotext is not installed";
  // A narrow groff chapter with compounds broken at their own hyphens, and
  // the Ukrainian LaTeX manual.
  const std::string files[] = {CONVERTER_SOURCE_DIR "/outside/bracken/tests/data/hyphens-kjv-genesis-groff.pdf",
                               CONVERTER_CORPUS_DIR "/docs/pdf/lshort-ukr.pdf"};
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    ASSERT_EQ(0, Convert(&YarrowService::ConvertText, "-1", file));
    ExpectValidBook();
    // The text of every page file of the book, markup taken off.
    const std::string text = broken_words::MarkupText(BookMember(book, "OEBPS/page-*.html", dir.path()));
    const std::string layout = dir / "layout.txt", plain = dir / "plain.txt";
    os::RunProcess({"pdftotext", "-layout", "-enc", "UTF-8", file, layout});
    os::RunProcess({"pdftotext", "-enc", "UTF-8", file, plain});
    // The checker is built from the layout reading; the plain reading must show at least four
    // hits, proving the file holds words split at line ends, and the book's text must show none.
    const broken_words::Checker checker(ReadFile(layout));
    const std::vector<std::string> theirs = checker.Broken(ReadFile(plain));
    EXPECT_GE(theirs.size(), 4u);
    EXPECT_EQ(checker.Broken(text), std::vector<std::string>());
  }
}

TEST_F(Yarrow, ReportPageTextLandsOnItsBookPage) {
  // The words of page 2 of the report, as poppler reads them, are in the book's page 2.
  ASSERT_EQ(0, Convert(&YarrowService::ConvertText, "-1", kPdf + "report-libreoffice.pdf"));
  std::vector<std::string> pages = BookPages(book, dir.path());
  // The report converts to eight book pages.
  ASSERT_EQ(8u, pages.size());
  std::string text = RunTool({"pdftotext", "-f", "2", "-l", "2", kPdf + "report-libreoffice.pdf", "-"}, dir.path());
  std::istringstream words(text);
  int found = 0, total = 0;
  for (std::string word; words >> word;) {
    // Words of under six characters are skipped, and so are words with &, < or >, which the book's
    // markup would hold escaped.
    if (word.size() < 6 || word.find_first_of("&<>") != std::string::npos) continue;
    ++total;
    found += pages[1].find(word) != std::string::npos;
  }
  ASSERT_GT(total, 20);
  // More than nine in ten must be found: of 25 words, 23 pass (230 > 225) and 22 fail (220).
  EXPECT_GT(found * 10, total * 9) << found << " of " << total;
}

TEST_F(Yarrow, BadRangesAndInputsGiveClearCodes) {
  for (Route route : kRoutes) {
    bool text = route == &YarrowService::ConvertText;
    SCOPED_TRACE(text ? "text" : "images");
    // Each must give YARROW_ERR_RANGE and no book: "0" is below page 1, "7" and "6-7" run past six
    // pages, "5-3" alone selects nothing, "-3-2" starts below 1.
    for (const char* range : {"0", "7", "6-7", "5-3", "abc", "-3-2", ","}) {
      SCOPED_TRACE(range);
      EXPECT_EQ(YARROW_ERR_RANGE, Convert(route, range, markers));
      EXPECT_FALSE(MVIsFileExists(book.c_str()));
    }
    // A missing file is caught before the PDF engine is asked.
    EXPECT_EQ(YARROW_ERR_SOURCE, Convert(route, "-1", dir / "missing.pdf"));
    // Only nonzero is required for these two, as the engine's own verdict is returned as it
    // stands.
    EXPECT_NE(0, Convert(route, "-1", kPdf + "not-a-pdf.pdf"));
    EXPECT_NE(0, Convert(route, "-1", kPdf + "encrypted-user-password-aes128.pdf"));
    // The text route answers bad arguments with its own code.
    int argument = text ? YARROW_ERR_TEXT_ARGUMENT : YARROW_ERR_ARGUMENT;
    // Empty range, empty book path, null PDF path and null service are each caught before any file
    // work, so no book and no folders appear.
    EXPECT_EQ(argument, Convert(route, "", markers));
    EXPECT_EQ(argument, (service->*route)(service, "-1", "", markers.c_str(), nullptr, nullptr));
    EXPECT_EQ(argument, (service->*route)(service, "-1", book.c_str(), nullptr, nullptr, nullptr));
    EXPECT_EQ(argument, (service->*route)(nullptr, "-1", book.c_str(), markers.c_str(), nullptr, nullptr));
    EXPECT_FALSE(MVIsFileExists(book.c_str()));
    EXPECT_TRUE(Names(work).empty());
  }
}

TEST_F(Yarrow, WorkFolderIsCheckedAndNeverCut) {
  EXPECT_EQ(YARROW_ERR_WORK_DIR, service->SetWorkDir(service, (work + "/missing").c_str()));
  EXPECT_EQ(YARROW_ERR_ARGUMENT, service->SetWorkDir(service, ""));
  EXPECT_EQ(YARROW_ERR_ARGUMENT, service->SetWorkDir(nullptr, work.c_str()));
  // A folder whose path is longer than the service holds is refused, not shortened.
  std::string deep = work;
  // 27-character folders are added, each created, until the path exceeds YARROW_WORK_DIR_MAX, so
  // the refusal comes from length, not from a missing folder.
  while (deep.size() <= YARROW_WORK_DIR_MAX) {
    deep += "/abcdefghijklmnopqrstuvwxyz";
    MVMkdir(deep.c_str());
  }
  ASSERT_TRUE(MVIsFileOrDirExists(deep.c_str()));
  EXPECT_EQ(YARROW_ERR_ARGUMENT, service->SetWorkDir(service, deep.c_str()));
  // A refused call leaves the stored folder as it was.
  EXPECT_EQ(work, service->workDir);
  // One folder shorter, the path is at most the limit and is stored whole.
  std::string exact = deep.substr(0, deep.rfind('/'));
  ASSERT_EQ(0, service->SetWorkDir(service, exact.c_str()));
  EXPECT_EQ(exact, service->workDir);
  // A work folder removed after SetWorkDir.
  ASSERT_EQ(0, service->SetWorkDir(service, work.c_str()));
  // The folder is checked again at each conversion, so its removal gives YARROW_ERR_WORK_DIR.
  MVDeleteDir(work.c_str());
  for (Route route : kRoutes) EXPECT_EQ(YARROW_ERR_WORK_DIR, Convert(route, "-1", markers));
}

TEST_F(Yarrow, CancelGivesZeroAndNoBook) {
  for (Route route : kRoutes) {
    // With six pages the book's half reports 7 to 12: 1 cancels at the first page, 8 at the
    // second, 12 at the last, before the book is finished.
    for (int at : {1, 8, 12}) {
      SCOPED_TRACE(at);
      ProgressRecorder progress;
      // At the first report of the book's half at or above `at`.
      progress.cancelWhen = [at](const ProgressReport& r) { return r.current > r.total && r.current >= at; };
      EXPECT_EQ(0, Convert(route, "-1", markers, &progress));
      EXPECT_FALSE(MVIsFileExists(book.c_str()));
      EXPECT_TRUE(Names(work).empty()) << "temporary folders left behind";
    }
  }
}

TEST(YarrowRange, ItemsAndPages) {
  // "x" still counts as an item, read as 0 to 0; "-3-2" reads as -3 to 2.
  std::string range = "1-3,-1,5,-3-2,x";
  int first = 0, last = 0;
  std::vector<std::pair<int, int>> items;
  while (yarrow::ParseRangeItem(range, &first, &last)) items.push_back({first, last});
  EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 3}, {-1, -1}, {5, 5}, {-3, 2}, {0, 0}}), items);
  PageSpans pages;
  EXPECT_TRUE(yarrow::SelectPages("1-3,5", 10, &pages));
  std::vector<int> listed;
  for (size_t k = 0; k < pages.size(); ++k) listed.push_back(pages[k]);
  EXPECT_EQ((std::vector<int>{1, 2, 3, 5}), listed);
  EXPECT_TRUE(yarrow::SelectPages("-1", 4, &pages));
  EXPECT_EQ(4u, pages.size());
  // A document of no pages leaves "-1" with no page to select.
  EXPECT_FALSE(yarrow::SelectPages("-1", 0, &pages));
  // 11 lies outside 1..10.
  EXPECT_FALSE(yarrow::SelectPages("3,11", 10, &pages));
  // 2 is already in 1-3 and dropped, 9 joins 7-8 as 7-9, and 4 keeps its place in range order:
  // "1-3,5,7-9,4".
  EXPECT_TRUE(yarrow::SelectPages("1-3,5,7-8,2,9,4", 10, &pages));
  EXPECT_EQ("1-3,5,7-9,4", yarrow::FormatRange(pages));
}

// Values past the int range never wrap round to a page of the document.
TEST(YarrowRange, ValuesPastTheIntRangeSelectNoPage) {
  // Each value is held at INT_MAX or INT_MIN, and none selects a page of a ten-page document;
  // "2147483647" is INT_MAX read exactly.
  const struct {
    const char* range;
    int first, last;
  } items[] = {
      {"4294967297", INT_MAX, INT_MAX},
      {"-4294967295", INT_MIN, INT_MIN},
      {"1-4294967298", 1, INT_MAX},
      {"99999999999999999999999", INT_MAX, INT_MAX},
      {"-4294967297-2", INT_MIN, 2},
      {"2147483647", INT_MAX, INT_MAX},
  };
  for (const auto& c : items) {
    SCOPED_TRACE(c.range);
    std::string range = c.range;
    int first = 0, last = 0;
    ASSERT_TRUE(yarrow::ParseRangeItem(range, &first, &last));
    EXPECT_EQ(c.first, first);
    EXPECT_EQ(c.last, last);
    PageSpans pages;
    EXPECT_FALSE(yarrow::SelectPages(c.range, 10, &pages));
  }
  // All the pages of a document that claims two thousand million: spans, not a list.
  PageSpans pages;
  // Two thousand million pages are held as one span and written as a single item.
  ASSERT_TRUE(yarrow::SelectPages("-1", 2000000000, &pages));
  EXPECT_EQ(2000000000u, pages.size());
  EXPECT_EQ("1-2000000000", yarrow::FormatRange(pages));
}

TEST(YarrowExports, CopyrightAndNullFree) {
  // The caller owns the notice and releases it with free.
  char* notice = GetYarrowCopyright();
  ASSERT_NE(nullptr, notice);
  EXPECT_NE(std::string::npos, std::string(notice).find("Copyright"));
  free(notice);
  // Freeing a null service must do nothing.
  FreeYarrowService(nullptr);
}

}  // namespace
