// The PDF engine through its exported table, on the corpus PDFs.
#include <gtest/gtest.h>
#include <mupdf/fitz.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/utf8.h"
#include "page_job.h"
#include "page_range.h"
#include "pdf_service.h"
#include "platform.h"
#include "progress_recorder.h"
#include "test_folder.h"
#include "text_reader.h"

namespace fs = std::filesystem;

namespace {

// The corpus root is fixed at build time by CONVERTER_CORPUS_DIR; the PDFs sit in its pdf folder.
std::string Pdf(const std::string& name) { return std::string(CONVERTER_CORPUS_DIR) + "/pdf/" + name; }

// Corpus files used by several tests; files used once are named where they are used.
const std::string kReport = "report-libreoffice.pdf";
const std::string kImages = "images-libreoffice.pdf";
const std::string kNonAscii = "nonascii-multilingual-libreoffice.pdf";
const std::string kScanned = "scanned-img2pdf.pdf";
const std::string kEncrypted = "encrypted-user-password-aes128.pdf";
const std::string kRestricted = "restricted-owner-password-rc4-128-noprint-nocopy.pdf";
const std::string kLarge = "large-groff.pdf";
const std::string kBlank = "blank-single-page-libreoffice.pdf";


// Each test gets a freshly filled service table and its own temporary folder, and SetUp stops the
// test if either is missing.
class BrackenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir.path().empty());
    ASSERT_EQ(CreatePdfService(&pdf), 0);
  }
  PdfService pdf{};
  TempFolder dir;
};


void ExpectPageReports(const ProgressRecorder& progress, int pages) {
  // The size is asserted first so the indexed loop below stays in range. Each report k must equal
  // {k + 1, pages, 0}, so reports count up from 1 to pages.
  ASSERT_EQ(progress.reports.size(), static_cast<size_t>(pages));
  for (int k = 0; k < pages; ++k) EXPECT_EQ(progress.reports[k], (ProgressReport{k + 1, pages, 0}));
}

// The width and height of an image file as MuPDF decodes it; 0 x 0 when it does not open.
std::pair<int, int> DecodedImageSize(const std::string& path) {
  // A context of its own per call keeps these helpers apart from the engine's contexts. fz_always
  // drops the pixmap and image whether or not decoding throws, and MuPDF's drop functions accept
  // null.
  fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  std::pair<int, int> size{0, 0};
  fz_image* image = nullptr;
  fz_pixmap* pix = nullptr;
  fz_try(ctx) {
    image = fz_new_image_from_file(ctx, path.c_str());
    pix = fz_get_pixmap_from_image(ctx, image, nullptr, nullptr, nullptr, nullptr);
    size = {fz_pixmap_width(ctx, pix), fz_pixmap_height(ctx, pix)};
  }
  fz_always(ctx) {
    fz_drop_pixmap(ctx, pix);
    fz_drop_image(ctx, image);
  }
  fz_catch(ctx) { size = {0, 0}; }
  fz_drop_context(ctx);
  return size;
}

// The colour components of an image file as MuPDF decodes it; 0 when it does not open.
int DecodedComponents(const std::string& path) {
  fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  int n = 0;
  fz_image* image = nullptr;
  fz_try(ctx) {
    image = fz_new_image_from_file(ctx, path.c_str());
    // The component count is read from the image object; no pixmap is made.
    n = image->n;
  }
  fz_always(ctx) { fz_drop_image(ctx, image); }
  fz_catch(ctx) { n = 0; }
  fz_drop_context(ctx);
  return n;
}

// result only separates success from failure, since failing files may give different codes.
struct InfoCase {
  std::string file;
  int result;  // 0 or "non-zero" (1)
  int pages, encrypted, restricted, scanned;
};

TEST_F(BrackenTest, GetInfoReadsTheCorpusFlags) {
  const InfoCase cases[] = {
      {kReport, 0, 8, 0, 0, 0},
      {kImages, 0, 9, 0, 0, 0},
      {kNonAscii, 0, 2, 0, 0, 0},
      {kBlank, 0, 1, 0, 0, 0},
      {"report-groff-ghostscript.pdf", 0, 4, 0, 0, 0},
      {"debian-shared-mime-info-manual.pdf", 0, 17, 0, 0, 0},
      {kLarge, 0, 114, 0, 0, 0},
      {kScanned, 0, 3, 0, 0, 1},
      {kEncrypted, 0, 8, 1, 0, 0},
      {kRestricted, 0, 8, 0, 1, 0},
      {"corrupt-truncated.pdf", 1, 0, 0, 0, 0},
      {"not-a-pdf.pdf", 1, 0, 0, 0, 0},
      {"empty-0-bytes.pdf", 1, 0, 0, 0, 0},
      {"no-such-file.pdf", 1, 0, 0, 0, 0},
  };
  for (const InfoCase& c : cases) {
    SCOPED_TRACE(c.file);
    PdfInfo info{};
    int rc = pdf.GetInfo(Pdf(c.file).c_str(), &info);
    // Only zero against non-zero is compared, and the fields are checked only after a success.
    EXPECT_EQ(rc != 0, c.result != 0);
    if (rc) continue;
    EXPECT_EQ(info.pageCount, c.pages);
    EXPECT_EQ(info.encrypted, c.encrypted);
    EXPECT_EQ(info.restricted, c.restricted);
    EXPECT_EQ(info.scanned, c.scanned);
  }
  PdfInfo info{};
  // A folder, a null path and a null info pointer must each be refused.
  EXPECT_NE(pdf.GetInfo(CONVERTER_CORPUS_DIR, &info), 0);  // a folder
  EXPECT_NE(pdf.GetInfo(nullptr, &info), 0);
  EXPECT_NE(pdf.GetInfo(Pdf(kReport).c_str(), nullptr), 0);
}

