/*
 * Unit tests for the EPUB builder and the helpers it uses: paragraph detection, UTF-8 checks and
 * windows-1252 decoding, path splitting and file copying. The EpubBuilderTest fixture opens a book
 * with Begin in SetUp. Each test then calls NewPage, AddTextLine, AddInlineImage, EndPage,
 * AddImagePage, AddCover or AddHtmlFile, and finally Finish. It reads the files under
 * tempDir/OEBPS to check the pages, content.opf and toc.ncx. The builder's counter numbers pages
 * and images together, and Finish fails unless some page was saved and no save failed.
 */
#include "common/staged_output.h"
#include "epub_builder.h"

#include "epub_service.h"
#include "nettle.h"
#include "our_folders.h"
#include "test_folder.h"

#include <gtest/gtest.h>
#include <filesystem>

#include <sys/stat.h>

namespace {

// maxLen, prevLen and prevIndent are loaded into the builder before the call. result is
// IsNewParagraph's expected return, where 1 starts a paragraph and 0 continues one. text is the
// expected escaped output.
struct LineCase {
  const char* name;
  int maxLen, prevLen, prevIndent;  // state before the line
  const char* line;
  int result;
  int prevIndentAfter;
  const char* text;
};

TEST(IsNewParagraphTest, EdgeCases) {
  // The cases place the border at four fifths of maxLen. A previous line of 16 out of 20 starts a
  // paragraph and 17 out of 20 does not. With maxLen 2 and prevLen 1 a paragraph starts, and with
  // 1 and 1 it does not. A maxLen of 0, as on a page's first line, never starts one. Bullets and
  // inner runs of three spaces always start one, and a deeper indent does too. Only the final line
  // feed becomes a space.
  const LineCase cases[] = {
      {"after a short line", 20, 6, 0, "next line\n", 1, 0, "next line "},
      {"after a long line", 20, 17, 0, "next line\n", 0, 0, "next line "},
      {"just at four fifths", 20, 16, 0, "x", 1, 0, "x"},
      {"first line of a page", 0, 0, 0, "first\n", 0, 0, "first "},
      {"line feed alone", 20, 20, 0, "\n", 1, 0, " "},
      {"after a line feed", 2, 1, 0, "next\n", 1, 0, "next "},
      {"after a line feed, maxLen 1", 1, 1, 0, "next\n", 0, 0, "next "},
      {"indent of four", 20, 20, 0, "    indented\n", 1, 4, "    indented "},
      {"unindented after an indent", 20, 20, 4, "back\n", 0, 0, "back "},
      {"deeper indent", 20, 20, 2, "    deeper", 1, 4, "    deeper"},
      {"same indent", 20, 20, 4, "    same", 0, 4, "    same"},
      {"bullet", 20, 20, 0, "\xE2\x80\xA2 item", 1, 2, "\xE2\x80\xA2 item"},
      {"bullet, same indent", 20, 20, 2, "\xE2\x80\xA2 item", 1, 2, "\xE2\x80\xA2 item"},
      {"private bullet", 20, 20, 1, "\xEF\x81\xAE" "item", 1, 1, "\xEF\x81\xAE" "item"},
      {"three spaces and more", 20, 20, 0, "a   b", 1, 0, "a   b"},
      {"three spaces then line feed", 20, 20, 0, "a   \n", 1, 0, "a    "},
      {"three spaces at the end", 20, 20, 0, "a   ", 0, 0, "a   "},
      {"two spaces", 20, 20, 0, "a  b", 0, 0, "a  b"},
      {"ampersand and form feeds", 20, 20, 0, "a&b\x18" "c\x0c" "d", 0, 0, "a&amp;b c d"},
      {"only the last line feed", 20, 20, 0, "a\nb\n", 0, 0, "a\nb "},
  };
  // Each case uses a fresh builder, so one case's state never carries into the next.
  for (const LineCase& c : cases) {
    EpubBuilder builder;
    builder.maxLen = c.maxLen;
    builder.prevLen = c.prevLen;
    builder.prevIndent = c.prevIndent;
    std::string text;
    EXPECT_EQ(builder.IsNewParagraph(c.line, text), c.result) << c.name;
    EXPECT_EQ(builder.prevIndent, c.prevIndentAfter) << c.name;
    EXPECT_EQ(text, c.text) << c.name;
    // The length counts bytes, including the line feed: "next line\n" is 10. prevLen must take
    // this value, and maxLen must grow to it if it is larger.
    int length = static_cast<int>(std::string(c.line).size());
    EXPECT_EQ(builder.prevLen, length) << c.name;
    EXPECT_EQ(builder.maxLen, std::max(c.maxLen, length)) << c.name;
  }
  // An empty line or a null pointer returns EPUB_ERR_EMPTY_LINE. For the empty line, the stale
  // text is cleared.
  EpubBuilder builder;
  std::string text = "stale";
  EXPECT_EQ(builder.IsNewParagraph("", text), EPUB_ERR_EMPTY_LINE);
  EXPECT_EQ(text, "");
  EXPECT_EQ(builder.IsNewParagraph(nullptr, text), EPUB_ERR_EMPTY_LINE);
}

// IsUtf8 returns 1 only when at least one complete multibyte sequence is present and nothing
// breaks. Empty and pure ASCII input return 0. Lead bytes of five and six byte forms are accepted,
// but a six-byte lead with only four continuation bytes is not.
TEST(EpubTextTest, IsUtf8NeedsCompleteMultiByteSequences) {
  struct Case {
    std::string bytes;
    int result;
  };
  const Case cases[] = {
      {"", 0},
      {"plain ascii", 0},
      {"caf\xC3\xA9", 1},
      {"\xE4\xB8\xAD", 1},
      {"\xF0\x9F\x98\x80", 1},
      {"caf\xE9", 0},                 // windows-1252
      {"\xE4\xB8", 0},                // cut at the end
      {"\x80" "abc", 0},              // continuation where a sequence starts
      {"\xC3" "a", 0},
      {"\xF8\x80\x80\x80\x80", 1},    // five-byte form still counts
      {"\xFC\x80\x80\x80\x80\x80", 1},
      {"\xFC\x80\x80\x80\x80", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsUtf8(c.bytes.data(), static_cast<int>(c.bytes.size())), c.result) << c.bytes;
  }
  // A null buffer returns 0 even when a length is given.
  EXPECT_EQ(IsUtf8(nullptr, 3), 0);
}

// Bytes in the 0x80 to 0x9F range map to the characters windows-1252 assigns them, 0xA0 becomes
// two UTF-8 bytes, and output stops at the first zero byte.
TEST(EpubTextTest, AnsiToUtf8DecodesWindows1252) {
  struct Case {
    std::string bytes;
    std::string utf8;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"caf\xE9", "caf\xC3\xA9"},
      {"\x93q\x94", "\xE2\x80\x9Cq\xE2\x80\x9D"},
      {"\x80", "\xE2\x82\xAC"},
      {"\xA0", "\xC2\xA0"},
      {std::string("ab\0cd", 5), "ab"},  // ends at the first zero byte
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AnsiToUtf8(c.bytes.data(), static_cast<int>(c.bytes.size())), c.utf8) << c.bytes;
  }
}

