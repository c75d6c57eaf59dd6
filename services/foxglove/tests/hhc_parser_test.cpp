/*
 * Tests the contents-file parser, the tree page built from its result, the frameset index page and
 * the copy helpers. Parse cases write HHC text into a temporary folder, parse it with HHCParser
 * and compare a flattened dump of the node tree. TreePage chains the parser into ListFile: Init,
 * then AddRecord with the root node, then it reads the written page back. The failure tests check
 * the error codes returned for missing or unwritable files, using FileSizeLimit to make large
 * writes fail.
 */
#include <gtest/gtest.h>

#include "copy_file.h"
#include "foxglove_service.h"
#include "hhc_parser.h"
#include "list_file.h"
#include "nettle.h"
#include "test_folder.h"

namespace {

// The tree as "name=local(child,child),sibling"; checks the parent links too.
std::string Dump(const HHCNode* item, const HHCNode* parent = nullptr) {
  // Siblings are joined by commas and children go in parentheses, so A with child B and sibling C
  // dumps as "A(B),C". A node whose parent pointer is not the node holding it gets "!parent!" in
  // front, and top-level nodes must have a null parent.
  std::string out;
  for (; item; item = item->nextSibling) {
    if (!out.empty()) out += ",";
    if (item->parent != parent) out += "!parent!";
    out += item->name;
    if (item->local) out += std::string("=") + item->local;
    if (item->firstChild) out += "(" + Dump(item->firstChild, item) + ")";
  }
  return out;
}

// Builds one LI/OBJECT sitemap entry and adds the Local param only when one is given. Values are
// pasted in unescaped, so a case can hand the parser raw quotes or markup.
std::string Obj(const std::string& name, const std::string& local = "") {
  std::string text = "<LI> <OBJECT type=\"text/sitemap\">\n\t<param name=\"Name\" value=\"" + name + "\">\n";
  if (!local.empty()) text += "\t<param name=\"Local\" value=\"" + local + "\">\n";
  return text + "\t</OBJECT>\n";
}

// The what field labels the case, hhc is the file text, and tree is the expected Dump output.
struct ParseCase {
  const char* what;
  std::string hhc;
  std::string tree;
};

// gtest finds this overload for ParseCase, so a failing case is printed by its label rather than
// as raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.what; }

class HhcParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(HhcParse, ReadsTree) {
  TempFolder dir;
  WriteFile(dir / "toc.hhc", GetParam().hhc);
  HHCParser parser;
  // Init returns 0 on success, and GetItem then yields the first top-level node, or null for an
  // empty tree.
  ASSERT_EQ(0, parser.Init((dir / "toc.hhc").c_str()));
  EXPECT_EQ(GetParam().tree, Dump(parser.GetItem()));
}

// A doctype, a sitemap comment and a site-properties object precede the list. The "no named entry"
// case shows they add no node.
const std::string kHead =
    "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML//EN\">\n<HTML><HEAD><!-- Sitemap 1.0 --></HEAD><BODY>\n"
    "<OBJECT type=\"text/site properties\">\n\t<param name=\"Window Styles\" value=\"0x800025\">\n"
    "</OBJECT>\n";

// The generator names cases Case0, Case1 and so on by index, because the labels hold spaces. In
// the several-levels case, Deep follows two UL opens after A, yet it becomes A's child beside Mid.
INSTANTIATE_TEST_SUITE_P(
    Cases, HhcParse,
    ::testing::Values(
        ParseCase{"nested", kHead + "<UL>\n" + Obj("A", "a.htm") + Obj("B") + "<UL>\n" + Obj("B1", "b/1.htm") +
                                "<UL>\n" + Obj("B1a", "b/1a.htm") + "</UL>\n" + Obj("B2", "b/2.htm") +
                                "</UL>\n" + Obj("C", "c.htm") + "</UL>\n</BODY></HTML>\n",
                  "A=a.htm,B(B1=b/1.htm(B1a=b/1a.htm),B2=b/2.htm),C=c.htm"},
        ParseCase{"param split over lines, LF and CRLF",
                  "<UL><LI><OBJECT type=\"text/sitemap\"><param\nname=\"Name\" value=\"A\"><param "
                  "name=\"Local\"\nvalue=\"a.htm\"></OBJECT>\r\n<LI><OBJECT><param\r\nname=\"Name\" "
                  "value=\"Long\ntitle\"></OBJECT></UL>",
                  "A=a.htm,Long title"},
        ParseCase{"upper-case names, first value wins",
                  "<ul><li><object><PARAM NAME=\"NAME\" VALUE=\"A\"><param name=\"LOCAL\" value=\"a.htm\">"
                  "<param name=\"Name\" value=\"again\"></object></ul>",
                  "A=a.htm"},
        ParseCase{"several objects on one line",
                  "<UL><LI><OBJECT><param name=\"Name\" value=\"A\"></OBJECT><LI><OBJECT><param "
                  "name=\"Name\" value=\"B\"></OBJECT><UL><LI><OBJECT><param name=\"Name\" "
                  "value=\"C\"></OBJECT></UL></UL>",
                  "A,B(C)"},
        ParseCase{"stray quote between tags",
                  "<UL>\n" + Obj("A") + "He said \"hello\n" + Obj("B") + "</UL>", "A,B"},
        ParseCase{"quoted angle brackets and unquoted values",
                  "<UL><LI><OBJECT><param name=Name value=\"a > b\"><param name=Local value=x.htm>"
                  "</OBJECT></UL>",
                  "a > b=x.htm"},
        ParseCase{"no named entry", kHead + "<UL><LI><OBJECT><param name=\"Local\" value=\"a.htm\">"
                                            "</OBJECT></UL>",
                  ""},
        ParseCase{"empty file", "", ""},
        ParseCase{"first entry outside any list", Obj("Top") + "<UL>" + Obj("A") + Obj("B") + "</UL>",
                  "Top(A,B)"},
        ParseCase{"first entry deeper than the next",
                  "<UL><UL>" + Obj("Deep") + "</UL>" + Obj("A") + "</UL>" + Obj("Outside"),
                  "Deep,A,Outside"},
        ParseCase{"a jump of several levels goes one level down",
                  "<UL>" + Obj("A") + "<UL><UL>" + Obj("Deep") + "</UL>" + Obj("Mid") + "</UL>" +
                      Obj("B") + "</UL>",
                  "A(Deep,Mid),B"},
        ParseCase{"unbalanced list ends", "</UL></UL><UL>" + Obj("A") + "</UL></UL></UL>" + Obj("B"),
                  "A,B"}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return "Case" + std::to_string(info.index); });

// A missing path and an empty path both give the TOC error, and the parser is left with no tree.
TEST(HhcParser, MissingFileGives703) {
  HHCParser parser;
  EXPECT_EQ(FOXGLOVE_ERR_TOC, parser.Init("/nonexistent/toc.hhc"));
  EXPECT_EQ(FOXGLOVE_ERR_TOC, parser.Init(""));
  EXPECT_EQ(nullptr, parser.GetItem());
}

// The blank title and h4 match the " " that TreePage passes to ListFile::Init.
const std::string kPageHead =
    "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head>"
    "<meta http-equiv=\"content-type\" content=\"text/html; charset=ISO-8859-1\">"
    "<title> </title><link rel=\"stylesheet\" href=\"screen.css\">"
    "<script src=\"tree.js\" type=\"text/javascript\"></script></head><body><div id=\"main\">"
    "<h4> </h4><ul id=\"browser\" class=\"filetree treeview\">";
const std::string kPageEnd = "</ul></div></body></html>";

// Failures come back as marker strings, so a mismatch shows up in the caller's EXPECT_EQ instead
// of stopping the test.
std::string TreePage(const std::string& hhc) {
  TempFolder dir;
  WriteFile(dir / "toc.hhc", hhc);
  HHCParser parser;
  if (parser.Init((dir / "toc.hhc").c_str()) != 0) return "no toc";
  HHCNode* tree = parser.GetItem();
  {
    ListFile list;
    list.Init((dir / "frame.html").c_str(), " ");
    if (list.AddRecord(tree) != 0) return "AddRecord failed";
  }
  return ReadFile(dir / "frame.html");
}

TEST(ListFile, OneEntryWithoutChildren) {
  // The only entry is also the last one, so it gets class "last". Its Local becomes a link into
  // the "body" frame.
  EXPECT_EQ(kPageHead + "<li class=\"last\"><span class=\"file\"><a target=\"body\" href=\"a.htm\">A</a>"
                        "</span></li>" + kPageEnd,
            TreePage("<UL>" + Obj("A", "a.htm") + "</UL>"));
}

TEST(ListFile, NestedEntriesExpandAndLastChildIsMarked) {
  // An entry with children becomes an expandable folder with a hidden nested list, and it links
  // only when it has a Local. The last item at each level is marked "last", and a name without
  // Local is plain text.
  EXPECT_EQ(kPageHead +
                "<li class=\"expandable\"><div class=\"hitarea expandable-hitarea\"></div>"
                "<span class=\"folder\">F</span><ul style=\"display: none;\">"
                "<li><span class=\"file\"><a target=\"body\" href=\"1.htm\">One</a></span></li>"
                "<li class=\"expandable\"><div class=\"hitarea expandable-hitarea\"></div>"
                "<span class=\"folder\"><a target=\"body\" href=\"2.htm\">Two</a></span>"
                "<ul style=\"display: none;\">"
                "<li class=\"last\"><span class=\"file\">Leaf</span></li></ul></li></ul></li>"
                "<li class=\"last\"><span class=\"file\"><a target=\"body\" href=\"z.htm\">Z</a></span></li>" +
                kPageEnd,
            TreePage("<UL>" + Obj("F") + "<UL>" + Obj("One", "1.htm") + Obj("Two", "2.htm") + "<UL>" +
                     Obj("Leaf") + "</UL></UL>" + Obj("Z", "z.htm") + "</UL>"));
}

TEST(ListFile, EmptyTreeAndUtf8Texts) {
  // An empty list writes only the fixed head and end.
  EXPECT_EQ(kPageHead + kPageEnd, TreePage("<UL></UL>"));
  // The page declares ISO-8859-1: UTF-8 names become references, UTF-8 links
  // are percent-encoded; names already written as entities stay.
  EXPECT_EQ(kPageHead + "<li class=\"last\"><span class=\"file\"><a target=\"body\" "
                        "href=\"caf%C3%A9/%E5%9F%BA.htm#x\">Caf&#233; &#22522; &amp; co</a></span></li>" +
                kPageEnd,
            TreePage("<UL>" + Obj("Café 基 &amp; co", "café/基.htm#x") + "</UL>"));
  // A quote and angle brackets in a link are percent-encoded as %22, %3C and %3E, while the name A
  // stays unchanged.
  EXPECT_EQ(kPageHead + "<li class=\"last\"><span class=\"file\"><a target=\"body\" "
                        "href=\"a%22%3C%3E%22b.htm\">A</a></span></li>" + kPageEnd,
            TreePage("<UL><LI><OBJECT><param name=Name value=A><param name=Local value=a\"<>\"b.htm>"
                     "</OBJECT></UL>"));
  // Legacy 8-bit text is written as it is.
  EXPECT_EQ(kPageHead + "<li class=\"last\"><span class=\"file\">Caf\xe9</span></li>" + kPageEnd,
            TreePage("<UL>" + Obj("Caf\xe9") + "</UL>"));
}

// Contents names are text, and only links to relative paths inside the folder
// stay links.
TEST(ListFile, NamesAreTextAndOnlyFolderLinksAreLinks) {
  // An empty local means no Local param is written. The entry field is the expected content of the
  // span: for any rejected link, only the escaped name remains, with no anchor.
  struct Case {
    std::string name, local, entry;
  } cases[] = {
      {"<img src=x onerror=alert(1)>", "a.htm",
       "<a target=\"body\" href=\"a.htm\">&lt;img src=x onerror=alert(1)&gt;</a>"},
      {"x</span></li><script>alert(1)</script>", "",
       "x&lt;/span&gt;&lt;/li&gt;&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"Q&amp;A & more", "q&amp;a.htm", "<a target=\"body\" href=\"q&amp;a.htm\">Q&amp;A &amp; more</a>"},
      {"Fine", "sub/page.htm#top", "<a target=\"body\" href=\"sub/page.htm#top\">Fine</a>"},
      {"Dot", "./b.htm?x=1", "<a target=\"body\" href=\"./b.htm?x=1\">Dot</a>"},
      {"Script", "javascript:alert(1)", "Script"},
      {"Spaced", "  JavaScript:alert(1)", "Spaced"},
      {"Tabbed", "java&#9;script:alert(1)", "Tabbed"},
      {"Colon", "javascript&#58;alert(1)", "Colon"},
      {"Web", "http://example.com/", "Web"},
      {"Its", "ms-its:book.chm::/a.htm", "Its"},
      {"Drive", "C:/x.htm", "Drive"},
      {"Root", "/etc/passwd", "Root"},
      {"Host", "//example.com/x", "Host"},
      {"Share", "\\\\host\\x", "Share"},
      {"Up", "../outside.htm", "Up"},
      {"Deep up", "sub/../../outside.htm", "Deep up"},
      {"Encoded up", "%2e%2E/outside.htm", "Encoded up"},
      {"Back up", "sub\\..\\..\\x.htm", "Back up"},
  };
  for (const Case& c : cases) {
    std::string hhc = "<UL><LI><OBJECT><param name=\"Name\" value=\"" + c.name + "\">";
    if (!c.local.empty()) hhc += "<param name=\"Local\" value=\"" + c.local + "\">";
    hhc += "</OBJECT></UL>";
    // Streaming c.name labels which of the cases failed.
    EXPECT_EQ(kPageHead + "<li class=\"last\"><span class=\"file\">" + c.entry + "</span></li>" + kPageEnd,
              TreePage(hhc))
        << c.name;
  }
}

TEST(ListFile, FailedWritesGive704) {
  ListFile notOpen;
  notOpen.Init("/nonexistent/frame.html", " ");
  // A page that cannot be opened gives the list-page error even with a null tree.
  EXPECT_EQ(FOXGLOVE_ERR_LIST_PAGE, notOpen.AddRecord(nullptr));

  TempFolder dir;
  HHCNode leaf;
  std::string name = "A";
  leaf.name = &name[0];
  // With a limit of 100 in place, this test expects the page to be cut short.
  FileSizeLimit limit(100);
  ListFile full;
  full.Init((dir / "frame.html").c_str(), " ");
  int result = full.AddRecord(&leaf);
  // The failure may surface in AddRecord or, if that returned 0, in ClearUp. Either way it must be
  // the list-page error.
  if (result == 0) result = full.ClearUp();
  EXPECT_EQ(FOXGLOVE_ERR_LIST_PAGE, result);
}

// The title is passed to GenIndexFile, and page is the exact expected file.
struct IndexCase {
  std::string title;
  std::string page;
};

void PrintTo(const IndexCase& c, std::ostream* os) { *os << c.title; }

class IndexPage : public ::testing::TestWithParam<IndexCase> {};

TEST_P(IndexPage, IsExact) {
  TempFolder dir;
  // The left frame's source is the title plus "/frame.html".
  EXPECT_EQ(0, GenIndexFile((dir / "index.html").c_str(), GetParam().title.c_str(),
                            (GetParam().title + "/frame.html").c_str()));
  EXPECT_EQ(GetParam().page, ReadFile(dir / "index.html"));
}

// Builds the expected frameset: a 400-wide left frame with the tree page, and a body frame that
// starts with an empty src.
std::string Index(const std::string& title, const std::string& src) {
  return "<HTML><HEAD><TITLE>" + title + "</TITLE></HEAD><FRAMESET border=4 cols=\"400, *\">"
         "<FRAME name=left marginWidth=5 marginHeight=5 src=\"" + src + "\" >"
         "<FRAME name=body marginWidth=5 marginHeight=5 src=\"\" ></FRAMESET></HTML>";
}

INSTANTIATE_TEST_SUITE_P(
    Titles, IndexPage,
    ::testing::Values(
        IndexCase{"book", Index("book", "book/frame.html")},
        IndexCase{"my book (2)", Index("my book (2)", "my book (2)/frame.html")},
        IndexCase{"a&b<c>\"d\"#e?f%g\\h", Index("a&amp;b&lt;c&gt;&quot;d&quot;#e?f%g\\h",
                                                 "a%26b%3Cc%3E%22d%22%23e%3Ff%25g%5Ch/frame.html")},
        IndexCase{"Café 基", Index("Caf&#233; &#22522;", "Caf%C3%A9 %E5%9F%BA/frame.html")}),
    [](const ::testing::TestParamInfo<IndexCase>& info) { return "Case" + std::to_string(info.index); });

TEST(IndexPage, UnwritableIsQuietAndGives704) {
  TempFolder dir;
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  // Capturing both streams proves the failures print nothing. The missing parent folder must not
  // be created as a side effect.
  EXPECT_EQ(FOXGLOVE_ERR_LIST_PAGE, GenIndexFile((dir / "missing/index.html").c_str(), "t", "t/frame.html"));
  EXPECT_EQ(FOXGLOVE_ERR_LIST_PAGE, GenIndexFile(nullptr, "t", "t/frame.html"));
  EXPECT_EQ("", ::testing::internal::GetCapturedStdout());
  EXPECT_EQ("", ::testing::internal::GetCapturedStderr());
  EXPECT_FALSE(Exists(dir / "missing"));
}

TEST(CopyFileOrDir, CopiesSubFoldersAndReportsFailures) {
  TempFolder dir;
  // The destination folder is made before copying, so the copy fills it in.
  MVMkdir((dir / "from").c_str());
  MVMkdir((dir / "from/sub").c_str());
  MVMkdir((dir / "to").c_str());
  WriteFile(dir / "from/a.txt", std::string(10000, 'a'));
  WriteFile(dir / "from/sub/b.txt", "b");
  // The source's contents go into "to" itself, subfolders included: a.txt lands at to/a.txt and
  // sub/b.txt at to/sub/b.txt.
  EXPECT_EQ(0, CopyFileOrDir((dir / "from").c_str(), (dir / "to").c_str()));
  EXPECT_EQ(std::string(10000, 'a'), ReadFile(dir / "to/a.txt"));
  EXPECT_EQ("b", ReadFile(dir / "to/sub/b.txt"));

  // A missing source still returns 0, but a missing destination folder returns -1.
  EXPECT_EQ(0, CopyFileOrDir((dir / "missing").c_str(), (dir / "to").c_str()));
  EXPECT_EQ(-1, CopyFileOrDir((dir / "from").c_str(), (dir / "nowhere").c_str()));
  EXPECT_EQ(FOXGLOVE_ERR_INPUT, CopyFile((dir / "missing").c_str(), (dir / "to/x").c_str()));
  // The limit of 1000 is below the 10000-byte a.txt, so this copy is expected to fail with the
  // input error, just like the copy from a missing source.
  FileSizeLimit limit(1000);
  EXPECT_EQ(FOXGLOVE_ERR_INPUT, CopyFile((dir / "from/a.txt").c_str(), (dir / "to/short").c_str()));
}

}  // namespace