TEST_F(BrackenTest, CheckDocumentRefusesWhatCannotBeConverted) {
  const std::pair<std::string, int> cases[] = {
      {kReport, 0},
      {kScanned, 0},
      {kEncrypted, PDF_ERR_PASSWORD},
      {kRestricted, PDF_ERR_RESTRICTED},
      {"corrupt-truncated.pdf", PDF_ERR_OPEN},
      {"not-a-pdf.pdf", PDF_ERR_OPEN},
      {"empty-0-bytes.pdf", PDF_ERR_OPEN},
  };
  for (const auto& [file, expected] : cases) {
    SCOPED_TRACE(file);
    // 201 zeroed bytes: the first byte stays zero unless CheckDocument writes a reason.
    char reason[201] = {};
    EXPECT_EQ(pdf.CheckDocument(Pdf(file).c_str(), reason), expected);
    // A reason is written exactly when a code is returned.
    EXPECT_EQ(reason[0] != '\0', expected != 0);
  }
}

TEST_F(BrackenTest, RenderPagesWritesEveryFormatAtPageSize) {
  const std::pair<int, const char*> formats[] = {{PDF_IMAGE_PNG, "png"},
                                                 {PDF_IMAGE_TIF, "tif"},
                                                 {PDF_IMAGE_JPG, "jpg"},
                                                 {PDF_IMAGE_BMP, "bmp"},
                                                 {PDF_IMAGE_GIF, "gif"}};
  for (const auto& [format, ext] : formats) {
    SCOPED_TRACE(ext);
    std::string folder = dir / ext;
    fs::create_directory(folder);
    ProgressRecorder progress;
    // The range "2,4-5" must give three progress reports and files named by 1-based page number.
    ASSERT_EQ(pdf.RenderPages(Pdf(kImages).c_str(), "2,4-5", format, folder.c_str(), &progress,
                              ProgressRecorder::Callback),
              0);
    ExpectPageReports(progress, 3);
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
    std::string e = ext;
    EXPECT_EQ(names, (std::set<std::string>{"2." + e, "4." + e, "5." + e}));
    // Letter pages at 150 dpi.
    EXPECT_EQ(DecodedImageSize(folder + "/2." + e), std::make_pair(1275, 1650));
  }
}

// Grey text pages become one-component JPEGs; pages with colour keep three.
TEST_F(BrackenTest, JpegPagesAreGreyOnlyWhenThePageIs) {
  std::string grey = dir / "grey", colour = dir / "colour";
  fs::create_directory(grey);
  fs::create_directory(colour);
  // Page 2 of the groff document is grey text, so its JPEG must decode with one component at the
  // size expected for 150 dpi.
  ASSERT_EQ(pdf.RenderPages(Pdf(kLarge).c_str(), "2", PDF_IMAGE_JPG, grey.c_str(), nullptr, nullptr), 0);
  EXPECT_EQ(DecodedComponents(grey + "/2.jpg"), 1);
  EXPECT_EQ(DecodedImageSize(grey + "/2.jpg"), std::make_pair(1240, 1755));
  // All pages of the image document: none may fail to decode (count 0), and at least one must keep
  // three components.
  ASSERT_EQ(pdf.RenderPages(Pdf(kImages).c_str(), "-1", PDF_IMAGE_JPG, colour.c_str(), nullptr, nullptr), 0);
  std::multiset<int> components;
  for (const auto& entry : fs::directory_iterator(colour)) components.insert(DecodedComponents(entry.path()));
  EXPECT_EQ(components.count(0), 0u);
  EXPECT_GT(components.count(3), 0u);
}

TEST_F(BrackenTest, RenderedPageShowsThePage) {
  ASSERT_EQ(pdf.RenderPages(Pdf(kScanned).c_str(), "1", PDF_IMAGE_PNG, dir.path().c_str(), nullptr,
                            nullptr),
            0);
  // The scanned page comes out at letter size like the others: 8.5 x 11 inches at 150 dpi is 1275
  // x 1650.
  EXPECT_EQ(DecodedImageSize(dir / "1.png"), std::make_pair(1275, 1650));
  // A page of an A4 document has A4's proportions.
  ASSERT_EQ(pdf.RenderPages(Pdf(kBlank).c_str(), "-1", PDF_IMAGE_BMP, dir.path().c_str(), nullptr,
                            nullptr),
            0);
  EXPECT_EQ(DecodedImageSize(dir / "1.bmp"), std::make_pair(1241, 1754));
}