// The whole file decides, even though it is read in blocks. After 65535 'a's, the three-byte
// character spans the 64 KiB mark, and the file is still UTF-8. A single legacy byte at offset
// 70003 makes the file not UTF-8, as does a sequence cut off at the end. A BOM wins over a later
// legacy byte. Unlike IsUtf8, pure ASCII counts as UTF-8 here, and a missing file does not.
TEST(EpubTextTest, Utf8IsDecidedForTheWholeFile) {
  TempFolder folder;
  // A character split by every plausible block boundary.
  std::string split(65535, 'a');
  split += "\xE4\xB8\xAD";
  split += std::string(4096, 'b') + "\xC3\xA9";
  WriteFile(folder / "split.txt", split);
  EXPECT_TRUE(IsUtf8File((folder / "split.txt").c_str()));
  WriteFile(folder / "legacy.txt", std::string(70000, 'a') + "caf\xE9");
  EXPECT_FALSE(IsUtf8File((folder / "legacy.txt").c_str()));
  WriteFile(folder / "cut.txt", "abc\xE4\xB8");
  EXPECT_FALSE(IsUtf8File((folder / "cut.txt").c_str()));
  WriteFile(folder / "bom.txt", "\xEF\xBB\xBF" "caf\xE9");
  EXPECT_TRUE(IsUtf8File((folder / "bom.txt").c_str()));
  WriteFile(folder / "ascii.txt", "plain");
  EXPECT_TRUE(IsUtf8File((folder / "ascii.txt").c_str()));
  EXPECT_FALSE(IsUtf8File((folder / "missing.txt").c_str()));
}

