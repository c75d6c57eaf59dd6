/*
 * Runs the TXT and MOBI conversion jobs end to end and checks their return codes, the progress
 * they report, the EPUB they write and the folders they leave behind. Txt and Mobi reset the
 * shared reports list and cancel point, then call the C entry points with Record as the callback
 * and 7 as the user value. Record logs each (step, total) pair and can answer PROGRESS_CANCEL at a
 * chosen report. Results are read back by unzipping single members, and every run ends with
 * ExpectClean. Tests that need the failure reason build a ConvertJob directly and read mobiFailure
 * after CleanUp.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "convert_job.h"
#include "epub_service.h"
#include "epubcheck.h"
#include "mobi_writer.h"
#include "nettle.h"
#include "our_folders.h"
#include "test_folder.h"

namespace {

// Every corpus file is named relative to this folder, which comes from the CONVERTER_CORPUS_DIR
// build macro.
const std::string kCorpus = CONVERTER_CORPUS_DIR;

// Kept at file scope because the callback receives only an int user value and no pointer, so
// Record has no other way to reach the test's state.
std::vector<std::pair<int, int>> reports;
int cancelAt = 0;  // answer PROGRESS_CANCEL to this report (1-based), 0 never

// The count is compared after the push, so with cancelAt 2 the first call returns 0 and the second
// returns PROGRESS_CANCEL. The count is at least 1 once the push is done, so a cancelAt of 0 never
// matches.
int Record(int user, int step, int total) {
  EXPECT_EQ(user, 7);
  reports.emplace_back(step, total);
  return static_cast<int>(reports.size()) == cancelAt ? PROGRESS_CANCEL : 0;
}

// Binary mode writes "\r\n" pairs and zero bytes unchanged. The temporary stream is closed at the
// end of the statement, so the file is complete before the job reads it.
void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// unzip -p streams the member to standard output, which options.outputFile sends into a file in a
// private folder; that file is then read back whole.
std::string Unzip(const std::string& epub, const std::string& member) {
  os::ProcessOptions options;
  // out lives until the function returns, so the member file still exists when it is read below.
  TempFolder out;
  options.outputFile = out / "member";
  os::RunProcess({"unzip", "-p", epub, member}, options);
  std::ifstream in(out / "member", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Holds its own copy of the reports, so a run's sequence survives the clear that the next Txt or
// Mobi call performs.
struct JobRun {
  int result;
  std::vector<std::pair<int, int>> reports;
};

// Passes 7 as the user value, which Record checks on every call. Passing cancel 0 means the job is
// never cancelled.
JobRun Txt(const std::string& txt, const TempFolder& work, const std::string& epub, int cancel = 0) {
  reports.clear();
  cancelAt = cancel;
  int r = ConvertTxtToEpub(txt.c_str(), epub.c_str(), work.path().c_str(), 0, 0, 7, Record);
  return {r, reports};
}

JobRun Mobi(const std::string& mobi, const TempFolder& work, const std::string& epub, int cancel = 0) {
  reports.clear();
  cancelAt = cancel;
  int r = ConvertMobiToEpub(mobi.c_str(), epub.c_str(), work.path().c_str(), 7, Record);
  return {r, reports};
}

// The job's own folders (epub_temp and process_tmp are in them) are gone.
void ExpectClean(const TempFolder& work) { EXPECT_EQ(OurFolders(work.path()), 0u); }

using Reports = std::vector<std::pair<int, int>>;

}  // namespace

// An empty file still produces one report, (1, 1). The 120-line file produces three, and its last
// line lands in page-2.html.
TEST(TxtJob, ProgressAndPages) {
  TempFolder work;
  Write(work / "empty.txt", "");
  std::string lines;
  for (int i = 0; i < 120; ++i) lines += "line " + std::to_string(i) + "\n";
  Write(work / "120.txt", lines);
  JobRun empty = Txt(work / "empty.txt", work, work / "empty.epub");
  EXPECT_EQ(empty.result, 0);
  EXPECT_EQ(empty.reports, (Reports{{1, 1}}));
  JobRun two = Txt(work / "120.txt", work, work / "120.epub");
  EXPECT_EQ(two.result, 0);
  EXPECT_EQ(two.reports, (Reports{{1, 3}, {2, 3}, {3, 3}}));
  EXPECT_NE(Unzip(work / "120.epub", "OEBPS/page-2.html").find("line 119"), std::string::npos);
  ExpectClean(work);
  ExpectValidEpub(work / "empty.epub");
  ExpectValidEpub(work / "120.epub");
}

// For each case, the first page must contain expect. For every case but the first, it must also
// lack absent. Case 2 drops a UTF-8 BOM. Case 3 turns windows-1252 bytes into UTF-8 and drops the
// carriage return. Case 4 is UTF-16LE with a BOM, and its length of 14 is given because the bytes
// hold zeros. Case 5 places a two-byte character at offsets 253 and 254 and must not produce a
// replacement character.
TEST(TxtJob, LinesAndEncodings) {
  TempFolder work;
  struct Case {
    std::string bytes, expect, absent;
  } cases[] = {
      {std::string(600, 'x') + "\n", std::string(600, 'x'), "<p class=\"text\">x"},  // three chunks, one paragraph
      {"\xEF\xBB\xBF" "Caf\xC3\xA9 au lait\r\n", "Caf\xC3\xA9 au lait", "\xEF\xBB\xBF"},
      {"Caf\xE9 cr\xE8me\r\n", "Caf\xC3\xA9 cr\xC3\xA8me", "\r"},
      {std::string("\xFF\xFE" "C\0a\0f\0\xE9\0\r\0\n\0", 14), "Caf\xC3\xA9", "\r"},
      {std::string(253, 'a') + "\xC3\xA9" + "b\n", std::string(253, 'a') + "\xC3\xA9" "b", "\xEF\xBF\xBD"},
  };
  // n numbers the cases from 1. It names each case's files and tags any failure message.
  int n = 0;
  for (const auto& c : cases) {
    std::string txt = work / ("case" + std::to_string(++n) + ".txt"), epub = work / ("case" + std::to_string(n) + ".epub");
    Write(txt, c.bytes);
    ASSERT_EQ(Txt(txt, work, epub).result, 0) << n;
    std::string page = Unzip(epub, "OEBPS/page-1.html");
    EXPECT_NE(page.find(c.expect), std::string::npos) << n << page;
    if (n != 1) {
      EXPECT_EQ(page.find(c.absent), std::string::npos) << n << page;
    }
  }
  ExpectValidEpub(work / "case4.epub");
}

// The file is read in blocks: a legacy byte far past the first block still
// makes the whole file windows-1252, and a character across a block's end
// stays whole.
TEST(TxtJob, LargeFilesDecodeAsOneText) {
  // Each of the 5000 lines holds 60 bytes, so the windows-1252 byte comes after 300000 bytes of
  // ASCII. The whole text must still decode as windows-1252, and that byte's line must reach
  // page-84.html as UTF-8.
  TempFolder work;
  std::string late;
  for (int i = 0; i < 5000; ++i) late += std::string(59, 'x') + "\n";
  Write(work / "late.txt", late + "Caf\xE9\n");
  ASSERT_EQ(Txt(work / "late.txt", work, work / "late.epub").result, 0);
  EXPECT_NE(Unzip(work / "late.epub", "OEBPS/page-84.html").find("Caf\xC3\xA9"), std::string::npos);
  // With 262143 'a's, the two-byte character sits at offsets 262143 and 262144, straddling the 256
  // KiB mark.
  Write(work / "across.txt", std::string(256 * 1024 - 1, 'a') + "\xC3\xA9" + "b\n");
  ASSERT_EQ(Txt(work / "across.txt", work, work / "across.epub").result, 0);
  std::string book;
  // Pages 1 to 18 are joined so the test can find the character without knowing which page holds
  // it.
  for (int page = 1; page <= 18; ++page)
    book += Unzip(work / "across.epub", "OEBPS/page-" + std::to_string(page) + ".html");
  EXPECT_NE(book.find("a\xC3\xA9"), std::string::npos);
  EXPECT_EQ(book.find("\xEF\xBF\xBD"), std::string::npos);
  ExpectValidEpub(work / "late.epub");
}

// A zero byte inside the text yields EPUB_ERR_EMPTY_LINE. A missing input yields EPUB_ERR_OPEN,
// and an output inside a missing folder yields EPUB_ERR_OUTPUT_DIR. A missing work folder or an
// empty input path yields EPUB_ERR_ARGUMENT, even with a null callback.
TEST(TxtJob, ErrorCodes) {
  TempFolder work;
  Write(work / "zero.txt", std::string("ok\n\0bad\n", 8));
  EXPECT_EQ(Txt(work / "zero.txt", work, work / "z.epub").result, EPUB_ERR_EMPTY_LINE);
  EXPECT_EQ(Txt(work / "missing.txt", work, work / "m.epub").result, EPUB_ERR_OPEN);
  EXPECT_EQ(Txt(work / "zero.txt", work, work / "no/such/dir/x.epub").result, EPUB_ERR_OUTPUT_DIR);
  EXPECT_EQ(ConvertTxtToEpub((work / "zero.txt").c_str(), (work / "x.epub").c_str(), (work / "nowhere").c_str(), 0, 0, 0, nullptr),
            EPUB_ERR_ARGUMENT);
  EXPECT_EQ(ConvertTxtToEpub("", (work / "x.epub").c_str(), work.path().c_str(), 0, 0, 0, nullptr), EPUB_ERR_ARGUMENT);
  // Failed runs must remove the job's folders too.
  ExpectClean(work);
}

// Both corpus books must report the same sequence: step 1, then steps 6 to 10, out of 10. Both
// must also carry the UTF-8 title and the author into content.opf.
TEST(MobiJob, ProgressOfBooksWithAndWithoutCover) {
  for (const char* file : {"book-nocover-mobi6.mobi", "book-mobi6-palmdoc.mobi"}) {
    TempFolder work;
    JobRun run = Mobi(kCorpus + "/mobi/" + file, work, work / "book.epub");
    EXPECT_EQ(run.result, 0) << file;
    EXPECT_EQ(run.reports, (Reports{{1, 10}, {6, 10}, {7, 10}, {8, 10}, {9, 10}, {10, 10}})) << file;
    ExpectClean(work);
    std::string opf = Unzip(work / "book.epub", "OEBPS/content.opf");
    EXPECT_NE(opf.find("A Gardener\xE2\x80\x99s Notebook"), std::string::npos) << opf;
    EXPECT_NE(opf.find("Tobias Fenwick"), std::string::npos);
    ExpectValidEpub(work / "book.epub");
  }
}

// Each of the three compression values must give the same EPUB from the same windows-1252 text,
// cover and images.
TEST(MobiJob, SyntheticBooksOfEveryCompression) {
  for (uint16_t compression : {1, 2, 17480}) {
    TempFolder work;
    mobitest::Book b;
    b.compression = compression;
    b.encoding = 1252;
    b.title = "Jard\xEDn & Rose";
    b.author = "Fenwick, Tobias";
    b.coverOffset = 0;
    b.images = {mobitest::ReadFile(kCorpus + "/html/pandoc-standalone/images/fig-2.jpg"),
                mobitest::ReadFile(kCorpus + "/html/pandoc-standalone/images/fig-1.png")};
    // Both filepos values point at byte 180. The resize below pads the text with spaces up to that
    // length, so "<h2>Next" starts exactly there.
    b.text = "<html><head><guide><reference type=\"toc\" filepos=0000000180 /></guide></head><body>"
             "<p>Caf\xE9 <a filepos=0000000180 >next</a></p><mbp:pagebreak/><p><img recindex=\"00002\"/></p>";
    b.text.resize(180, ' ');
    // The 9000-character run must reach page-1.html unbroken, whichever compression stored it.
    b.text += "<h2>Next</h2><p align=\"center\"><font size=\"+1\">" + std::string(9000, 'z') + "</font></p></body></html>";
    mobitest::WriteFile(work / "book.mobi", mobitest::BuildBook(b));
    JobRun run = Mobi(work / "book.mobi", work, work / "book.epub");
    ASSERT_EQ(run.result, 0) << compression;
    std::string opf = Unzip(work / "book.epub", "OEBPS/content.opf");
    EXPECT_NE(opf.find("Jard\xC3\xADn &amp; Rose"), std::string::npos) << opf;
    // The author, given as "Fenwick, Tobias", must appear in content.opf as " Tobias Fenwick".
    EXPECT_NE(opf.find(" Tobias Fenwick"), std::string::npos);
    std::string page = Unzip(work / "book.epub", "OEBPS/page-1.html");
    EXPECT_NE(page.find(std::string(9000, 'z')), std::string::npos) << compression;
    // The filepos link must become an in-page anchor named after its byte offset.
    EXPECT_NE(page.find("href=\"#filepos180\""), std::string::npos) << page;
    ExpectValidEpub(work / "book.epub");
  }
}

// Cancelling at any of the first five reports still returns 0. It stops the reports at exactly
// that count, writes no EPUB and leaves no job folders. The TXT job's cancel behaves the same way.
TEST(MobiJob, CancelAndErrorCodes) {
  TempFolder work;
  std::string book = kCorpus + "/mobi/book-mobi6-palmdoc.mobi";
  for (int cancel : {1, 2, 3, 4, 5}) {
    JobRun run = Mobi(book, work, work / "c.epub", cancel);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(static_cast<int>(run.reports.size()), cancel);
    ExpectClean(work);
    EXPECT_FALSE(MVIsFileExists((work / "c.epub").c_str()));
  }
  Write(work / "t.txt", std::string(100, 'x') + "\n");
  EXPECT_EQ(Txt(work / "t.txt", work, work / "t.epub", 1).result, 0);
  ExpectClean(work);
  struct Case {
    std::string mobi, epub;
    int result;
  } cases[] = {
      {work / "missing.mobi", work / "x.epub", EPUB_ERR_ARGUMENT},
      {book, "", EPUB_ERR_ARGUMENT},
      {book, work / "no/dir/x.epub", EPUB_ERR_OUTPUT_DIR},
      {kCorpus + "/mobi/palmdoc-textread.prc", work / "x.epub", EPUB_ERR_NOT_MOBI},
      {kCorpus + "/mobi/bad-header-type-creator.mobi", work / "x.epub", EPUB_ERR_NOT_MOBI},
      {kCorpus + "/mobi/encryption-field-set.mobi", work / "x.epub", -1},
  };
  // Each failing case must also clean up: a missing input or empty output gives EPUB_ERR_ARGUMENT,
  // and files that are not MOBI give EPUB_ERR_NOT_MOBI.
  for (const auto& c : cases) {
    EXPECT_EQ(Mobi(c.mobi, work, c.epub).result, c.result) << c.mobi;
    ExpectClean(work);
  }
}

namespace {

// what labels the trace, result is the expected return of RunMobiJob, and reason is the expected
// mobiFailure afterwards.
struct HostileMobi {
  std::string what, path;
  int result;
  MobiFailure reason;
};

// The generated books are written into dir, so dir must outlive every run that reads them.
std::vector<HostileMobi> HostileMobis(const TempFolder& dir) {
  std::vector<HostileMobi> cases = {
      {"bad code", kCorpus + "/hostile/mobi-huff-bad-code.mobi", -1, MobiFailure::kTextUndecodable},
      {"self loop", kCorpus + "/hostile/mobi-huff-self-loop.mobi", -1, MobiFailure::kTextUndecodable},
      {"no text records", kCorpus + "/hostile/mobi-no-text-records.mobi", -1, MobiFailure::kNoText},
      {"cut at half", kCorpus + "/mobi/corrupt-truncated.mobi", -1, MobiFailure::kImageMissing},
  };
  mobitest::Book two;
  // 6000 characters of text need more than one text record, so a second record exists to be cut.
  two.text = "<html><body><p>" + std::string(6000, 'x') + "</p></body></html>";
  mobitest::Bytes whole = mobitest::BuildBook(two);
  // Cut inside the second text record.
  mobitest::Bytes cut(whole.begin(), whole.end() - 40 - 2 * 4096 / 3);
  mobitest::WriteFile(dir / "cut.mobi", cut);
  cases.push_back({"text record cut short", dir / "cut.mobi", -1, MobiFailure::kTextMissing});
  // A PalmDOC record ending in a literal run with its bytes missing.
  two.extraFlags = 0;
  auto records = mobitest::BuildRecords(two);
  // In PalmDOC a byte from 1 to 8 announces that many literal bytes. Here none of them follow.
  records[1].push_back(0x08);
  mobitest::WriteFile(dir / "broken.mobi", mobitest::BuildPalmDb(records));
  cases.push_back({"PalmDOC record breaks off", dir / "broken.mobi", -1, MobiFailure::kTextUndecodable});
  // A PalmDOC back-reference before the start of the second record.
  records = mobitest::BuildRecords(two);
  // A two-byte back-reference placed first in the record has nothing decoded before it in that
  // record to copy from.
  records[2].insert(records[2].begin(), {0x80, 0x0A});
  mobitest::WriteFile(dir / "reference.mobi", mobitest::BuildPalmDb(records));
  cases.push_back({"PalmDOC reference before the record", dir / "reference.mobi", -1, MobiFailure::kTextUndecodable});
  // Text that is only markup, as a book whose text lives in a part this reader does not read.
  mobitest::Book bare;
  // Markup with an empty body yields EPUB_ERR_NO_PAGE but no mobiFailure reason. Adding a cover
  // below turns the same text into a success whose page holds an empty paragraph.
  bare.text = "<html><head><title>t</title></head><body></body></html>";
  mobitest::WriteFile(dir / "bare.mobi", mobitest::BuildBook(bare));
  cases.push_back({"no text in the body", dir / "bare.mobi", EPUB_ERR_NO_PAGE, MobiFailure::kNone});
  bare.coverOffset = 0;
  bare.images = {mobitest::ReadFile(kCorpus + "/html/pandoc-standalone/images/fig-2.jpg")};
  mobitest::WriteFile(dir / "cover.mobi", mobitest::BuildBook(bare));
  cases.push_back({"a cover and no text", dir / "cover.mobi", 0, MobiFailure::kNone});
  return cases;
}

}  // namespace

// ConvertJob is used directly so mobiFailure can be read after CleanUp. The EPUB must exist
// exactly when the expected result is 0.
TEST(MobiJob, RecordsLostOrEmptyBooksFail) {
  TempFolder dir;
  for (const HostileMobi& c : HostileMobis(dir)) {
    SCOPED_TRACE(c.what);
    TempFolder work;
    std::string epub = work / "book.epub";
    ConvertJob job;
    ASSERT_EQ(job.InitJob(work.path().c_str()), 0);
    EXPECT_EQ(job.RunMobiJob(c.path.c_str(), epub.c_str(), 0, nullptr), c.result);
    job.CleanUp();
    EXPECT_EQ(job.mobiFailure, c.reason) << MobiFailureText(job.mobiFailure);
    ExpectClean(work);
    EXPECT_EQ(MVIsFileExists(epub.c_str()), c.result == 0);
    if (c.result == 0) {
      EXPECT_NE(Unzip(epub, "OEBPS/page-1.html").find("<p/>"), std::string::npos);
      ExpectValidEpub(epub);
    }
  }
}

// The corpus text comes from a file named for 300 unclosed font elements. Every paragraph and the
// closing marker must still reach the page.
TEST(MobiJob, UnclosedNestingInTheTextReachesTheBook) {
  TempFolder work;
  mobitest::Book b;
  std::ifstream in(kCorpus + "/hostile/html-unclosed-font-300.html", std::ios::binary);
  b.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  mobitest::WriteFile(work / "font.mobi", mobitest::BuildBook(b));
  ASSERT_EQ(Mobi(work / "font.mobi", work, work / "font.epub").result, 0);
  std::string page = Unzip(work / "font.epub", "OEBPS/page-1.html");
  for (int i = 0; i < 300; ++i) ASSERT_NE(page.find("para " + std::to_string(i) + " "), std::string::npos) << i;
  EXPECT_NE(page.find("THE-END-MARKER"), std::string::npos);
  ExpectValidEpub(work / "font.epub");
}

namespace {

// A KF8-only book of two parts: each a skeleton, then its fragments, then
// the stylesheet flow; a cover and one picture named by its KF8 number.
mobitest::Book Kf8Book() {
  // Two skeleton parts carry aid attributes, a kindle:pos link and a kindle:embed picture. The
  // second flow is the stylesheet, and two copies of one JPEG serve as the cover and the picture.
  mobitest::Book b;
  b.version = 8;
  b.mobiHeaderLength = 264;
  std::string parts = mobitest::Kf8Skeleton("Part one", 0) +
                      "<div id=\"p1\" aid=\"1\"><h1 aid=\"2\">Chapter one</h1><p aid=\"3\">First "
                      "<a href=\"kindle:pos:fid:0001:off:0000000000\">part</a> text.</p>"
                      "<img src=\"kindle:embed:0002?mime=image/jpeg\" alt=\"\"/></div>" +
                      mobitest::Kf8Skeleton("Part two", 4) + "<div aid=\"5\"><p aid=\"6\">" +
                      std::string(500, 'w') + " Second part ends.</p></div>";
  b.flows = {parts, "p.kf8-style { font-size: 3em }"};
  mobitest::Bytes jpeg = mobitest::ReadFile(kCorpus + "/html/pandoc-standalone/images/fig-2.jpg");
  b.images = {jpeg, jpeg};
  b.coverOffset = 0;
  return b;
}

}  // namespace

// With and without the flow table, the parts must keep record order: "Chapter one", then "First ",
// then the second part.
TEST(MobiJob, Kf8PartsReachTheBookInRecordOrder) {
  TempFolder work;
  struct Case {
    const char* what;
    bool fdst;
  } cases[] = {{"with its flow table", true}, {"without a flow table", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mobitest::Book b = Kf8Book();
    b.fdst = c.fdst;
    if (!c.fdst) b.flows.pop_back();  // no table: the text is the HTML alone
    mobitest::WriteFile(work / "kf8.mobi", mobitest::BuildBook(b));
    ASSERT_EQ(Mobi(work / "kf8.mobi", work, work / "kf8.epub").result, 0);
    ExpectClean(work);
    std::string page = Unzip(work / "kf8.epub", "OEBPS/page-1.html");
    // Each position is asserted to exist before the order checks run, because npos would compare
    // greater than any real offset.
    size_t one = page.find("Chapter one"), first = page.find("First "), second = page.find("Second part ends.");
    ASSERT_NE(one, std::string::npos) << page;
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(one, first);
    EXPECT_LT(first, second);
    // The picture is the book's copy of the second image record; the
    // skeletons' heads, the stylesheet flow and the KF8 references stay out.
    EXPECT_NE(page.find("<img src=\"page-1_"), std::string::npos) << page;
    // Markup that belongs to the KF8 structure must not leak into the page: no kindle: references,
    // aid attributes, stylesheet text, skeleton title or empty paragraph.
    for (const char* gone : {"kindle:", "aid=", "kf8-style", "Part two", "<p/>"})
      EXPECT_EQ(page.find(gone), std::string::npos) << gone;
    ExpectValidEpub(work / "kf8.epub");
  }
}

// Each spoil function is called twice. The first call gets the Book and an empty record list, and
// the second gets the built records. Each lambda changes only one of the two, so the other call
// does nothing. Every case must end in EPUB_ERR_KF8_TEXT with its own reason and no output file.
TEST(MobiJob, Kf8BooksWhoseTextCannotBeReadFail) {
  TempFolder work;
  struct Case {
    const char* what;
    std::function<void(mobitest::Book&, std::vector<mobitest::Bytes>&)> spoil;
    MobiFailure reason;
  } cases[] = {
      {"skeletons without fragments",
       [](mobitest::Book& b, std::vector<mobitest::Bytes>&) {
         b.flows[0] = mobitest::Kf8Skeleton("Part one", 0) + mobitest::Kf8Skeleton("Part two", 1);
       },
       MobiFailure::kKf8NoText},
      {"a flow table past the text",
       [](mobitest::Book&, std::vector<mobitest::Bytes>& records) {
         for (auto& r : records)
           if (r.size() >= 4 && std::string(r.begin(), r.begin() + 4) == "FDST") mobitest::Put32(r, 16, 1 << 20);
       },
       MobiFailure::kKf8Flows},
      {"a flow table that is not one",
       [](mobitest::Book&, std::vector<mobitest::Bytes>& records) {
         for (auto& r : records)
           if (r.size() >= 4 && std::string(r.begin(), r.begin() + 4) == "FDST") r[0] = 'X';
       },
       MobiFailure::kKf8Flows},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mobitest::Book b = Kf8Book();
    std::vector<mobitest::Bytes> none;
    c.spoil(b, none);
    std::vector<mobitest::Bytes> records = mobitest::BuildRecords(b);
    c.spoil(b, records);
    mobitest::WriteFile(work / "kf8.mobi", mobitest::BuildPalmDb(records));
    std::string epub = work / "kf8.epub";
    ConvertJob job;
    ASSERT_EQ(job.InitJob(work.path().c_str()), 0);
    EXPECT_EQ(job.RunMobiJob((work / "kf8.mobi").c_str(), epub.c_str(), 0, nullptr), EPUB_ERR_KF8_TEXT);
    job.CleanUp();
    EXPECT_EQ(job.mobiFailure, c.reason) << MobiFailureText(job.mobiFailure);
    ExpectClean(work);
    EXPECT_FALSE(MVIsFileExists(epub.c_str()));
  }
}