TEST_F(BrackenTest, HugePageIsRenderedWithinBounds) {
  // A page of 200 x 200 inches would be 900 million pixels at 150 dpi.
  std::string poster = dir / "poster.pdf";
  // A hand-written PDF of one empty page with a MediaBox 14400 points square, which is 200 inches
  // at 72 points per inch.
  std::ofstream(poster) << "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
                           "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
                           "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 14400 14400]>>endobj\n"
                           "trailer<</Root 1 0 R>>\n%%EOF\n";
  PdfInfo info{};
  ASSERT_EQ(pdf.GetInfo(poster.c_str(), &info), 0);
  EXPECT_EQ(info.pageCount, 1);
  ASSERT_EQ(pdf.RenderPages(poster.c_str(), "1", PDF_IMAGE_PNG, dir.path().c_str(), nullptr, nullptr), 0);
  auto size = DecodedImageSize(dir / "1.png");
  // The page is scaled down, not refused. At 40 million pixels a square page is about 6324 pixels
  // a side, which is above 5000, and 40.1e6 allows for rounding.
  EXPECT_GT(size.first, 5000);
  EXPECT_LE(static_cast<double>(size.first) * size.second, 40.1e6);
}

TEST_F(BrackenTest, ConvertToTextKeepsTheWordsInUtf8) {
  struct TextCase {
    std::string file;
    std::vector<std::string> words;
    int pages;
  };
  const TextCase cases[] = {
      {kReport, {"Field Trials of Heirloom Vegetables", "A damp blossom shelters the hedge"}, 8},
      {kNonAscii,
       {"El veloz murciélago hindú comía feliz cardillo y kiwi.", "Pijamalı hasta yağız şoföre",
        "Чуєш їх, доцю, га?", "花园里的番茄已经成熟了"},
       2},
      {"report-groff-ghostscript.pdf", {}, 4},
      {kLarge, {}, 114},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.file);
    std::string out = dir / (c.file + ".txt");
    ProgressRecorder progress;
    ASSERT_EQ(pdf.ConvertToText(Pdf(c.file).c_str(), "-1", out.c_str(), &progress,
                                ProgressRecorder::Callback),
              0);
    ExpectPageReports(progress, c.pages);
    std::string text = ReadFile(out);
    EXPECT_TRUE(common::IsValidUtf8(text));
    // Pages are separated by form feeds, so n pages give n - 1 of them. Cases with no word list
    // check only the separators, the size and the encoding.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), c.pages - 1);
    EXPECT_GT(text.size(), 1000u);
    for (const std::string& word : c.words) EXPECT_NE(text.find(word), std::string::npos) << word;
  }
}

TEST_F(BrackenTest, ConvertToTextOfPagesWithoutText) {
  for (const std::string& file : {kBlank, kScanned}) {
    SCOPED_TRACE(file);
    std::string out = dir / "out.txt";
    ASSERT_EQ(pdf.ConvertToText(Pdf(file).c_str(), "-1", out.c_str(), nullptr, nullptr), 0);
    std::string text = ReadFile(out);
    // Blank and scanned pages may give separators, newlines and spaces, but nothing else.
    EXPECT_EQ(text.find_first_not_of("\f\n "), std::string::npos);
  }
}