// The cases show that once a slash is present, backslashes after it are not separators, so
// "c\d.png" stays the name. A leading slash leaves an empty folder, and a trailing one leaves an
// empty name.
TEST(EpubFileTest, SplitPathAtTheLastSeparator) {
  struct Case {
    const char* path;
    const char* name;
    const char* folder;
  };
  const Case cases[] = {
      {"/a/b/c.png", "c.png", "/a/b"},
      {"a\\b\\c.png", "c.png", "a\\b"},
      {"a\\b/c\\d.png", "c\\d.png", "a\\b"},  // a slash wins over backslashes
      {"c.png", "c.png", ""},
      {"/c.png", "c.png", ""},
      {"dir/", "", "dir"},
  };
  for (const Case& c : cases) {
    std::string name = "x", folder = "y";
    SplitPath(c.path, name, folder);
    EXPECT_EQ(name, c.name) << c.path;
    EXPECT_EQ(folder, c.folder) << c.path;
  }
  // An empty or null path leaves both outputs untouched.
  std::string name = "kept", folder = "kept";
  SplitPath("", name, folder);
  SplitPath(nullptr, name, folder);
  EXPECT_EQ(name + folder, "keptkept");
}

// A destination that is a folder keeps the source's name, and any other destination is the new
// file's path. An empty path, a missing source or a folder as source gives EPUB_ERR_NOT_FOUND. A
// destination in a missing folder gives EPUB_ERR_OUTPUT_DIR.
TEST(EpubFileTest, CopyFileIntoChecksItsPaths) {
  TempFolder folder;
  std::string bytes(200000, 'z');
  WriteFile(folder / "src.bin", bytes);
  MVMkdir((folder / "dest").c_str());
  EXPECT_EQ(CopyFileInto((folder / "src.bin").c_str(), (folder / "dest").c_str()), 0);
  EXPECT_EQ(ReadFile(folder / "dest/src.bin"), bytes);
  EXPECT_EQ(CopyFileInto((folder / "src.bin").c_str(), (folder / "dest/renamed.bin").c_str()), 0);
  EXPECT_EQ(ReadFile(folder / "dest/renamed.bin"), bytes);
  EXPECT_EQ(CopyFileInto("", (folder / "dest").c_str()), EPUB_ERR_NOT_FOUND);
  EXPECT_EQ(CopyFileInto((folder / "src.bin").c_str(), ""), EPUB_ERR_NOT_FOUND);
  EXPECT_EQ(CopyFileInto((folder / "none.bin").c_str(), (folder / "dest").c_str()), EPUB_ERR_NOT_FOUND);
  EXPECT_EQ(CopyFileInto((folder / "dest").c_str(), (folder / "x").c_str()), EPUB_ERR_NOT_FOUND);
  EXPECT_EQ(CopyFileInto((folder / "src.bin").c_str(), (folder / "no/x.bin").c_str()), EPUB_ERR_OUTPUT_DIR);
  // A full disk: the short copy is an error and leaves no half file.
  FileSizeLimit limit(1000);
  // The size limit stays in force to the end of the test, so it comes after every full-size copy.
  EXPECT_EQ(CopyFileInto((folder / "src.bin").c_str(), (folder / "short.bin").c_str()), EPUB_ERR_SAVE);
  EXPECT_FALSE(MVIsFileOrDirExists((folder / "short.bin").c_str()));
}

// folder_ is declared before builder_, so it is constructed first and destroyed after it. The
// book's folders inside it are gone before folder_ itself is removed.
class EpubBuilderTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(builder_.Begin(folder_.path().c_str(), "Book", "Author"), 0); }
  std::string Oebps(const std::string& name) { return builder_.tempDir + "/OEBPS/" + name; }
  // Each file starts with the 8-byte PNG signature and then its own name, so files of one name
  // still differ in content.
  std::string Png(const std::string& name) {
    std::string path = folder_ / name;
    WriteFile(path, std::string("\x89PNG\r\n\x1a\n", 8) + name);
    return path;
  }
  TempFolder folder_;
  EpubBuilder builder_;
};

