// The exported table, through the shared library.
#include "epub_service.h"

#include "epubcheck.h"
#include "nettle.h"
#include "our_folders.h"
#include "test_folder.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>

namespace {

// SetUp creates the service table and TearDown frees it. Each test gets a fresh table and its own
// temp folder as the work folder.
class EpubServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { service_ = CreateEpubService(); ASSERT_NE(service_, nullptr); }
  void TearDown() override { FreeEpubService(service_); }
  // The book's folders of ours in the work folder (its epub_temp is in one).
  size_t BookFolders() const { return OurFolders(folder_.path()); }
  TempFolder folder_;
  EpubService* service_ = nullptr;
};

TEST_F(EpubServiceTest, SlotsBeforeBeginHaveNoBook) {
  // The table's handle slot is the one every call takes. It holds the open builder, or null before
  // BeginEpub.
  EpubBuilder** h = service_->handle;
  EXPECT_EQ(*h, nullptr);
  EXPECT_EQ(service_->NewPage(h), EPUB_ERR_NO_BOOK);
  EXPECT_EQ(service_->EndPage(h), EPUB_ERR_NO_BOOK);
  EXPECT_EQ(service_->AddTextLine(h, "x"), EPUB_ERR_NO_BOOK);
  EXPECT_EQ(service_->AddInlineImage(h, "x.png"), EPUB_ERR_NO_BOOK);
  EXPECT_EQ(service_->AddImagePage(h, "x.png"), EPUB_ERR_NO_BOOK);
  EXPECT_EQ(service_->FinishEpub(h, "x.epub"), EPUB_ERR_NO_BOOK);
  // AddHtmlFile reports failure with a null return rather than an error code.
  EXPECT_EQ(service_->AddHtmlFile(h, folder_.path().c_str()), nullptr);
  // Releasing an empty slot, and then a null slot, must both return without effect.
  service_->ReleaseEpub(h);
  service_->ReleaseEpub(nullptr);
  EXPECT_EQ(service_->NewPage(nullptr), EPUB_ERR_NO_BOOK);
}

TEST_F(EpubServiceTest, FailedImportFailsTheBook) {
  EpubBuilder** h = service_->handle;
  std::string page = folder_ / "page.html";
  std::ofstream(page) << "<html><body><p>text</p></body></html>";
  ASSERT_EQ(service_->BeginEpub(h, folder_.path().c_str(), nullptr, nullptr), 0);
  // A page with no image also gives null, so a null return here is not in itself a failure.
  EXPECT_EQ(service_->AddHtmlFile(h, page.c_str()), nullptr);  // no image: null
  EXPECT_EQ(service_->AddHtmlFile(h, (folder_ / "missing.html").c_str()), nullptr);
  // The missing file's failure is kept and returned by FinishEpub as EPUB_ERR_NOT_FOUND, and no
  // book file is written.
  EXPECT_EQ(service_->FinishEpub(h, (folder_ / "book.epub").c_str()), EPUB_ERR_NOT_FOUND);
  EXPECT_FALSE(MVIsFileExists((folder_ / "book.epub").c_str()));
  service_->ReleaseEpub(h);
}

// A file imported to stand on its own is refused with its code when it
// cannot be read or holds nothing to read, and the book is made of the others.
TEST_F(EpubServiceTest, RefusedStandAloneImportLeavesTheBookWhole) {
  EpubBuilder** h = service_->handle;
  std::string page = folder_ / "page.html", frames = folder_ / "frames.html";
  std::ofstream(page) << "<html><body><p>text</p></body></html>";
  std::ofstream(frames) << "<html><head><link rel=\"stylesheet\" href=\"page.html\"/></head>"
                           "<frameset cols=\"50%,50%\"><frame src=\"a.html\"></frameset></html>";
  // ImportHtmlFile returns a code, unlike AddHtmlFile. Before BeginEpub the only code is
  // EPUB_ERR_NO_BOOK.
  EXPECT_EQ(service_->ImportHtmlFile(h, page.c_str()), EPUB_ERR_NO_BOOK);
  ASSERT_EQ(service_->BeginEpub(h, folder_.path().c_str(), nullptr, nullptr), 0);
  // A frameset page has no body text, so it is refused with EPUB_ERR_NO_PAGE.
  EXPECT_EQ(service_->ImportHtmlFile(h, frames.c_str()), EPUB_ERR_NO_PAGE);
  EXPECT_EQ(service_->ImportHtmlFile(h, (folder_ / "missing.html").c_str()), EPUB_ERR_NOT_FOUND);
  EXPECT_EQ(service_->ImportHtmlFile(h, page.c_str()), 0);
  // Refused after a good import too, yet FinishEpub below still succeeds: a refused import does
  // not fail the book.
  EXPECT_EQ(service_->ImportHtmlFile(h, frames.c_str()), EPUB_ERR_NO_PAGE);
  std::string epub = folder_ / "book.epub";
  ASSERT_EQ(service_->FinishEpub(h, epub.c_str()), 0);
  ExpectValidEpub(epub);
  service_->ReleaseEpub(h);
  // Alone, the file with nothing to read makes no book.
  ASSERT_EQ(service_->BeginEpub(h, folder_.path().c_str(), nullptr, nullptr), 0);
  EXPECT_EQ(service_->ImportHtmlFile(h, frames.c_str()), EPUB_ERR_NO_PAGE);
  // With only the refused file, the book has no page, so Finish gives the same code and writes
  // nothing.
  EXPECT_EQ(service_->FinishEpub(h, (folder_ / "alone.epub").c_str()), EPUB_ERR_NO_PAGE);
  EXPECT_FALSE(MVIsFileExists((folder_ / "alone.epub").c_str()));
  service_->ReleaseEpub(h);
}

