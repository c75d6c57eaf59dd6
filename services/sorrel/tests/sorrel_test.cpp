// Word files into one book: real DOCX (corpus and fixtures) through the DOCX
// reader, DOC and DOCX through LibreOffice's export, with every book checked
// by epubcheck.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <sstream>
#include <string>
#include <vector>

#include "clover.h"
#include "book_files.h"
#include "epubcheck.h"
#include "nettle.h"
#include "platform.h"
#include "progress_recorder.h"
#include "sorrel_service.h"
#include "test_folder.h"
#include "word_file_list.h"

namespace {

// Corpus and fixture roots come from compile definitions; each ends with "/" so that a file name
// is appended directly.
const std::string kDocx = CONVERTER_CORPUS_DIR "/docx/";
const std::string kDoc = CONVERTER_CORPUS_DIR "/doc/";
const std::string kFixtures = HEATHER_FIXTURE_DIR "/";

// Each test gets a fresh service over a temporary folder: work is the folder given to SetWorkDir
// and book the EPUB path. TearDown frees the service, which also resets its context and ends the
// office process.
class Sorrel : public ::testing::Test {
 protected:
  void SetUp() override {
    service = CreateSorrelService();
    ASSERT_NE(nullptr, service);
    context = service->context;
    work = dir / "work";
    // SetWorkDir refuses a folder that does not exist, so work is made here before any test sets
    // it.
    MVMkdir(work.c_str());
    book = dir / "book.epub";
  }
  void TearDown() override { FreeSorrelService(service); }

  // An ASSERT inside a helper returns only from the helper, so a missing book skips the check but
  // the test goes on and reports it.
  void ExpectValidBook() {
    ASSERT_TRUE(MVIsFileExists(book.c_str()));
    ExpectValidEpub(book);
  }