// The book's epub_temp lies in a temporary folder of its own in the work
// folder: two books there at once never share it.
void ExpectOwnBookFolder(const std::string& work, const std::string& tempDir) {
  // tempDir must take the form work + "/" + a temporary name + "/epub_temp", with exactly one
  // folder between the two.
  ASSERT_EQ(work + "/", tempDir.substr(0, work.size() + 1));
  std::string rest = tempDir.substr(work.size() + 1);
  ASSERT_NE(rest.find('/'), std::string::npos) << rest;
  EXPECT_TRUE(common::IsTemporaryName(rest.substr(0, rest.find('/')))) << rest;
  EXPECT_EQ(rest.substr(rest.find('/')), "/epub_temp");
}

// A missing work folder fails with EPUB_ERR_NOT_FOUND. A trailing slash still yields the expected
// layout, and two builders never share a folder. DeleteTempDir removes the book's whole temporary
// folder, not just epub_temp.
TEST_F(EpubBuilderTest, BeginMakesTheFolderSkeleton) {
  ExpectOwnBookFolder(folder_.path(), builder_.tempDir);
  for (const char* name : {"mimetype", "META-INF/container.xml", "OEBPS/main.css", "OEBPS/images"}) {
    EXPECT_TRUE(MVIsFileOrDirExists((builder_.tempDir + "/" + name).c_str())) << name;
  }
  EpubBuilder other;
  EXPECT_EQ(other.Begin((folder_ / "missing").c_str(), "", ""), EPUB_ERR_NOT_FOUND);
  EpubBuilder slash;
  ASSERT_EQ(slash.Begin((folder_.path() + "/").c_str(), nullptr, nullptr), 0);
  ExpectOwnBookFolder(folder_.path(), slash.tempDir);
  EXPECT_NE(slash.tempDir, builder_.tempDir);
  EXPECT_TRUE(MVIsFileOrDirExists((builder_.tempDir + "/mimetype").c_str()));
  // Each book's folder goes with it.
  const std::string gone = slash.tempDir;
  EXPECT_EQ(slash.DeleteTempDir(), 0);
  // Cutting tempDir at its last '/' gives that temporary parent.
  EXPECT_FALSE(MVIsFileOrDirExists(gone.substr(0, gone.rfind('/')).c_str()));
  {
    EpubBuilder dropped;
    ASSERT_EQ(dropped.Begin(folder_.path().c_str(), nullptr, nullptr), 0);
    const std::string folder = dropped.tempDir.substr(0, dropped.tempDir.rfind('/'));
    ASSERT_TRUE(MVIsFileOrDirExists(folder.c_str()));
  }
  // Only builder_'s folder may remain: the one for slash was deleted, and dropped's folder went
  // when dropped left its scope.
  size_t ours = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
    ours += common::IsTemporaryName(entry.path().filename().string());
  EXPECT_EQ(ours, 1u) << "only the open book's folder stays";
}

TEST_F(EpubBuilderTest, OperationsWithoutAPage) {
  EXPECT_EQ(builder_.EndPage(), EPUB_ERR_NO_PAGE);
  EXPECT_EQ(builder_.AddTextLine("first\n"), 0);  // continues: no page needed yet
  // A prevLen of 5 out of 20 is below four fifths, so the next line starts a paragraph, and that
  // needs an open page.
  builder_.maxLen = 20;
  builder_.prevLen = 5;
  EXPECT_EQ(builder_.AddTextLine("starts a paragraph\n"), EPUB_ERR_NO_PAGE_FOR_TEXT);
  EXPECT_EQ(builder_.AddTextLine(""), EPUB_ERR_EMPTY_LINE);
  EXPECT_EQ(builder_.AddInlineImage((folder_ / "missing.png").c_str()), EPUB_ERR_NOT_FOUND);
  EXPECT_EQ(builder_.AddInlineImage(Png("a.png").c_str()), EPUB_ERR_NO_PAGE);
  // Without any page the book cannot finish. An empty output path is rejected as an argument
  // error, and no EPUB appears in either case.
  EXPECT_EQ(builder_.Finish((folder_ / "book.epub").c_str()), EPUB_ERR_NO_PAGE);  // no page in the book
  EXPECT_EQ(builder_.Finish(""), EPUB_ERR_ARGUMENT);
  EXPECT_FALSE(MVIsFileOrDirExists((folder_ / "book.epub").c_str()));
}

