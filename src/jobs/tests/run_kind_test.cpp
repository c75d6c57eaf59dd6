// Every kind end to end on corpus files, through the developer tool that runs
// a kind's loop with the real services: the outputs it writes, the books'
// validity, and the failed rows of corrupt inputs with their codes and no
// output left behind.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "epubcheck.h"
#include "core/tests/temp_home.h"
#include "platform.h"
#include "test_folder.h"

namespace {

const std::string CORPUS = CONVERTER_CORPUS_DIR;

struct KindCase {
  const char* name;
  std::vector<std::string> args;     // kind and options
  std::vector<std::string> files;    // corpus files, or fixture/NAME for one of Fixtures()
  int exitCode;                      // 0: every row finished
  std::vector<std::string> written;  // in the output folder
  std::vector<std::string> absent;   // in the output folder
  std::vector<std::string> logged;   // log entries that must be there ("Fail [] [414]")
  std::vector<std::string> printed;  // the tool's lines that must be there ("!" first: must not)
};

// Small inputs the corpus does not hold, written for the run.
const std::map<std::string, std::string>& Fixtures() {
  static const std::map<std::string, std::string> fixtures = {
      {"frameset-no-body.html",
       "<html><head><title>Frames</title></head><frameset cols=\"50%,50%\"><frame src=\"a.html\">"
       "<frame src=\"b.html\"></frameset></html>\n"},
      // A Word 97 file cut short: a package the office suite cannot read.
      {"cut-short.doc", ReadFile(CORPUS + "/doc/libreoffice-word97-book.doc").substr(0, 20000)},
  };
  return fixtures;
}

const std::string ROW0_FAILED = "event: started 0\nevent: status 0 4 3 0\n";
const std::string ROW0_PDF_FAILED = "event: started 0\nevent: status 0 5 3 0\n";
const std::string ROW1_FAILED = "event: started 1\nevent: status 1 4 3 0\n";

const std::vector<KindCase>& Cases() {
  static const std::vector<KindCase> cases = {
      {"MobiToEpub", {"mobi-epub"}, {"mobi/book-joint-mobi6-kf8.mobi"}, 0, {"book-joint-mobi6-kf8.epub"}, {}, {}, {}},
      {"PrcToEpub", {"mobi-epub"}, {"mobi/book-mobi6-palmdoc.prc"}, 0, {"book-mobi6-palmdoc.epub"}, {}, {}, {}},
      {"MobiNotBookMobi", {"mobi-epub"}, {"mobi/bad-header-type-creator.mobi"}, 1, {},
       {"bad-header-type-creator.epub"}, {"Fail [] [414]"}, {}},
      {"MobiEncrypted", {"mobi-epub"}, {"mobi/encryption-field-set.mobi"}, 1, {}, {"encryption-field-set.epub"},
       {"Fail [] [-1]"}, {}},
      {"TxtToEpub", {"txt-epub"}, {"txt/windows-1252.txt"}, 0, {"windows-1252.epub"}, {}, {}, {}},
      {"HtmlToEpubEach", {"html-epub"}, {"html/broken-markup.html", "html/windows-1252-meta-charset.html"}, 0,
       {"broken-markup.epub", "windows-1252-meta-charset.epub"}, {}, {}, {}},
      {"HtmlMerged", {"html-epub", "--merge", "merged"},
       {"html/broken-markup.html", "html/windows-1252-meta-charset.html"}, 0, {"merged.epub"},
       {"broken-markup.epub"}, {}, {}},
      {"HtmlMergedWithAMissingFile", {"html-epub", "--merge", "merged"}, {"html/broken-markup.html", "html/gone.html"},
       1, {"merged.epub"}, {}, {"Fail [] [402]"}, {}},
      // A file with nothing to read fails in a merged book as it does alone,
      // and the book is made of the others.
      {"HtmlOfNothingToReadAlone", {"html-epub"}, {"fixture/frameset-no-body.html"}, 1, {},
       {"frameset-no-body.epub"}, {"Fail [] [409]"}, {ROW0_FAILED}},
      {"HtmlMergedWithAFileOfNothingToRead", {"html-epub", "--merge", "merged"},
       {"html/broken-markup.html", "fixture/frameset-no-body.html"}, 1, {"merged.epub"}, {}, {"Fail [] [409]"},
       {ROW1_FAILED, "!event: status 0 4 3 0"}},
      {"WordToEpubEach", {"word-epub"}, {"docx/libreoffice-report-headings.docx", "docx/merge-part-1.docx"}, 0,
       {"libreoffice-report-headings.epub", "merge-part-1.epub"}, {}, {}, {}},
      {"WordMerged", {"word-epub", "--merge", "merged"}, {"docx/merge-part-1.docx", "docx/merge-part-2.docx"}, 0,
       {"merged.epub"}, {"merge-part-1.epub"}, {}, {}},
      // An unreadable file fails its row alone; the book is made of the others
      // and its progress and result land on their rows.
      {"WordMergedWithAnUnreadableFile", {"word-epub", "--merge", "merged"},
       {"docx/merge-part-1.docx", "docx/corrupt-no-document-xml.docx", "docx/merge-part-2.docx"}, 1,
       {"merged.epub"}, {"merge-part-1.epub"}, {"Fail [] [803]"},
       {ROW1_FAILED, "event: started 0\n", "event: started 2\n", "!event: status 0 4 3 0",
        "!event: status 2 4 3 0"}},
      {"WordMergedWithAnUnreadableFileByTheOfficeSuite", {"word-epub", "--word", "--merge", "merged"},
       {"docx/corrupt-no-document-xml.docx", "docx/merge-part-1.docx"}, 1, {"merged.epub"}, {}, {"Fail [] [803]"},
       {ROW0_FAILED, "event: started 1\n", "!event: status 1 4 3 0"}},
      // A file the office suite cannot export fails alone; the book is made of the others.
      {"WordMergedWithAFileTheOfficeCannotExportByTheOfficeSuite", {"word-epub", "--word", "--merge", "merged"},
       {"docx/merge-part-1.docx", "fixture/cut-short.doc", "docx/merge-part-2.docx"}, 1, {"merged.epub"}, {},
       {"Fail [] [905]"}, {"event: status 1 4 3 0", "!event: status 0 4 3 0", "!event: status 2 4 3 0"}},
      // A .docx that is no package is refused by either route, not read as text.
      {"WordNotAZip", {"word-epub"}, {"docx/not-a-zip.docx"}, 1, {}, {"not-a-zip.epub"}, {"Fail [] [802]"},
       {ROW0_FAILED}},
      {"WordNotAZipByTheOfficeSuite", {"word-epub", "--word"}, {"docx/not-a-zip.docx"}, 1, {}, {"not-a-zip.epub"},
       {"Fail [] [802]"}, {ROW0_FAILED}},
      {"ChmToHtml", {"chm-html"}, {"chm/manual-nested-toc.chm"}, 0,
       {"manual-nested-toc.html", "manual-nested-toc/frame.html"}, {}, {}, {}},
      {"ChmBadSignature", {"chm-html"}, {"chm/bad-signature.chm"}, 1, {}, {"bad-signature.html", "bad-signature"},
       {"Fail [] [701]"}, {"notice: Fail to convert file "}},
      {"ChmTruncated", {"chm-html"}, {"chm/corrupt-truncated.chm"}, 1, {},
       {"corrupt-truncated.html", "corrupt-truncated"}, {"Fail [] [702]"}, {}},
      // CHMs that crash or hang the CHM library fail their rows; the run goes on.
      {"ChmRunWithHostileRows", {"chm-html"},
       {"hostile/chm-object-overflow.chm", "hostile/chm-lzx-window-zero.chm", "hostile/chm-directory-loop.chm",
        "chm/manual-nested-toc.chm"},
       1, {"manual-nested-toc.html", "manual-nested-toc/frame.html"},
       {"chm-object-overflow", "chm-object-overflow.html", "chm-lzx-window-zero", "chm-directory-loop"},
       {"Fail [] [701]", "Fail [] [702]", "Finished [] [0]"}, {}},
      {"PdfToEpubByText", {"pdf-epub"}, {"pdf/report-libreoffice.pdf"}, 0, {"report-libreoffice.epub"}, {}, {}, {}},
      {"PdfToEpubByImages", {"pdf-epub", "--type", "Image Mode", "--range", "1-2"}, {"pdf/report-libreoffice.pdf"},
       0, {"report-libreoffice.epub"}, {}, {}, {}},
      {"PdfToEpubDocumentList", {"pdf-epub-doc"}, {"pdf/report-groff-ghostscript.pdf"}, 0,
       {"report-groff-ghostscript.epub"}, {}, {}, {}},
      {"PdfToHtml", {"pdf-html"}, {"pdf/report-libreoffice.pdf"}, 0, {"report-libreoffice.html"}, {}, {}, {}},
      {"PdfToImages", {"pdf-image", "--type", "JPG", "--range", "1,3"}, {"pdf/report-libreoffice.pdf"}, 0,
       {"report-libreoffice/1.jpg", "report-libreoffice/3.jpg"}, {"report-libreoffice/2.jpg"}, {}, {}},
      {"PdfToText", {"pdf-text"}, {"pdf/report-libreoffice.pdf"}, 0, {"report-libreoffice.txt"}, {}, {}, {}},
      {"PdfToWord", {"pdf-word"}, {"pdf/report-libreoffice.pdf"}, 0, {"report-libreoffice.docx"}, {}, {}, {}},
      // Nothing is written for these two: the rows fail with the code that says so.
      {"PdfToXls", {"pdf-xls"}, {"pdf/report-libreoffice.pdf"}, 1, {}, {"report-libreoffice.xls"},
       {"Fail [] [190]"}, {ROW0_PDF_FAILED}},
      {"PdfToPpt", {"pdf-ppt"}, {"pdf/report-libreoffice.pdf"}, 1, {}, {"report-libreoffice.ppt"},
       {"Fail [] [190]"}, {ROW0_PDF_FAILED}},
      // A scanned PDF is listed after its notice, and has no text to give.
      {"ScannedPdfToText", {"pdf-text"}, {"pdf/scanned-img2pdf.pdf"}, 1, {}, {"scanned-img2pdf.txt"},
       {"Fail [] [1]"}, {"question: \"scanned-img2pdf.pdf\" is a scanned PDF"}},
      {"BrokenPdfsAreNotListed", {"pdf-text"}, {"pdf/not-a-pdf.pdf", "pdf/encrypted-user-password-aes128.pdf"}, 1,
       {}, {"not-a-pdf.txt", "encrypted-user-password-aes128.txt"}, {},
       {"notice: File can't be recognized!", "notice: Fail to open file "}},
  };
  return cases;
}

void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

class RunKind : public TempHome, public ::testing::WithParamInterface<KindCase> {};

TEST_P(RunKind, WritesItsOutputs) {
  const KindCase& c = GetParam();
  TempFolder out, fixtures;
  std::vector<std::string> argv = {std::string(CONVERTER_BINARY_DIR) + "/tools/run_kind/bin/run_kind"};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  argv.insert(argv.end(), {"--out", out.path(), "--quiet"});
  for (const std::string& file : c.files) {
    const std::string fixture = "fixture/";
    if (file.rfind(fixture, 0) == 0) {
      std::string name = file.substr(fixture.size());
      WriteFile(fixtures / name, Fixtures().at(name));
      argv.push_back(fixtures / name);
    } else {
      argv.push_back(CORPUS + "/" + file);
    }
  }
  os::ProcessOptions options;
  options.timeoutMs = 600000;  // a bound for a hang; a loaded machine takes minutes
  options.outputFile = out / "run.txt";
  os::ProcessResult run = os::RunProcess(argv, options);
  std::string printed = ReadFile(out / "run.txt");
  ASSERT_TRUE(run.started && !run.timedOut) << printed;
  EXPECT_EQ(run.exitCode, c.exitCode) << printed;
  for (const std::string& line : c.printed) {
    if (line.rfind("!", 0) == 0)
      EXPECT_EQ(printed.find(line.substr(1)), std::string::npos) << line << "\n" << printed;
    else
      EXPECT_NE(printed.find(line), std::string::npos) << line << "\n" << printed;
  }

  // One book per case goes through epubcheck (the same steps wrote the others).
  bool checked = false;
  for (const std::string& name : c.written) {
    EXPECT_TRUE(IsFile(out / name)) << name << "\n" << printed;
    if (EndsWith(name, ".epub") && !checked) {
      ExpectValidEpub(out / name);
      checked = true;
    }
  }
  for (const std::string& name : c.absent) EXPECT_FALSE(Exists(out / name)) << name;

  std::string logPath = home().ToStdString() + "/Tandrel files/Osprey/Log";
  std::string log;
  std::error_code none;
  for (const auto& entry : std::filesystem::directory_iterator(logPath, none)) log += ReadFile(entry.path().string());
  for (const std::string& entry : c.logged) EXPECT_NE(log.find(entry), std::string::npos) << entry << "\n" << log;
  // A failure always carries its code.
  EXPECT_EQ(log.find("Fail [] [0]"), std::string::npos) << log;
}

// A FIFO named like a book is refused by the row probe; opening it would wait
// for a writer for ever (the tool's time limit tells a regression).
TEST_F(TempHome, RunKindRefusesAFifoWithTheNotice) {
  TempFolder dir;
  for (const char* ext : {".pdf", ".mobi"}) ASSERT_EQ(mkfifo((dir / (std::string("x") + ext)).c_str(), 0600), 0);
  const struct {
    const char* kind;
    const char* file;
  } cases[] = {{"pdf-text", "x.pdf"}, {"pdf-epub", "x.pdf"}, {"mobi-epub", "x.mobi"}, {"mobi-pdf", "x.mobi"}};
  for (const auto& c : cases) {
    const std::string fifo = dir / c.file;
    os::ProcessOptions options;
    options.timeoutMs = 30000;
    options.outputFile = dir / "run.txt";
    os::ProcessResult run =
        os::RunProcess({std::string(CONVERTER_BINARY_DIR) + "/tools/run_kind/bin/run_kind", c.kind, fifo}, options);
    std::string printed = ReadFile(dir / "run.txt");
    ASSERT_TRUE(run.started) << c.kind;
    EXPECT_FALSE(run.timedOut) << c.kind;
    EXPECT_EQ(run.exitCode, 1) << c.kind << "\n" << printed;
    EXPECT_NE(printed.find("notice:  Fail to open file    " + fifo + " [OK]"), std::string::npos) << printed;
    EXPECT_NE(printed.find("refused: " + fifo), std::string::npos) << printed;
  }
}

// The services fail their rows with a code alone when the work folder cannot
// be used; the run says once which folder it is.
TEST_F(TempHome, RunKindNamesAnUnusableWorkFolderOnce) {
  TempFolder out;
  WriteFile(home().ToStdString() + "/Tandrel files", "a file in place of the folder");
  const std::string notice = "notice: The conversion failed (code ";
  const std::string folder = "The work folder \"" + home().ToStdString() + "/Tandrel files/Osprey\" cannot be used";
  for (const char* kind : {"mobi-epub", "mobi-pdf"}) {
    os::ProcessOptions options;
    options.timeoutMs = 600000;  // a bound for a hang; a loaded machine takes minutes
    options.outputFile = out / "run.txt";
    os::ProcessResult run = os::RunProcess({std::string(CONVERTER_BINARY_DIR) + "/tools/run_kind/bin/run_kind", kind,
                                            "--out", out.path(), "--quiet", CORPUS + "/mobi/book-mobi6-palmdoc.prc",
                                            CORPUS + "/mobi/book-joint-mobi6-kf8.mobi"},
                                           options);
    std::string printed = ReadFile(out / "run.txt");
    ASSERT_TRUE(run.started && !run.timedOut) << printed;
    EXPECT_EQ(run.exitCode, 1) << printed;
    size_t at = printed.find(notice);
    ASSERT_NE(at, std::string::npos) << kind << "\n" << printed;
    EXPECT_NE(printed.find(folder, at), std::string::npos) << printed;
    EXPECT_EQ(printed.find(notice, at + 1), std::string::npos) << "told once\n" << printed;
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, RunKind, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

}  // namespace