  TempFolder dir;
  SorrelService* service = nullptr;
  SorrelContext* context = nullptr;
  std::string work, book;
};

// One corpus DOCX, with the number of images its book must hold and a piece of text or markup that
// its pages must contain.
struct CorpusCase {
  const char* file;
  size_t images;
  const char* text;
};

// Names a case by its file in gtest's output instead of a byte dump of the struct.
void PrintTo(const CorpusCase& c, std::ostream* os) { *os << c.file; }

class SorrelCorpus : public Sorrel, public ::testing::WithParamInterface<CorpusCase> {};

TEST_P(SorrelCorpus, DocumentMakesAValidBook) {
  const CorpusCase& c = GetParam();
  ASSERT_EQ(0, service->SetWorkDir(context, work.c_str()));
  ASSERT_EQ(0, service->AddDocxFile(context, (kDocx + c.file).c_str()));
  ASSERT_EQ(0, service->Convert(context, book.c_str(), nullptr, nullptr));
  ExpectValidBook();
  EXPECT_EQ(c.images, BookImages(book, dir.path()).size());
  EXPECT_NE(std::string::npos, BookMember(book, "OEBPS/page-*.html", dir.path()).find(c.text));
  service->Reset(context);
  // Reset must leave work as empty as SetUp made it, with every folder the conversion made inside
  // it removed.
  EXPECT_TRUE(Names(work).empty()) << "temporary folders left behind";
}

// Cases without images check only that some text or a bare tag survives: "<p" for the report,
// "<body" for the empty document, and one shared non-ASCII string for the two multilingual files.
INSTANTIATE_TEST_SUITE_P(
    Docx, SorrelCorpus,
    ::testing::Values(CorpusCase{"pandoc-book-images-footnotes.docx", 3, "Garden"},
                      CorpusCase{"libreoffice-book-from-odt.docx", 3, "When the leaf is neat"},
                      CorpusCase{"libreoffice-report-headings.docx", 0, "<p"},
                      CorpusCase{"libreoffice-multilingual.docx", 0, "\xD0\xA7\xD1\x83\xD1\x94\xD1\x88"},
                      CorpusCase{"pandoc-multilingual.docx", 0, "\xD0\xA7\xD1\x83\xD1\x94\xD1\x88"},
                      CorpusCase{"libreoffice-tables-merged-cells.docx", 0, "Header spanning three columns"},
                      CorpusCase{"libreoffice-empty-document.docx", 0, "<body"}));

// No text of a document is lost: its footnotes and endnotes follow the body
// on its page, marked as the body refers to them.
TEST_F(Sorrel, FootnotesAndEndnotesAreInTheBook) {
  ASSERT_EQ(0, service->SetWorkDir(context, work.c_str()));
  ASSERT_EQ(0, service->AddDocxFile(context, (kDocx + "pandoc-book-images-footnotes.docx").c_str()));
  ASSERT_EQ(0, service->AddDocxFile(context, (kFixtures + "notes.docx").c_str()));
  ASSERT_EQ(0, service->Convert(context, book.c_str(), nullptr, nullptr));
  ExpectValidBook();
  // Two files make two pages, in the order they were queued.
  std::vector<std::string> pages = BookPages(book, dir.path());
  ASSERT_EQ(2u, pages.size());
  // The corpus book's five footnotes are numbered in one sequence and kept on its page.
  for (const char* note : {"[1] Quietly, the blossom waters a hardy rose.",
                           "[2] A damp cabbage prunes the mulch and the shed.",
                           "[3] When the pond is early, the pond prunes the spade.",
                           "[4] Every trellis shades the crooked apple, and the meadow prunes every morning.",
                           "[5] Every blossom gathers the early cabbage, and the bee gathers after the rain."})
    EXPECT_NE(std::string::npos, pages[0].find(note)) << note;
  // The fixture mixes footnotes numbered [1] and [2] with an endnote numbered [i]; the body keeps
  // its reference marks.
  for (const char* note : {"Body one[1] and on[i]", "[1] First note", "[2] Second note.", "[i] An endnote."})
    EXPECT_NE(std::string::npos, pages[1].find(note)) << note;
  // The second footnote comes after the body text that refers to it, not before it.
  EXPECT_LT(pages[1].find("Body two"), pages[1].find("[2] Second note."));
}

TEST_F(Sorrel, MergedDocxFilesWithTheSameMediaName) {
  ASSERT_EQ(0, service->SetWorkDir(context, work.c_str()));
  std::vector<std::string> files = {kDocx + "merge-part-1.docx", kDocx + "merge-part-2.docx",
                                    kFixtures + "features.docx"};
  // The two extra fixtures are used only when they exist, so files holds three or five entries.
  if (MVIsFileExists((kFixtures + "lo-image-twice.docx").c_str())) {
    files.push_back(kFixtures + "lo-image-twice.docx");
    files.push_back(kFixtures + "lo-same-media.docx");
  }
  for (const std::string& f : files) ASSERT_EQ(0, service->AddDocxFile(context, f.c_str()));
  ProgressRecorder progress;
  // The recorder's callback collects every report the conversion makes.
  ASSERT_EQ(0, service->Convert(context, book.c_str(), &progress, ProgressRecorder::Callback));
  ExpectValidBook();
  // Each file is one page, in order; the two media parts named rId21.png both arrive.
  EXPECT_EQ(files.size(), BookPages(book, dir.path()).size());
  std::string pages = BookMember(book, "OEBPS/page-*.html", dir.path());
  EXPECT_LT(pages.find("Merge part 1"), pages.find("Merge part 2"));
  // At least six images arrive, even where two packages name a media part alike.
  EXPECT_LE(6u, BookImages(book, dir.path()).size());
  // Progress: five steps for each file, with the file's number.
  for (int index = 1; index <= static_cast<int>(files.size()); ++index) {
    std::vector<int> steps;
    for (const ProgressReport& r : progress.reports)
      if (r.index == index && (steps.empty() || steps.back() != r.current)) steps.push_back(r.current);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5}), steps) << "file " << index;
  }
  // Every file here takes the DOCX route, so every report counts out of five steps.
  for (const ProgressReport& r : progress.reports) EXPECT_EQ(5, r.total);
}