// The indented line starts a paragraph, which closes the empty one NewPage opened, so the page
// begins with an empty paragraph. After EndPage, the three line counters sum to zero.
TEST_F(EpubBuilderTest, IndentedFirstLineWritesAnEmptyParagraph) {
  ASSERT_EQ(builder_.NewPage(), 0);
  ASSERT_EQ(builder_.AddTextLine("  indented\n"), 0);
  ASSERT_EQ(builder_.EndPage(), 0);
  std::string page = ReadFile(Oebps("page-1.html"));
  EXPECT_NE(page.find("<body><p class=\"text\"/><p class=\"text\">  indented </p></body>"), std::string::npos) << page;
  EXPECT_EQ(builder_.maxLen + builder_.prevLen + builder_.prevIndent, 0);
}

// The page takes counter 1 and the two images take 2 and 3, so the page file is page-3.html but
// its title is 1. WMF and BMP files return 0 yet are added neither to the page nor to the
// manifest. An empty paragraph follows each image.
TEST_F(EpubBuilderTest, InlineImagesShareTheCounter) {
  ASSERT_EQ(builder_.NewPage(), 0);
  ASSERT_EQ(builder_.AddTextLine("text\n"), 0);
  ASSERT_EQ(builder_.AddInlineImage(Png("one.png").c_str()), 0);
  ASSERT_EQ(builder_.AddInlineImage(Png("two.png").c_str()), 0);
  WriteFile(folder_ / "clip.wmf", "wmf");
  EXPECT_EQ(builder_.AddInlineImage((folder_ / "clip.wmf").c_str()), 0);  // left out
  WriteFile(folder_ / "pic.bmp", "BM....");
  EXPECT_EQ(builder_.AddInlineImage((folder_ / "pic.bmp").c_str()), 0);   // left out
  ASSERT_EQ(builder_.EndPage(), 0);
  EXPECT_EQ(builder_.counter, 3);
  std::string page = ReadFile(Oebps("page-3.html"));
  EXPECT_NE(page.find("<title>1</title>"), std::string::npos);
  EXPECT_NE(page.find("<p class=\"text\">text </p><div class=\"div1\"><img src=\"images/one.png\" alt=\"\" class=\"img1\"/></div>"
                      "<p class=\"text\"/><div class=\"div1\"><img src=\"images/two.png\" alt=\"\" class=\"img1\"/></div>"
                      "<p class=\"text\"/></body>"),
            std::string::npos)
      << page;
  ASSERT_EQ(builder_.Finish((folder_ / "book.epub").c_str()), 0);
  std::string opf = ReadFile(Oebps("content.opf"));
  EXPECT_NE(opf.find("<item id=\"image_2\" href=\"images/one.png\" media-type=\"image/png\"/>"
                     "<item id=\"image_3\" href=\"images/two.png\" media-type=\"image/png\"/>"
                     "<item id=\"page-3\" href=\"page-3.html\""),
            std::string::npos)
      << opf;
  EXPECT_EQ(opf.find("wmf"), std::string::npos);
  EXPECT_EQ(opf.find("bmp"), std::string::npos);
}