TEST_F(EpubServiceTest, BookThroughTheTablePassesEpubcheck) {
  EpubBuilder** h = service_->handle;
  ASSERT_EQ(service_->BeginEpub(h, folder_.path().c_str(), nullptr, nullptr), 0);
  EpubBuilder* first = *h;
  // A second BeginEpub on an open slot also returns 0 and leaves a builder in the slot.
  ASSERT_EQ(service_->BeginEpub(h, folder_.path().c_str(), "Table & Book", ""), 0);  // one builder stays
  EXPECT_NE(*h, nullptr);
  (void)first;
  ASSERT_EQ(service_->NewPage(h), 0);
  ASSERT_EQ(service_->AddTextLine(h, "A line & another\n"), 0);
  ASSERT_EQ(service_->AddInlineImage(h, (std::string(CONVERTER_CORPUS_DIR) + "/html/site/images/photo.jpg").c_str()), 0);
  ASSERT_EQ(service_->EndPage(h), 0);
  ASSERT_EQ(service_->AddImagePage(h, (std::string(CONVERTER_CORPUS_DIR) + "/html/site/images/banner.png").c_str()), 0);
  std::string epub = folder_ / "book.epub";
  ASSERT_EQ(service_->FinishEpub(h, epub.c_str()), 0);
  // The book's work folder stays after FinishEpub and goes only with ReleaseEpub, as the count of
  // 0 below shows.
  EXPECT_EQ(BookFolders(), 1u);  // Finish leaves the folder
  ExpectValidEpub(epub);
  service_->ReleaseEpub(h);
  // ReleaseEpub clears the slot as well as freeing the builder.
  EXPECT_EQ(*h, nullptr);
  EXPECT_EQ(BookFolders(), 0u);
}

TEST_F(EpubServiceTest, FreeingTheTableRemovesTheOpenBook) {
  ASSERT_EQ(service_->BeginEpub(service_->handle, folder_.path().c_str(), "", ""), 0);
  EXPECT_EQ(BookFolders(), 1u);
  // Freeing the table while a book is open also removes that book's folder.
  FreeEpubService(service_);
  // Cleared so TearDown passes null, which FreeEpubService must accept, as the next line also
  // checks.
  service_ = nullptr;
  EXPECT_EQ(BookFolders(), 0u);
  FreeEpubService(nullptr);
}

TEST_F(EpubServiceTest, BeginNeedsAWorkFolder) {
  EXPECT_EQ(service_->BeginEpub(service_->handle, (folder_ / "missing").c_str(), "", ""), EPUB_ERR_NOT_FOUND);
  // Even when BeginEpub fails, the builder stays in the slot, so the caller must still call
  // ReleaseEpub.
  EXPECT_NE(*service_->handle, nullptr);  // a failed slot leaves the builder for ReleaseEpub
}

// The whole-file slots, called as the program calls them: through the table,
// with UTF-8 paths and a progress callback that carries the caller's value.
struct WholeFileCase {
  // A path relative to the corpus folder.
  const char* input;  // corpus file, or a name that does not exist
  // Chooses the MOBI slot when true, or the TXT slot when false.
  bool mobi;
  // The code the slot must return. 0 means a valid book must be written.
  int expected;
};

// The case's name in the test's name: the input file.
void PrintTo(const WholeFileCase& c, std::ostream* os) { *os << c.input; }

// slotReports counts calls to SlotProgress in the current run. slotCancelAt is the call that
// returns PROGRESS_CANCEL.
int slotReports = 0;
int slotCancelAt = 0;
int SlotProgress(int user, int step, int total) {
  EXPECT_EQ(user, 42);
  EXPECT_LE(step, total);
  // With slotCancelAt at 0, the count is already 1 on the first call, so it never matches and the
  // job is never cancelled. With slotCancelAt at 1, the first call cancels.
  return ++slotReports == slotCancelAt ? PROGRESS_CANCEL : 0;
}

class WholeFileSlotTest : public EpubServiceTest, public ::testing::WithParamInterface<WholeFileCase> {
 protected:
  // Resets the report count before each run, so the checks after it see only that run's calls.
  int Run(const WholeFileCase& c, const std::string& work, const std::string& epub) {
    slotReports = 0;
    std::string input = std::string(CONVERTER_CORPUS_DIR) + "/" + c.input;
    // Both slots get 42 as the caller's value, which SlotProgress checks comes back unchanged.
    return c.mobi ? service_->ConvertMobiToEpub(input.c_str(), epub.c_str(), work.c_str(), 42, SlotProgress)
                  : service_->ConvertTxtToEpub(input.c_str(), epub.c_str(), work.c_str(), 0, 0, 42, SlotProgress);
  }
};