TEST_F(Sorrel, DocxAndWordRoutesInOneBook) {
  if (!word_to_html_available()) GTEST_SKIP() << "LibreOffice (soffice) is not installed: Word route not tested";
  ASSERT_EQ(0, service->SetWorkDir(context, work.c_str()));
  ASSERT_EQ(0, service->AddDocxFile(context, (kDocx + "merge-part-1.docx").c_str()));
  // The .doc goes the Word route: the office suite exports it to HTML and the book imports that
  // HTML, reporting three steps.
  ASSERT_EQ(0, service->AddWordFile(context, (kDoc + "libreoffice-word97-book.doc").c_str()));
  ProgressRecorder progress;
  ASSERT_EQ(0, service->Convert(context, book.c_str(), &progress, ProgressRecorder::Callback));
  // The export's images stay beside it in word_temp, in the book's own folder,
  // until the book is reset; whether the HTML import carries them into the
  // book is the builder's part, so only its image messages are let through here.
  ASSERT_NE(nullptr, context->jobDir);
  // The job folder is made inside the work folder, so jobDir must start with work followed by a
  // slash.
  EXPECT_EQ(work + "/", std::string(context->jobDir).substr(0, work.size() + 1));
  // After the conversion, word_temp still holds what the export wrote.
  std::vector<std::string> exported = Names(std::string(context->jobDir) + "/word_temp");
  EXPECT_LE(4u, exported.size());
  // Every ERROR line from the checker must concern an image the export named word_img; any other
  // error fails the test.
  EpubcheckResult check = RunEpubcheck(book);
  EXPECT_TRUE(check.ran) << check.output;
  std::istringstream lines(check.output);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("ERROR", 0) == 0) {
      EXPECT_NE(std::string::npos, line.find("word_img")) << line;
    }
  std::vector<std::string> pages = BookPages(book, dir.path());
  ASSERT_EQ(2u, pages.size());
  EXPECT_NE(std::string::npos, pages[0].find("Merge part 1"));
  const std::string& imported = pages[1];
  EXPECT_NE(std::string::npos, imported.find("Gardener")) << imported.substr(0, 2000);
  // File 1 reports out of five steps and file 2 out of three, matching ConvertDocx and
  // ConvertWord.
  for (const ProgressReport& r : progress.reports) {
    EXPECT_TRUE((r.index == 1 && r.total == 5) || (r.index == 2 && r.total == 3)) << r.index << " " << r.total;
  }
  // The last report is step 3 of file 2, where the Word route ends.
  EXPECT_EQ(3, progress.reports.back().current);
  EXPECT_EQ(2, progress.reports.back().index);
}

// A Word-route file the office suite cannot export is left out of the book
// and named with its code; the others make the book. When every file fails,
// no book is written and the first failure is the result.
TEST_F(Sorrel, WordMergeLeavesOutAFileTheOfficeCannotExport) {
  if (!word_to_html_available()) GTEST_SKIP() << "LibreOffice (soffice) is not installed: Word route not tested";
  std::string cut = dir / "cut-short.doc";
  // The first 20000 bytes of a real .doc, which makes a file the office suite cannot export.
  WriteFile(cut, ReadFile(kDoc + "libreoffice-word97-book.doc").substr(0, 20000));
  ASSERT_EQ(0, service->SetWorkDir(context, work.c_str()));
  // A .docx queued by the Word route is still opened as a package because of its name; being
  // sound, it is accepted and later exported by the office suite.
  ASSERT_EQ(0, service->AddWordFile(context, (kDocx + "merge-part-1.docx").c_str()));
  ASSERT_EQ(0, service->AddWordFile(context, cut.c_str()));
  ASSERT_EQ(0, service->AddWordFile(context, (kDocx + "merge-part-2.docx").c_str()));
  ASSERT_EQ(0, service->Convert(context, book.c_str(), nullptr, nullptr));
  // failed holds pairs of file number and code, so the one failure is file 2 with
  // CLOVER_ERR_CONVERT.
  ASSERT_EQ(1, context->failedCount);
  EXPECT_EQ(2, context->failed[0]);
  EXPECT_EQ(CLOVER_ERR_CONVERT, context->failed[1]);
  ExpectValidBook();
  std::vector<std::string> pages = BookPages(book, dir.path());
  ASSERT_EQ(2u, pages.size());
  // The office's HTML breaks its lines where it likes.
  EXPECT_NE(std::string::npos, pages[0].find("Merge\npart 1"));
  EXPECT_NE(std::string::npos, pages[1].find("Merge\npart 2"));
  // Reset clears the recorded failures together with the queue.
  service->Reset(context);
  EXPECT_EQ(0, context->failedCount);

  // The book is removed so that the next part can check that none is written.
  std::remove(book.c_str());
  ASSERT_EQ(0, service->SetWorkDir(context, work.c_str()));
  ASSERT_EQ(0, service->AddWordFile(context, cut.c_str()));
  // With every file failed, inBook stays 0 and Convert returns the first failure without calling
  // FinishEpub.
  EXPECT_EQ(CLOVER_ERR_CONVERT, service->Convert(context, book.c_str(), nullptr, nullptr));
  EXPECT_FALSE(IsFile(book));
  word_to_html_end();
}