// A second pic.png from another folder becomes pic_2.png. A JPEG named .PNG is stored as Pic.jpg.
// Adding the first file again reuses its copy, so no image_4 appears, yet it still gets page-4 and
// its own navigation point.
TEST_F(EpubBuilderTest, ImagesOfOneNameGetNamesOfTheirOwn) {
  MVMkdir((folder_ / "a").c_str());
  MVMkdir((folder_ / "b").c_str());
  std::string first = Png("a/pic.png");
  std::string second = Png("b/pic.png");
  WriteFile(folder_ / "b/Pic.PNG", std::string("\xFF\xD8\xFF\xE0", 4) + "jpeg really");
  ASSERT_EQ(builder_.AddImagePage(first.c_str()), 0);
  ASSERT_EQ(builder_.AddImagePage(second.c_str()), 0);
  ASSERT_EQ(builder_.AddImagePage((folder_ / "b/Pic.PNG").c_str()), 0);
  ASSERT_EQ(builder_.AddImagePage(first.c_str()), 0);  // the same file again shares its copy
  EXPECT_EQ(ReadFile(Oebps("images/pic.png")), ReadFile(first));
  EXPECT_EQ(ReadFile(Oebps("images/pic_2.png")), ReadFile(second));
  EXPECT_TRUE(MVIsFileExists(Oebps("images/Pic.jpg").c_str()));  // named after its real format
  ASSERT_EQ(builder_.Finish((folder_ / "book.epub").c_str()), 0);
  std::string opf = ReadFile(Oebps("content.opf"));
  EXPECT_NE(opf.find("<item id=\"image_1\" href=\"images/pic.png\" media-type=\"image/png\"/>"), std::string::npos);
  EXPECT_NE(opf.find("<item id=\"image_2\" href=\"images/pic_2.png\" media-type=\"image/png\"/>"), std::string::npos);
  EXPECT_NE(opf.find("<item id=\"image_3\" href=\"images/Pic.jpg\" media-type=\"image/jpeg\"/>"), std::string::npos);
  EXPECT_EQ(opf.find("image_4"), std::string::npos);
  EXPECT_NE(ReadFile(Oebps("page-4.html")).find("src=\"images/pic.png\""), std::string::npos);
  std::string ncx = ReadFile(Oebps("toc.ncx"));
  EXPECT_NE(ncx.find("<navPoint id=\"c3\" playOrder=\"4\"><navLabel><text>4</text></navLabel><content src=\"page-4.html\"/>"),
            std::string::npos);
}

// The page, its inline image and the image page use counters 1, 2 and 3, so the files are
// page-2.html and page-3.html. Their navigation ids and playOrder values still run on without
// gaps, as c0 and c1 with 1 and 2.
TEST_F(EpubBuilderTest, NavigationPointsHaveNoGaps) {
  ASSERT_EQ(builder_.NewPage(), 0);
  ASSERT_EQ(builder_.AddInlineImage(Png("a.png").c_str()), 0);
  ASSERT_EQ(builder_.EndPage(), 0);
  ASSERT_EQ(builder_.AddImagePage(Png("b.png").c_str()), 0);
  ASSERT_EQ(builder_.Finish((folder_ / "book.epub").c_str()), 0);
  std::string ncx = ReadFile(Oebps("toc.ncx"));
  EXPECT_NE(ncx.find("<navPoint id=\"c0\" playOrder=\"1\"><navLabel><text>2</text></navLabel><content src=\"page-2.html\"/>"
                     "</navPoint><navPoint id=\"c1\" playOrder=\"2\"><navLabel><text>3</text></navLabel>"
                     "<content src=\"page-3.html\"/>"),
            std::string::npos)
      << ncx;
}

// The cover's content is PNG, so cover.jpg is stored as cover.png. AddCover leaves the counter at
// 0 and adds the cover page to the guide.
TEST_F(EpubBuilderTest, CoverFollowsItsRealFormat) {
  ASSERT_EQ(builder_.AddCover(Png("cover.jpg").c_str()), 0);
  EXPECT_EQ(builder_.counter, 0);
  ASSERT_EQ(builder_.NewPage(), 0);
  ASSERT_EQ(builder_.EndPage(), 0);
  ASSERT_EQ(builder_.Finish((folder_ / "book.epub").c_str()), 0);
  std::string opf = ReadFile(Oebps("content.opf"));
  EXPECT_NE(opf.find("<item id=\"cover-image\" href=\"images/cover.png\" media-type=\"image/png\"/>"), std::string::npos) << opf;
  EXPECT_NE(opf.find("<guide><reference href=\"cover.html\" type=\"cover\" title=\"Cover\"/></guide>"), std::string::npos);
  EXPECT_NE(ReadFile(Oebps("cover.html")).find("<image width=\"100%\" height=\"100%\" xlink:href=\"images/cover.png\"/>"),
            std::string::npos);
  EXPECT_EQ(builder_.AddCover((folder_ / "none.png").c_str()), EPUB_ERR_NOT_FOUND);
}