TEST_P(WholeFileSlotTest, ConvertsOrGivesItsCode) {
  const WholeFileCase& c = GetParam();
  // A work folder whose name has a space and non-ASCII bytes, so the slot must handle UTF-8 paths.
  std::string work = folder_ / "Arbeit \xC3\xBC";
  MVMkdir(work.c_str());
  ASSERT_TRUE(MVIsFileOrDirExists(work.c_str()));
  std::string epub = folder_ / "B\xC3\xBC" "cher & more.epub";
  slotCancelAt = 0;
  EXPECT_EQ(Run(c, work, epub), c.expected);
  // Checked for every case, failing ones included: no job folder is left in the work folder.
  EXPECT_EQ(OurFolders(work), 0u);
  if (c.expected != 0) return;
  EXPECT_GT(slotReports, 0);
  ExpectValidEpub(epub);

  // Cancelled at its first report: 0, and the job leaves nothing behind.
  std::string cancelled = folder_ / "cancelled.epub";
  slotCancelAt = 1;
  // Cancelling returns 0, and the count of 1 shows no report is made after the cancel.
  EXPECT_EQ(Run(c, work, cancelled), 0);
  EXPECT_EQ(slotReports, 1);
  EXPECT_EQ(OurFolders(work), 0u);
}

// Every MOBI book of the corpus is here, and every one that converts gives a valid book.
const WholeFileCase kWholeFileCases[] = {
    {"txt/windows-1252.txt", false, 0},
    {"txt/utf16le-bom.txt", false, 0},
    {"txt/missing.txt", false, EPUB_ERR_OPEN},
    {"mobi/book-mobi6-palmdoc.mobi", true, 0},
    {"mobi/book-mobi6-palmdoc.prc", true, 0},
    {"mobi/book-mobi6-uncompressed.mobi", true, 0},
    {"mobi/book-mobi6-original-images.mobi", true, 0},
    {"mobi/book-nocover-mobi6.mobi", true, 0},
    {"mobi/author-surname-comma.mobi", true, 0},
    {"mobi/calibre-quick-start-guide-deu.mobi", true, 0},
    {"mobi/book-joint-mobi6-kf8.mobi", true, 0},
    {"mobi/bad-header-type-creator.mobi", true, EPUB_ERR_NOT_MOBI},
    {"mobi/palmdoc-textread.prc", true, EPUB_ERR_NOT_MOBI},
    {"mobi/encryption-field-set.mobi", true, -1},
    {"mobi/corrupt-truncated.mobi", true, -1},
    // Real documentation: empty quotations (Greek, Arabic), tables of paragraphs, a long Chinese chapter.
    {"docs/mobi/hb-el-network-services.mobi", true, 0},
    {"docs/mobi/hb-ar-apparmor.mobi", true, 0},
    {"docs/mobi/devref-en-mobi6.mobi", true, 0},
    {"docs/mobi/dref-ch03-zhcn.mobi", true, 0},
    {"hostile/mobi-huff-bad-code.mobi", true, -1},
    {"hostile/mobi-huff-self-loop.mobi", true, -1},
    {"hostile/mobi-no-text-records.mobi", true, -1},
    {"mobi/missing.mobi", true, EPUB_ERR_ARGUMENT},
};

// Runs ConvertsOrGivesItsCode once for each entry of kWholeFileCases.
INSTANTIATE_TEST_SUITE_P(Corpus, WholeFileSlotTest, ::testing::ValuesIn(kWholeFileCases));

// Fails when a MOBI or PRC file in these corpus folders has no entry in kWholeFileCases.
TEST(WholeFileCases, HoldEveryMobiBookOfTheCorpus) {
  for (const char* folder : {"mobi", "docs/mobi", "hostile"}) {
    DIR* dir = opendir((std::string(CONVERTER_CORPUS_DIR) + "/" + folder).c_str());
    ASSERT_NE(dir, nullptr) << folder;
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      // The last four characters of the name: "book.mobi" gives "mobi" and "a.prc" gives ".prc".
      // Names of four characters or fewer, such as "." and "..", give an empty tail and are
      // skipped.
      std::string tail = name.size() > 4 ? name.substr(name.size() - 4) : "";
      if (tail != "mobi" && tail != ".prc") continue;
      std::string input = std::string(folder) + "/" + name;
      bool listed = false;
      for (const WholeFileCase& c : kWholeFileCases) listed = listed || input == c.input;
      EXPECT_TRUE(listed) << input;
    }
    closedir(dir);
  }
}

// The notice is a malloc'd string owned by the caller, so it is released with std::free.
TEST(EpubCopyrightTest, NoticeIsMalloced) {
  char* notice = GetEpubCopyright();
  ASSERT_NE(notice, nullptr);
  EXPECT_GT(std::string(notice).size(), 0u);
  std::free(notice);
}

}  // namespace
