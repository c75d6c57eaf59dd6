// Editions end to end, in process, driven by the pointer (tabs, toolbar,
// output panel, Start) with the dialogs answered through the seams: the
// e-book edition turns corpus HTML (one book per file and merged), MOBI,
// text, PDF and DOCX files into books epubcheck accepts; the CHM edition
// makes a folder whose tree page links every topic; the MOBI-to-PDF edition
// makes a PDF with the book's text. Pictures of each window after its run.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/checkbox.h>

#include "epubcheck.h"
#include "editions_fixture.h"
#include "pdf_facts.h"
#include "pointer_driver.h"
#include "window/base/tu_button.h"
#include "window/panel/tu_dialog.h"
#include "window/toplevel/tu_tool_bar.h"

namespace fs = std::filesystem;

namespace {

using frametest::Text;

const int kRunLimitMs = 240000;

std::string Corpus(const std::string& name) { return std::string(CONVERTER_CORPUS_DIR) + "/" + name; }

class EditionRunTest : public frametest::EditionRunTest {
 protected:
  void ChooseTab(int kind) { frametest::ClickTab(kind); }

  void AddThroughToolbar(const std::vector<std::string>& files) {
    std::vector<wxString> paths;
    for (const std::string& file : files) paths.push_back(wxString::FromUTF8(Corpus(file)));
    frametest::AddThroughToolbar(AnyList(), paths, {}, static_cast<int>(files.size()));
  }

  void Run() { frametest::RunFromStart(Start(), AnyList(), kRunLimitMs); }
};

struct BookCase {
  const char* name;
  int tab;  // 0: the HTML tab the edition starts with
  std::vector<std::string> files;
  const char* merged;  // the merged book's name, or null for a book per file
  std::vector<std::string> books;
};

void PrintTo(const BookCase& c, std::ostream* out) { *out << c.name; }

const BookCase kBooks[] = {
    {"html", 0, {"html/site/index.html", "html/site/chapter-3.html"}, nullptr, {"index.epub", "chapter-3.epub"}},
    {"html_merged", 0, {"html/site/index.html", "html/site/chapter-3.html"}, "garden", {"garden.epub"}},
    {"mobi", KIND_MOBI_TO_EPUB, {"mobi/book-mobi6-palmdoc.mobi"}, nullptr, {"book-mobi6-palmdoc.epub"}},
    {"txt", KIND_TXT_TO_EPUB, {"txt/utf8.txt"}, nullptr, {"utf8.epub"}},
    {"pdf", KIND_PDF_TO_EPUB, {"pdf/report-libreoffice.pdf"}, nullptr, {"report-libreoffice.epub"}},
    {"docx", KIND_WORD_TO_EPUB, {"docx/libreoffice-report-headings.docx"}, nullptr, {"libreoffice-report-headings.epub"}},
};

class FalconBooks : public EditionRunTest, public ::testing::WithParamInterface<BookCase> {};

TEST_P(FalconBooks, ConvertsTheListIntoBooksThatPassEpubcheck) {
  const BookCase& c = GetParam();
  // The DOCX route, which needs no office suite.
  SetWordInstalled(false);
  OpenWindow("MainFrameFALCON");
  if (c.tab == KIND_WORD_TO_EPUB) guitest::AnswerMessageBox(wxID_OK);
  if (c.tab) ChooseTab(c.tab);
  AddThroughToolbar(c.files);
  ChooseOutputFolder();
  if (c.merged) {
    wxCheckBox* merge = Find<OutputWindow>(ID_OUTPUT_WINDOW)->GetMergeBox();
    frametest::ClickMiddle(merge);
    ASSERT_TRUE(guitest::RunUntil([] { return theMergeOutput; }));
    guitest::AnswerTextEntry(c.merged);
  }
  if (c.tab == KIND_PDF_TO_EPUB) {
    theConversionMode = "Text Mode";
    guitest::AnswerDialog("TuDialog", ID_MODE_OK);
  }
  Run();
  for (size_t row = 0; row < c.files.size(); ++row)
    EXPECT_EQ("100%", Status(static_cast<int>(row))) << c.files[row];
  for (const std::string& book : c.books) {
    ASSERT_TRUE(IsFile(out_ + "/" + book)) << book;
    ExpectValidEpub(out_ + "/" + book);
  }
  // Nothing else was written into the output folder.
  std::set<std::string> written;
  for (const auto& entry : fs::directory_iterator(out_)) {
    std::string name = entry.path().filename().string();
    if (name.find(".epubcheck.") == std::string::npos) written.insert(name);
  }
  EXPECT_EQ(std::set<std::string>(c.books.begin(), c.books.end()), written);
  if (std::string(c.name) == "html_merged") Picture("edition_MainFrameFALCON_after_run");
}

INSTANTIATE_TEST_SUITE_P(Falcon, FalconBooks, ::testing::ValuesIn(kBooks),
                         [](const ::testing::TestParamInfo<BookCase>& info) { return std::string(info.param.name); });

// The href values of a page, fragments cut.
std::vector<std::string> Links(const std::string& page) {
  std::vector<std::string> links;
  size_t at = 0;
  while ((at = page.find("href=\"", at)) != std::string::npos) {
    at += 6;
    std::string link = page.substr(at, page.find('"', at) - at);
    links.push_back(link.substr(0, link.find('#')));
  }
  return links;
}

TEST_F(EditionRunTest, RuffTurnsAChmIntoAFolderWhoseTreeLinksEveryTopic) {
  OpenWindow("MainFrameRUFF");
  AddThroughToolbar({"chm/manual-nested-toc.chm"});
  ChooseOutputFolder();
  Run();
  EXPECT_EQ("100%", Status(0));
  const std::string folder = out_ + "/manual-nested-toc";
  ASSERT_TRUE(IsFile(folder + "/frame.html"));
  std::set<std::string> linked;
  for (const std::string& link : Links(ReadFile(folder + "/frame.html"))) {
    EXPECT_TRUE(IsFile(folder + "/" + link)) << link;
    linked.insert(link);
  }
  // Every page of the book's own is a topic of the tree.
  std::set<std::string> pages;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string ext = entry.path().extension().string();
    std::string relative = fs::relative(entry.path(), folder).string();
    if ((ext == ".htm" || ext == ".html") && relative != "frame.html") pages.insert(relative);
  }
  EXPECT_EQ(9u, pages.size());
  for (const std::string& page : pages) EXPECT_EQ(1u, linked.count(page)) << page;
  Picture("edition_MainFrameRUFF_after_run");
}