TEST_F(BrackenTest, TextReaderGivesTheLinesWithTheirPages) {
  void* cell = nullptr;
  PdfTextReader reader{};
  ProgressRecorder progress;
  // The work folder is passed, though the slot ignores it.
  ASSERT_EQ(pdf.OpenTextReader(Pdf(kReport).c_str(), "2-3", &cell, &reader, dir.path().c_str(),
                               &progress, ProgressRecorder::Callback),
            0);
  ExpectPageReports(progress, 2);
  ASSERT_NE(cell, nullptr);
  // Before any read, the reader reports the first page of the range, 1-based.
  EXPECT_EQ(reader.GetPage(&cell), 2);
  EXPECT_GT(reader.GetLineCount(&cell), 20);
  std::string page2, page3;
  int lastPage = 2, lines = 0;
  while (!reader.IsEnd(&cell)) {
    char buffer[256];
    // With the buffer filled with 'x', a missing terminator would show as a length over 255.
    std::memset(buffer, 'x', sizeof buffer);
    ASSERT_EQ(reader.ReadLine(buffer, 255, &cell), 0);
    size_t length = std::strlen(buffer);
    ASSERT_LE(length, 255u);
    EXPECT_GT(length, 0u);
    EXPECT_TRUE(common::IsValidUtf8(buffer, length));
    int page = reader.GetPage(&cell);
    // Pages never go backwards while reading.
    EXPECT_GE(page, lastPage);
    lastPage = page;
    (page == 2 ? page2 : page3) += std::string(buffer) + "\n";
    ++lines;
  }
  EXPECT_EQ(lastPage, 3);
  char buffer[256];
  // A read past the end must return non-zero.
  EXPECT_NE(reader.ReadLine(buffer, 255, &cell), 0);
  EXPECT_EQ(pdf.CloseTextReader(&cell), 0);
  // Closing clears the caller's cell pointer.
  EXPECT_EQ(cell, nullptr);

  // The same lines as the text file has for those pages.
  std::string out = dir / "pages.txt";
  ASSERT_EQ(pdf.ConvertToText(Pdf(kReport).c_str(), "2", out.c_str(), nullptr, nullptr), 0);
  std::string text = ReadFile(out);
  // Collapses runs of newlines into one, which drops the blank line after each block, so the text
  // file's lines match the reader's lines, each ending in a single newline.
  text.erase(std::unique(text.begin(), text.end(), [](char a, char b) { return a == '\n' && b == '\n'; }),
             text.end());
  EXPECT_EQ(page2, text);
  EXPECT_FALSE(page3.empty());
}

TEST(TextReader, LongLinesComeInPiecesThatLoseNothing) {
  std::string words;
  while (words.size() < 700) words += "Grüße aus Köln ";
  std::string cjk;
  for (int i = 0; i < 120; ++i) cjk += "花园";  // no spaces at all
  bracken::TextReader reader;
  reader.AddPage(4, {words, cjk, "short"});
  std::vector<std::string> pieces;
  char buffer[256];
  while (!reader.atEnd()) {
    ASSERT_TRUE(reader.ReadLine(buffer, 255));
    EXPECT_EQ(reader.page(), 4);
    size_t length = std::strlen(buffer);
    ASSERT_GT(length, 0u);
    ASSERT_LE(length, 255u);
    EXPECT_TRUE(common::IsValidUtf8(buffer, length)) << buffer;
    pieces.emplace_back(buffer);
  }
  std::string joined;
  for (const std::string& p : pieces) joined += p;
  // The pieces must rebuild the lines exactly, so a break neither drops nor adds a byte.
  EXPECT_EQ(joined, words + cjk + "short");
  EXPECT_EQ(pieces.back(), "short");
  // A lower bound: at least three pieces for the 714-byte word line, two for the CJK line and one
  // for "short".
  EXPECT_GE(pieces.size(), 3u + 2u + 1u);
  // Word text breaks after a space, not inside a word.
  EXPECT_EQ(pieces.front().back(), ' ');
}

// Under taskset -c N the pool must not put several workers on one core.
TEST(PageJob, WorkersFollowTheAffinityMask) {
  // With 0 set, MaxWorkers must follow the CPUs the process may use, capped at 8.
  bracken::SetMaxWorkers(0);
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  const int allowed = CPU_COUNT(&all);
  EXPECT_EQ(bracken::MaxWorkers(), std::min(allowed, 8));
  // first is the lowest allowed CPU; the mask just read holds at least one.
  int first = 0;
  while (!CPU_ISSET(first, &all)) ++first;
  // On a thread of its own, so the test process keeps its mask.
  int onOne = 0, onTwo = 0;
  std::thread([&] {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    CPU_SET(first, &mask);
    // A value is read only if narrowing the mask succeeded; otherwise it stays 0.
    if (sched_setaffinity(0, sizeof mask, &mask) == 0) onOne = bracken::MaxWorkers();
    int second = first + 1;
    while (second < CPU_SETSIZE && !CPU_ISSET(second, &all)) ++second;
    if (second < CPU_SETSIZE) {
      CPU_SET(second, &mask);
      if (sched_setaffinity(0, sizeof mask, &mask) == 0) onTwo = bracken::MaxWorkers();
    }
  }).join();
  EXPECT_EQ(onOne, 1);
  // onTwo is checked only when a second CPU is allowed.
  if (allowed > 1) {
    EXPECT_EQ(onTwo, 2);
  }
}

TEST(PageRange, ItemsSpansAndBadRanges) {
  struct RangeCase {
    const char* range;
    bool ok;
    std::vector<int> pages;  // 0-based
  };
  // "-1" means all ten pages, and spaces around items are allowed. Order is kept and repeats are
  // dropped: "3,1-3" gives 2, 0, 1. A reversed span selects nothing but is not an error here.
  // "-3", empty items, a trailing dash and pages outside 1..10 fail.
  const RangeCase cases[] = {
      {"-1", true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"1-3,5", true, {0, 1, 2, 4}},
      {" 2 , 4-5 ", true, {1, 3, 4}},
      {"3,1-3", true, {2, 0, 1}},
      {"5-3", true, {}},
      {"5-3,7", true, {6}},
      {"10", true, {9}},
      {"0", false, {}},
      {"11", false, {}},
      {"9-11", false, {}},
      {"", false, {}},
      {"abc", false, {}},
      {"1-", false, {}},
      {"1,,2", false, {}},
      {"-3", false, {}},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.range);
    PageSpans pages;
    EXPECT_EQ(bracken::ParsePageRange(c.range, 10, pages), c.ok);
    if (c.ok) {
      std::vector<int> listed;
      // PageSpans is read by index, which walks its spans in order.
      for (size_t k = 0; k < pages.size(); ++k) listed.push_back(pages[k]);
      EXPECT_EQ(listed, c.pages);
    }
  }
}