TEST_F(Sorrel, ArgumentsAndBrokenFilesGiveClearCodes) {
  // Before SetWorkDir the context has no file list, so adding and converting are refused as
  // argument errors.
  EXPECT_EQ(SORREL_ERR_ARGUMENT, service->AddDocxFile(context, (kDocx + "merge-part-1.docx").c_str()));
  EXPECT_EQ(SORREL_ERR_ARGUMENT, service->AddWordFile(context, (kDocx + "merge-part-1.docx").c_str()));
  EXPECT_EQ(SORREL_ERR_ARGUMENT, service->Convert(context, book.c_str(), nullptr, nullptr));
  // A work folder that does not exist is refused, and so is a null context.
  EXPECT_EQ(SORREL_ERR_WORK_DIR, service->SetWorkDir(context, (work + "/missing").c_str()));
  EXPECT_EQ(SORREL_ERR_WORK_DIR, service->SetWorkDir(nullptr, work.c_str()));
  EXPECT_EQ(SORREL_ERR_ARGUMENT, service->AddDocxFile(nullptr, (kDocx + "merge-part-1.docx").c_str()));
  ASSERT_EQ(0, service->SetWorkDir(context, work.c_str()));
  // A missing file, a folder and a null path are all refused at queue time.
  EXPECT_EQ(SORREL_ERR_ARGUMENT, service->AddDocxFile(context, (kDocx + "missing.docx").c_str()));
  EXPECT_EQ(SORREL_ERR_ARGUMENT, service->AddDocxFile(context, kDocx.c_str()));
  EXPECT_EQ(SORREL_ERR_ARGUMENT, service->AddDocxFile(context, nullptr));
  // An empty list is no book.
  EXPECT_EQ(SORREL_ERR_NO_FILES, service->Convert(context, book.c_str(), nullptr, nullptr));
  EXPECT_FALSE(MVIsFileExists(book.c_str()));

  // A package that cannot be opened is refused when queued (by either route
  // when it is named .docx), and the book is made of the others; one that
  // breaks off inside its document fails the book.
  const struct {
    std::string file;
    bool wordRoute;
    int addCode;
    int convertCode;
  } broken[] = {
      {kDocx + "not-a-zip.docx", false, 802, 0},
      {kDocx + "corrupt-no-document-xml.docx", false, 803, 0},
      {kDocx + "not-a-zip.docx", true, 802, 0},
      {kDocx + "corrupt-no-document-xml.docx", true, 803, 0},
      {kFixtures + "truncated-part.docx", false, 0, 804},
      {kFixtures + "dtd-entity.docx", false, 0, 804},
  };
  for (const auto& c : broken) {
    SCOPED_TRACE(c.file + (c.wordRoute ? " (Word route)" : ""));
    ASSERT_EQ(0, service->SetWorkDir(context, work.c_str()));
    ASSERT_EQ(0, service->AddDocxFile(context, (kDocx + "merge-part-1.docx").c_str()));
    // Both routes run the package check, since every file name here ends in .docx.
    auto add = c.wordRoute ? service->AddWordFile : service->AddDocxFile;
    EXPECT_EQ(c.addCode, add(context, c.file.c_str()));
    // A refused package must leave none of the reader's media folders in work.
    for (const std::string& name : Names(work)) EXPECT_EQ(std::string::npos, name.find("docx_media")) << name;
    EXPECT_EQ(c.convertCode, service->Convert(context, book.c_str(), nullptr, nullptr));
    // A failed conversion writes no book; a good one holds only the sound file's page.
    if (c.convertCode) {
      EXPECT_FALSE(MVIsFileExists(book.c_str()));
    } else {
      ExpectValidBook();
      EXPECT_EQ(1u, BookPages(book, dir.path()).size());
      std::remove(book.c_str());
    }
    service->Reset(context);
    EXPECT_TRUE(Names(work).empty()) << "temporary folders left behind";
  }
  // Word files that are no package are the office suite's to judge.
  ASSERT_EQ(0, service->SetWorkDir(context, work.c_str()));
  // A .doc is not opened as a package, so the Word route queues it without judging it.
  EXPECT_EQ(0, service->AddWordFile(context, (kDoc + "libreoffice-word97-book.doc").c_str()));
  service->Reset(context);
  // Reset of a null context does nothing.
  service->Reset(nullptr);
}