TEST_F(EditionRunTest, NuthatchTurnsAMobiIntoAPdfWithItsText) {
  OpenWindow("MainFrameNUTHATCH");
  AddThroughToolbar({"mobi/book-mobi6-palmdoc.mobi"});
  ChooseOutputFolder();
  Run();
  EXPECT_EQ("100%", Status(0));
  const std::string pdf = out_ + "/book-mobi6-palmdoc.pdf";
  ASSERT_TRUE(IsFile(pdf));
  std::string scratch = folder_ / "facts";
  fs::create_directories(scratch);
  PdfFacts facts = ReadPdfFacts(scratch, pdf);
  EXPECT_GT(facts.pages, 1);
  EXPECT_NE(facts.text.find("Gardener"), std::string::npos) << facts.text.substr(0, 400);
  Picture("edition_MainFrameNUTHATCH_after_run");
}

TEST_F(EditionRunTest, BitternConvertsAPdfIntoAnEpub) {
  OpenWindow("MainFrameBITTERN");
  AddThroughToolbar({"pdf/report-libreoffice.pdf"});
  ChooseOutputFolder();
  theConversionMode = "Text Mode";
  guitest::AnswerDialog("TuDialog", ID_MODE_OK);
  Run();
  EXPECT_EQ("100%", Status(0));
  ASSERT_TRUE(IsFile(out_ + "/report-libreoffice.epub"));
  ExpectValidEpub(out_ + "/report-libreoffice.epub");
  Picture("edition_MainFrameBITTERN_after_run");
}

}  // namespace