// A document may claim any page count: the range of all its pages stays a few spans.
TEST(PageRange, ClaimedPageCountsCostSpansNotPages) {
  // Two billion pages held as one span; indexing both ends needs no storage per page.
  const int claimed = 2000000000;
  PageSpans pages;
  ASSERT_TRUE(bracken::ParsePageRange("-1", claimed, pages));
  EXPECT_EQ(pages.size(), static_cast<size_t>(claimed));
  EXPECT_EQ(pages.spans().size(), 1u);
  EXPECT_EQ(pages[0], 0);
  EXPECT_EQ(pages[static_cast<size_t>(claimed) - 1], claimed - 1);
  // Overlapping items keep their order and give each page once.
  ASSERT_TRUE(bracken::ParsePageRange("5-999999999,1-10,3,-1", claimed, pages));
  EXPECT_EQ(pages.size(), static_cast<size_t>(claimed));
  ASSERT_EQ(pages.spans().size(), 3u);
  EXPECT_EQ(pages[0], 4);
  EXPECT_EQ(pages[999999994], 999999998);
  EXPECT_EQ(pages[999999995], 0);
  EXPECT_EQ(pages[999999998], 3);
  EXPECT_EQ(pages[999999999], 999999999);
}

TEST(PageSpans, EachPageOnceInTheOrderGiven) {
  const struct {
    std::vector<std::pair<int, int>> added;
    std::vector<int> pages;
  } cases[] = {
      {{{1, 3}, {2, 5}}, {1, 2, 3, 4, 5}},
      {{{5, 7}, {1, 9}}, {5, 6, 7, 1, 2, 3, 4, 8, 9}},
      {{{2, 2}, {4, 4}, {6, 6}, {1, 7}}, {2, 4, 6, 1, 3, 5, 7}},
      {{{3, 1}, {2, 2}, {2, 2}}, {2}},
      {{{1, 1}, {2, 2}, {3, 3}}, {1, 2, 3}},
  };
  // {3,1} is reversed and adds nothing, a repeated {2,2} adds nothing, and {1,7} after 2, 4 and 6
  // fills only the gaps.
  for (const auto& c : cases) {
    PageSpans spans;
    for (const auto& [first, last] : c.added) spans.Add(first, last);
    std::vector<int> pages;
    for (size_t k = 0; k < spans.size(); ++k) pages.push_back(spans[k]);
    EXPECT_EQ(pages, c.pages);
  }
}

// Every slot that takes a range, as one call.
using RangeCall = std::function<int(PdfService&, const std::string& pdf, const char* range,
                                    const TempFolder& dir, ProgressRecorder* progress)>;

// Puts the five range-taking slots behind one signature so the tests below apply the same ranges
// and expectations to each. OpenTextReader closes its reader on success, so nothing stays open
// between calls.
std::vector<std::pair<std::string, RangeCall>> RangeCalls() {
  return {
      {"RenderPages",
       [](PdfService& s, const std::string& f, const char* r, const TempFolder& d, ProgressRecorder* p) {
         return s.RenderPages(f.c_str(), r, PDF_IMAGE_JPG, d.path().c_str(), p, ProgressRecorder::Callback);
       }},
      {"ConvertToText",
       [](PdfService& s, const std::string& f, const char* r, const TempFolder& d, ProgressRecorder* p) {
         return s.ConvertToText(f.c_str(), r, (d / "out.txt").c_str(), p, ProgressRecorder::Callback);
       }},
      {"OpenTextReader",
       [](PdfService& s, const std::string& f, const char* r, const TempFolder& d, ProgressRecorder* p) {
         void* cell = nullptr;
         PdfTextReader reader{};
         int rc = s.OpenTextReader(f.c_str(), r, &cell, &reader, d.path().c_str(), p,
                                   ProgressRecorder::Callback);
         if (rc == 0) s.CloseTextReader(&cell);
         return rc;
       }},
      {"ConvertToHtml",
       [](PdfService& s, const std::string& f, const char* r, const TempFolder& d, ProgressRecorder* p) {
         return s.ConvertToHtml(f.c_str(), r, d.path().c_str(), p, ProgressRecorder::Callback);
       }},
      {"ConvertToWord",
       [](PdfService& s, const std::string& f, const char* r, const TempFolder& d, ProgressRecorder* p) {
         return s.ConvertToWord(f.c_str(), r, (d / "out.docx").c_str(), d.path().c_str(), p,
                                ProgressRecorder::Callback);
       }},
  };
}