TEST_F(Sorrel, CancelWritesNoBookAndLeavesNothing) {
  // Cancels file 2 at each of its first four steps; ConvertDocx ignores the answer to step 5.
  for (int step : {1, 2, 3, 4}) {
    SCOPED_TRACE(step);
    ASSERT_EQ(0, service->SetWorkDir(context, work.c_str()));
    ASSERT_EQ(0, service->AddDocxFile(context, (kDocx + "merge-part-1.docx").c_str()));
    ASSERT_EQ(0, service->AddDocxFile(context, (kDocx + "pandoc-book-images-footnotes.docx").c_str()));
    ProgressRecorder progress;
    // The cancel falls on file 2, so file 1 is already in the book when the conversion stops.
    progress.cancelWhen = [step](const ProgressReport& r) { return r.current == step && r.index == 2; };
    // A cancel makes Convert return 0, yet FinishEpub is never called, so no book is written.
    EXPECT_EQ(0, service->Convert(context, book.c_str(), &progress, ProgressRecorder::Callback));
    EXPECT_FALSE(MVIsFileExists(book.c_str()));
    // The cancelled report is the last one: nothing reports after it.
    EXPECT_EQ(step, progress.reports.back().current);
    EXPECT_EQ(2, progress.reports.back().index);
    service->Reset(context);
    EXPECT_TRUE(Names(work).empty()) << "temporary folders left behind";
  }
}

TEST_F(Sorrel, SecondConvertWithoutResetFollowsTheCursor) {
  ASSERT_EQ(0, service->SetWorkDir(context, work.c_str()));
  ASSERT_EQ(0, service->AddDocxFile(context, (kDocx + "merge-part-1.docx").c_str()));
  ASSERT_EQ(0, service->AddDocxFile(context, (kDocx + "merge-part-2.docx").c_str()));
  ASSERT_EQ(0, service->Convert(context, book.c_str(), nullptr, nullptr));
  ProgressRecorder progress;
  // The cursor stands at item 1 of 2, so slot 1 moves it to 2 and gets null (skipped), and slot 2
  // wraps it to 0 and converts merge-part-1.
  ASSERT_EQ(0, service->Convert(context, book.c_str(), &progress, ProgressRecorder::Callback));
  // The first slot meets the end of the list; the second starts over with the first file.
  ASSERT_FALSE(progress.reports.empty());
  for (const ProgressReport& r : progress.reports) EXPECT_EQ(2, r.index);
  ExpectValidBook();
}

TEST(WordFileList, CursorStartsAtTheEndAndStartsOverAfterNull) {
  WordFileList* list = sorrel::CreateWordFileList();
  // An empty list gives null and leaves the cursor where it was.
  EXPECT_EQ(nullptr, sorrel::NextWordFileItem(list));
  sorrel::AddWordFileItem(list, WORD_ITEM_DOCX, "a.docx");
  sorrel::AddWordFileItem(list, WORD_ITEM_WORD, "b.doc");
  // An unknown type and a null path are ignored without error, so only two items are counted.
  sorrel::AddWordFileItem(list, 7, "ignored");
  sorrel::AddWordFileItem(list, WORD_ITEM_DOCX, nullptr);
  EXPECT_EQ(2, sorrel::WordFileListSize(list));
  EXPECT_EQ(1, list->docxCount);
  EXPECT_EQ(1, list->wordCount);
  std::vector<std::string> seen;
  // Six calls cover two full rounds: each round ends with null, and the next call wraps to the
  // first item.
  for (int i = 0; i < 6; ++i) {
    WordFileItem* item = sorrel::NextWordFileItem(list);
    seen.push_back(item ? item->path : "null");
  }
  EXPECT_EQ((std::vector<std::string>{"a.docx", "b.doc", "null", "a.docx", "b.doc", "null"}), seen);
  sorrel::DestroyWordFileList(list);
}

TEST(SorrelExports, CopyrightAndNullFree) {
  // The notice is strdup'ed, so the caller frees it; FreeSorrelService(nullptr) must return
  // quietly.
  char* notice = GetSorrelCopyright();
  ASSERT_NE(nullptr, notice);
  EXPECT_NE(std::string::npos, std::string(notice).find("Copyright"));
  free(notice);
  FreeSorrelService(nullptr);
}

}  // namespace