// A folder where the page file belongs makes EndPage fail with EPUB_ERR_SAVE. Finish then finds no
// saved page.
TEST_F(EpubBuilderTest, PageThatCannotBeSavedIsAnError) {
  ASSERT_EQ(builder_.NewPage(), 0);
  ASSERT_EQ(mkdir(Oebps("page-1.html").c_str(), 0755), 0);  // a folder in the page's place
  EXPECT_EQ(builder_.EndPage(), EPUB_ERR_SAVE);
  EXPECT_EQ(builder_.Finish((folder_ / "book.epub").c_str()), EPUB_ERR_NO_PAGE);
}

// An empty title becomes the output file's name without .epub, so "My Book.epub" gives "My Book".
// A later Finish into a missing folder still fails with EPUB_ERR_OUTPUT_DIR.
TEST_F(EpubBuilderTest, EmptyTitleFallsBackToTheOutputName) {
  EpubBuilder untitled;
  TempFolder work;
  ASSERT_EQ(untitled.Begin(work.path().c_str(), "", ""), 0);
  ASSERT_EQ(untitled.NewPage(), 0);
  ASSERT_EQ(untitled.EndPage(), 0);
  ASSERT_EQ(untitled.Finish((work / "My Book.epub").c_str()), 0);
  EXPECT_NE(ReadFile(untitled.tempDir + "/OEBPS/content.opf").find("<dc:title>My Book</dc:title>"), std::string::npos);
  EXPECT_NE(ReadFile(untitled.tempDir + "/OEBPS/toc.ncx").find("<docTitle><text>My Book</text></docTitle>"), std::string::npos);
  EXPECT_EQ(untitled.Finish((work / "missing/book.epub").c_str()), EPUB_ERR_OUTPUT_DIR);
}

TEST_F(EpubBuilderTest, HtmlFileKeepsUtf8AcrossBlocksAndDecodesLegacyFiles) {
  // A UTF-8 character across the 64 KiB copy block.
  std::string body = "<html><body><p>" + std::string(65536 - 15 - 1, 'a') + "\xE4\xB8\xAD</p></body></html>";
  WriteFile(folder_ / "big.html", body);
  WriteFile(folder_ / "legacy.html", "<html><body><p>caf\xE9 \x93q\x94</p></body></html>");
  EXPECT_EQ(builder_.AddHtmlFile((folder_ / "big.html").c_str()), 0);
  EXPECT_EQ(builder_.AddHtmlFile((folder_ / "legacy.html").c_str()), 0);
  EXPECT_EQ(builder_.AddHtmlFile((folder_ / "missing.html").c_str()), EPUB_ERR_NOT_FOUND);
  EXPECT_EQ(builder_.counter, 3);  // the counter moves even for a file that cannot be read
  EXPECT_NE(ReadFile(Oebps("page-1.html")).find("a\xE4\xB8\xAD</p>"), std::string::npos);
  std::string legacy = ReadFile(Oebps("page-2.html"));
  EXPECT_NE(legacy.find("caf\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D"), std::string::npos) << legacy;
  EXPECT_NE(legacy.find("<title>page-2</title>"), std::string::npos);
  EXPECT_FALSE(MVIsFileOrDirExists(Oebps("page-3.html").c_str()));
}