TEST_F(BrackenTest, CancelStopsEverySlotMidDocument) {
  for (auto& [name, call] : RangeCalls()) {
    SCOPED_TRACE(name);
    TempFolder out;
    ProgressRecorder progress;
    // The recorder cancels at its third report, so each slot must stop with PDF_CANCELLED after
    // exactly three reports.
    progress.cancelAtReport = 3;
    EXPECT_EQ(call(pdf, Pdf(kLarge), "-1", out, &progress), PDF_CANCELLED);
    EXPECT_EQ(progress.reports.size(), 3u);
    // A cancelled run leaves none of its output files behind.
    EXPECT_FALSE(fs::exists(out / "out.txt"));
    EXPECT_FALSE(fs::exists(out / "large-groff.html"));
    EXPECT_FALSE(fs::exists(out / "out.docx"));
  }
}

TEST_F(BrackenTest, BadRangesAndRefusedDocumentsAreErrorCodes) {
  // Bad ranges for the 8-page report. "5-3" is accepted by ParsePageRange as an empty selection,
  // yet every slot refuses it with PDF_ERR_RANGE. A null range is an argument error.
  const std::pair<const char*, int> ranges[] = {
      {"0", PDF_ERR_RANGE}, {"9", PDF_ERR_RANGE},   {"3-20", PDF_ERR_RANGE},
      {"x", PDF_ERR_RANGE}, {"", PDF_ERR_RANGE},    {"5-3", PDF_ERR_RANGE},
      {nullptr, PDF_ERR_ARGUMENT},
  };
  for (auto& [name, call] : RangeCalls()) {
    SCOPED_TRACE(name);
    for (const auto& [range, expected] : ranges) {
      SCOPED_TRACE(range ? range : "(null)");
      EXPECT_EQ(call(pdf, Pdf(kReport), range, dir, nullptr), expected);
    }
    EXPECT_EQ(call(pdf, Pdf(kEncrypted), "-1", dir, nullptr), PDF_ERR_PASSWORD);
    EXPECT_EQ(call(pdf, Pdf("corrupt-truncated.pdf"), "-1", dir, nullptr), PDF_ERR_OPEN);
    EXPECT_EQ(call(pdf, Pdf("not-a-pdf.pdf"), "1", dir, nullptr), PDF_ERR_OPEN);
    // An empty path is an argument error, not an open error.
    EXPECT_EQ(call(pdf, "", "1", dir, nullptr), PDF_ERR_ARGUMENT);
  }
  // An image format the service does not take is an argument error.
  EXPECT_EQ(pdf.RenderPages(Pdf(kReport).c_str(), "1", 5, dir.path().c_str(), nullptr, nullptr),
            PDF_ERR_ARGUMENT);
  // A missing output folder is a write error, found after the document has opened.
  EXPECT_EQ(pdf.RenderPages(Pdf(kReport).c_str(), "1", PDF_IMAGE_PNG, (dir / "missing").c_str(),
                            nullptr, nullptr),
            PDF_ERR_WRITE);
  EXPECT_EQ(pdf.ConvertToText(Pdf(kRestricted).c_str(), "-1", (dir / "r.txt").c_str(), nullptr,
                              nullptr),
            PDF_ERR_RESTRICTED);
  EXPECT_EQ(pdf.ConvertToText(Pdf(kReport).c_str(), "-1", (dir / "no/such/dir.txt").c_str(),
                              nullptr, nullptr),
            PDF_ERR_WRITE);
  // A null cell pointer is refused, as is calling a reserved slot.
  EXPECT_EQ(pdf.CloseTextReader(nullptr), PDF_ERR_ARGUMENT);
  EXPECT_EQ(pdf.Reserved1(), PDF_ERR_ARGUMENT);
}

// One real page in a page tree that claims 2,000,000,000: the real page
// converts, and a range reaching past it fails at the first missing page
// instead of holding anything per claimed page.
TEST_F(BrackenTest, PageCountThatLiesFailsAtTheFirstMissingPage) {
  const std::string lies = std::string(CONVERTER_CORPUS_DIR) + "/hostile/pdf-page-count-lies.pdf";
  PdfInfo info{};
  ASSERT_EQ(pdf.GetInfo(lies.c_str(), &info), 0);
  EXPECT_GE(info.pageCount, 1);
  char reason[201] = {0};
  // The document passes the check despite the page count it claims.
  EXPECT_EQ(pdf.CheckDocument(lies.c_str(), reason), 0) << reason;
  for (auto& [name, call] : RangeCalls()) {
    SCOPED_TRACE(name);
    TempFolder out;
    ProgressRecorder progress;
    // Page 1 exists, so every slot converts it with one report.
    EXPECT_EQ(call(pdf, lies, "1", out, &progress), 0);
    ExpectPageReports(progress, 1);
    if (info.pageCount > 1) {
      TempFolder rest;
      ProgressRecorder all, second;
      // The full range fails with PDF_ERR_PAGE after at most one report: the work stops at the
      // first missing page instead of walking the claimed count.
      EXPECT_EQ(call(pdf, lies, "-1", rest, &all), PDF_ERR_PAGE);
      EXPECT_LE(all.reports.size(), 1u);
      EXPECT_EQ(call(pdf, lies, "2", rest, &second), PDF_ERR_PAGE);
      EXPECT_FALSE(fs::exists(rest / "out.txt"));
      EXPECT_FALSE(fs::exists(rest / "out.docx"));
    }
  }
  PdfPageImage* image = pdf.GetPageImage(lies.c_str(), 1);
  ASSERT_NE(image, nullptr);
  // GetPageImage allocates both the pixels and the struct with malloc, so both are released with
  // free.
  std::free(image->rgb);
  std::free(image);
  // A page number inside the claimed count but with no page behind it gives nullptr.
  EXPECT_EQ(pdf.GetPageImage(lies.c_str(), 1999999999), nullptr);
}