// Each import copies pic.png once, named after its page, and the "#x" reference shares that copy.
// The remote URL, the path leading out of the folder and the missing file are left out, so only
// res_1 and res_2 exist.
TEST_F(EpubBuilderTest, FilesAnImportedPageUsesJoinTheManifestOnce) {
  WriteFile(folder_ / "pic.png", "\x89PNG\r\n\x1a\n");
  WriteFile(folder_ / "escape.png", "\x89PNG\r\n\x1a\n");
  WriteFile(folder_ / "page.html",
            "<html><body><p><img src=\"pic.png\"/><img src=\"pic.png#x\"/><img src=\"http://example.org/a.png\"/>"
            "<img src=\"../escape.png\"/><img src=\"missing.png\"/></p></body></html>");
  ASSERT_EQ(builder_.AddHtmlFile((folder_ / "page.html").c_str()), 0);
  ASSERT_EQ(builder_.AddHtmlFile((folder_ / "page.html").c_str()), 0);
  ASSERT_EQ(builder_.Finish((folder_ / "book.epub").c_str()), 0);
  std::string opf = ReadFile(Oebps("content.opf"));
  // Each import copies the picture once, under a name of its page.
  EXPECT_NE(opf.find("<item id=\"res_1\" href=\"page-1_1.png\" media-type=\"image/png\"/>"), std::string::npos) << opf;
  EXPECT_NE(opf.find("<item id=\"res_2\" href=\"page-2_1.png\" media-type=\"image/png\"/>"), std::string::npos) << opf;
  EXPECT_EQ(opf.find("res_3"), std::string::npos) << opf;
  EXPECT_EQ(opf.find("escape"), std::string::npos);
}

// Begin must reset pages, links and failures. Without that, the link from later.html back to
// ahead.html would resolve to the first book's page.
TEST_F(EpubBuilderTest, BeginStartsTheNextBookAfresh) {
  // The first book imports a page linking ahead to a file it never imports.
  WriteFile(folder_ / "ahead.html", "<html><body><p><a href=\"later.html\">on</a></p></body></html>");
  WriteFile(folder_ / "later.html", "<html><body><p><a href=\"ahead.html\">back</a></p></body></html>");
  ASSERT_EQ(builder_.AddHtmlFile((folder_ / "ahead.html").c_str()), 0);
  ASSERT_EQ(builder_.AddHtmlFile((folder_ / "missing.html").c_str()), EPUB_ERR_NOT_FOUND);
  // The second book knows nothing of the first one's pages, links or failure.
  ASSERT_EQ(builder_.Begin(folder_.path().c_str(), "Second", "Author"), 0);
  ASSERT_EQ(builder_.AddHtmlFile((folder_ / "later.html").c_str()), 0);
  ASSERT_EQ(builder_.Finish((folder_ / "second.epub").c_str()), 0);
  std::string page = ReadFile(Oebps("page-1.html"));
  EXPECT_EQ(page.find("<a href="), std::string::npos) << page;  // ahead.html is no page of this book
}

// The folder in page-2.html's place makes the import fail with EPUB_ERR_SAVE. linking.html then
// becomes page-3, with no link to the failed page. Finish must report the earlier failure and
// write no EPUB.
TEST_F(EpubBuilderTest, FailedImportLeavesNoPageAndFailsTheBook) {
  WriteFile(folder_ / "linking.html", "<html><body><p><a href=\"gone.html\">to it</a></p></body></html>");
  ASSERT_EQ(builder_.NewPage(), 0);
  ASSERT_EQ(builder_.AddTextLine("Some text\n"), 0);
  ASSERT_EQ(builder_.EndPage(), 0);
  MVMkdir(Oebps("page-2.html").c_str());  // the page file cannot be written
  WriteFile(folder_ / "gone.html", "<html><body><p>text</p></body></html>");
  EXPECT_EQ(builder_.AddHtmlFile((folder_ / "gone.html").c_str()), EPUB_ERR_SAVE);
  EXPECT_EQ(builder_.AddHtmlFile((folder_ / "linking.html").c_str()), 0);
  EXPECT_EQ(ReadFile(Oebps("page-3.html")).find("page-2.html"), std::string::npos);
  EXPECT_EQ(builder_.Finish((folder_ / "book.epub").c_str()), EPUB_ERR_SAVE);
  EXPECT_FALSE(MVIsFileExists((folder_ / "book.epub").c_str()));
}

// main.css already ends with "}\n", so the appended rule follows it directly. DeleteTempDir then
// removes tempDir entirely.
TEST_F(EpubBuilderTest, AppendCssAddsToMainCss) {
  builder_.AppendCss("p { x }");
  std::string css = ReadFile(Oebps("main.css"));
  EXPECT_EQ(css.substr(css.size() - 9), "}\np { x }");
  EXPECT_EQ(builder_.DeleteTempDir(), 0);
  EXPECT_FALSE(MVIsFileOrDirExists(builder_.tempDir.c_str()));
}

}  // namespace