TEST_F(BrackenTest, ConvertToHtmlWritesPageTextHeadingsAndImageFiles) {
  // A name with a space and a non-ASCII letter, as users' files have.
  std::string source = dir / "Gärten und Bilder.pdf";
  fs::copy_file(Pdf(kImages), source);
  std::string folder = dir / "html";
  fs::create_directory(folder);
  ProgressRecorder progress;
  ASSERT_EQ(pdf.ConvertToHtml(source.c_str(), "-1", folder.c_str(), &progress, ProgressRecorder::Callback),
            0);
  ExpectPageReports(progress, 9);
  std::string html = ReadFile(folder + "/Gärten und Bilder.html");
  ASSERT_FALSE(html.empty());
  EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(html.find("<h1>A Gardener’s Notebook</h1>"), std::string::npos);
  EXPECT_NE(html.find("<h2>Chapter 1: Preparing the Soil</h2>"), std::string::npos);
  EXPECT_NE(html.find("Before the first frost, the shed waters a pale marigold."), std::string::npos);
  // Images are separate files, never embedded as data URLs.
  EXPECT_EQ(html.find("data:"), std::string::npos);
  std::regex src("<img src=\"([^\"]+)\"");
  int images = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), src); it != std::sregex_iterator(); ++it) {
    std::string url = (*it)[1];
    EXPECT_EQ(url.find(' '), std::string::npos);
    std::string decoded;
    // Percent-decodes the src so the file can be found on disk; the raw URL itself must contain no
    // space.
    for (size_t i = 0; i < url.size(); ++i) {
      if (url[i] == '%' && i + 2 < url.size()) {
        decoded += static_cast<char>(std::stoi(url.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        decoded += url[i];
      }
    }
    // Images sit in a folder named after the source file's stem plus "_files".
    EXPECT_EQ(decoded.rfind("Gärten und Bilder_files/", 0), 0u) << decoded;
    auto size = DecodedImageSize(folder + "/" + decoded);
    // A width over 100 pixels shows that each file decodes to a real image.
    EXPECT_GT(size.first, 100) << decoded;
    ++images;
  }
  EXPECT_GE(images, 3);

  // A document without images makes no image folder.
  ASSERT_EQ(pdf.ConvertToHtml(Pdf(kReport).c_str(), "1-2", folder.c_str(), nullptr, nullptr), 0);
  EXPECT_TRUE(fs::exists(folder + "/report-libreoffice.html"));
  EXPECT_FALSE(fs::exists(folder + "/report-libreoffice_files"));
}

TEST_F(BrackenTest, ConvertToWordWritesADocxThatLibreOfficeOpens) {
  std::string docx = dir / "images.docx";
  ProgressRecorder progress;
  ASSERT_EQ(pdf.ConvertToWord(Pdf(kImages).c_str(), "-1", docx.c_str(), dir.path().c_str(),
                              &progress, ProgressRecorder::Callback),
            0);
  ExpectPageReports(progress, 9);
  EXPECT_GT(fs::file_size(docx), 50000u);  // the images are inside
  std::string soffice = os::FindOfficeConverter();
  // Without an office converter the test ends here, having checked only the DOCX size.
  if (soffice.empty()) GTEST_SKIP() << "LibreOffice is not installed";
  std::string profile = "file://" + dir.path() + "/profile";
  os::ProcessOptions options;
  options.timeoutMs = 240000;
  options.workDir = dir.path();
  options.outputFile = dir / "soffice.log";
  // A fresh profile can make the first start restart itself and drop the
  // conversion: a second start converts.
  for (int attempt = 0; attempt < 2 && !fs::exists(dir / "images.txt"); ++attempt) {
    auto result = os::RunProcess({soffice, "-env:UserInstallation=" + profile, "--headless",
                                  "--convert-to", "txt:Text", "--outdir", dir.path(), docx},
                                 options);
    // Only a failure to start aborts; a run that wrote no text file is retried once by the loop
    // condition.
    ASSERT_TRUE(result.started);
  }
  ASSERT_TRUE(fs::exists(dir / "images.txt")) << ReadFile(dir / "soffice.log");
  std::string text = ReadFile(dir / "images.txt");
  EXPECT_NE(text.find("A Gardener’s Notebook"), std::string::npos);
  EXPECT_NE(text.find("Before the first frost, the shed waters a pale marigold."), std::string::npos);
  // The bullet must arrive in front of its item's text on the same line.
  EXPECT_NE(text.find("• When the leaf is neat, the furrow warms the bulb."), std::string::npos);
}

TEST_F(BrackenTest, GetPageImageFitsThePreview) {
  PdfPageImage* image = pdf.GetPageImage(Pdf(kReport).c_str(), 1);
  ASSERT_NE(image, nullptr);
  // The preview is stretched to exactly the preview size, whatever the page's proportions.
  EXPECT_EQ(image->width, PDF_PREVIEW_WIDTH);
  EXPECT_EQ(image->height, PDF_PREVIEW_HEIGHT);
  size_t bytes = static_cast<size_t>(image->width) * image->height * 3;
  size_t dark = 0;
  // Counts bytes under 128 across all RGB channels; more than 100 shows that something dark was
  // drawn on the white.
  for (size_t i = 0; i < bytes; ++i) dark += image->rgb[i] < 128;
  EXPECT_GT(dark, 100u);  // the title shows
  std::free(image->rgb);
  std::free(image);
  // Page 0, page 9 of an 8-page file and a negative page all give nullptr.
  for (int page : {0, 9, -1}) EXPECT_EQ(pdf.GetPageImage(Pdf(kReport).c_str(), page), nullptr);
  EXPECT_EQ(pdf.GetPageImage(Pdf(kEncrypted).c_str(), 1), nullptr);
  EXPECT_EQ(pdf.GetPageImage(Pdf("not-a-pdf.pdf").c_str(), 1), nullptr);
}

TEST_F(BrackenTest, MuPdfMessagesNeverReachStderr) {
  // Flushing first keeps earlier buffered stderr output out of the capture.
  fflush(stderr);
  // Descriptor 2 itself is redirected, so output written by C code such as MuPDF is caught, not
  // only C++ streams.
  int saved = dup(2);
  std::string log = dir / "stderr.txt";
  FILE* capture = std::fopen(log.c_str(), "w");
  ASSERT_NE(capture, nullptr);
  dup2(fileno(capture), 2);
  for (const char* file : {"corrupt-truncated.pdf", "not-a-pdf.pdf", "empty-0-bytes.pdf",
                           "encrypted-user-password-aes128.pdf"}) {
    PdfInfo info{};
    pdf.GetInfo(Pdf(file).c_str(), &info);
    pdf.ConvertToText(Pdf(file).c_str(), "-1", (dir / "t.txt").c_str(), nullptr, nullptr);
    pdf.RenderPages(Pdf(file).c_str(), "-1", PDF_IMAGE_TIF, dir.path().c_str(), nullptr, nullptr);
  }
  pdf.RenderPages(Pdf(kReport).c_str(), "1", PDF_IMAGE_TIF, (dir / "missing").c_str(), nullptr,
                  nullptr);
  // Flushing again before restoring descriptor 2 sends anything still buffered into the capture
  // file.
  fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::fclose(capture);
  // A single byte written to stderr by any of these failing calls fails the expectation.
  EXPECT_EQ(ReadFile(log), "");
}

TEST_F(BrackenTest, PreviewAndConversionRunAtTheSameTime) {
  std::atomic<bool> done{false};
  std::atomic<int> previews{0}, failures{0};
  // This thread loops previews and info reads while the main thread renders 24 pages; the previews
  // cycle through pages 1 to 9.
  std::thread gui([&] {
    while (!done) {
      PdfPageImage* image = pdf.GetPageImage(Pdf(kImages).c_str(), 1 + previews % 9);
      if (!image) {
        ++failures;
      } else {
        std::free(image->rgb);
        std::free(image);
      }
      PdfInfo info{};
      // Info on another document must stay correct while the render runs.
      if (pdf.GetInfo(Pdf(kReport).c_str(), &info) != 0 || info.pageCount != 8) ++failures;
      ++previews;
    }
  });
  int rc = pdf.RenderPages(Pdf(kLarge).c_str(), "1-24", PDF_IMAGE_JPG, dir.path().c_str(), nullptr,
                           nullptr);
  done = true;
  gui.join();
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(failures, 0);
  EXPECT_GT(previews, 0);
  // The last page of the range was written, so the render ran to the end.
  EXPECT_TRUE(fs::exists(dir / "24.jpg"));
}

}  // namespace
