/*
 * Checks the import of HTML pages into an EPUB book. Pages written to a temporary folder or taken
 * from the corpus go through EpubBuilder, and each check reads back the OEBPS/page-N.html file
 * that the Nth import produced. Book wraps one builder: its constructor begins the book, Add
 * imports a file and returns the folder the builder hands back, Page reads a produced page, and
 * Check finishes and validates the book, so Check comes after the last Add. Other tests call the
 * cleanup pieces directly: XMLBase::CleanXhtml on hand-built trees, ImportDropsAttribute,
 * ThinCrowdedTags and FixMobiHtml.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <libxml/HTMLtree.h>

#include "epub_builder.h"
#include "epub_service.h"
#include "epubcheck.h"
#include "mobi/fix_mobi_html.h"
#include "nettle.h"
#include "test_folder.h"
#include "xml_base.h"

namespace {

const std::string kCorpus = CONVERTER_CORPUS_DIR;

// Writes the text byte for byte, including invalid bytes, so pages reach the importer unchanged.
void Write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Returns the file's bytes, or "" when it cannot be opened, so a missing file reads the same as an
// empty one.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Copies a corpus file to `to` and fails the current test if the copy returns nonzero.
void CopyCorpus(const std::string& from, const std::string& to) {
  ASSERT_EQ(CopyFileInto((kCorpus + "/" + from).c_str(), to.c_str()), 0) << from;
}

// One book of imported files, finished and checked.
struct Book {
  TempFolder work;
  EpubBuilder builder;
  std::vector<std::string> results;
  Book() { EXPECT_EQ(builder.Begin(work.path().c_str(), "Imported", "Someone"), 0); }
  // AddHtmlFile hands back a folder string that the caller frees with std::free. A null result
  // becomes "", which the image tests read as a page with no copied images.
  std::string Add(const std::string& html) {
    char* folder = nullptr;
    EXPECT_EQ(builder.AddHtmlFile(html.c_str(), &folder), 0) << html;
    std::string text = folder ? folder : "";
    std::free(folder);
    return text;
  }
  // Pages are numbered by import order, starting at 1.
  std::string Page(int n) { return Read(builder.TempDir() + "/OEBPS/page-" + std::to_string(n) + ".html"); }
  // Finish writes the EPUB and ExpectValidEpub checks it; a test calls this once, after its last
  // Add.
  void Check() {
    std::string epub = work / "book.epub";
    ASSERT_EQ(builder.Finish(epub.c_str()), 0);
    ExpectValidEpub(epub);
  }
};

}  // namespace

TEST(HtmlImport, EdgeCasesOfTheCleanUp) {
  TempFolder src;
  // The page refers to the first picture by a percent-escaped name and to the second by a name
  // that differs from the file's, yet both are expected as copies in the book.
  CopyCorpus("html/pandoc-standalone/images/fig-1.png", src / "my picture.png");
  CopyCorpus("html/pandoc-standalone/images/fig-3.gif", src / "hat s.gif");
  Write(src / "page.html",
        "<html><head><!-- note --><script>x()</script></head><body>"
        "<script>alert(1)</script><form><input name=q></form>"
        "<form><p>in a form<script>nested()</script><input name=r></p></form>"
        "<p>One <img src=\"my%20picture.png\" v:shapes=\"_x\"> two <img src=\"hat's.gif\"></p>"
        "<table border=\"0\"><tr><td style=\"x\">cell</td></tr></table>"
        "<table border=\"1\"><tr><td style=\"color:red\" width=\"20\">kept</td></tr></table>"
        "stray text<font color=red>red</font><center>mid</center><a name=\"here\">anchor</a>"
        "<o:p>word</o:p><mbp:pagebreak/><p align=\"center\">aligned</p><a href=\"#here\">back</a>"
        "<a href=\"#nowhere\">lost</a></body></html>");
  Book book;
  // Add returns the source folder because the page has images to copy.
  EXPECT_EQ(book.Add(src / "page.html"), src.path());
  std::string page = book.Page(1);
  // Scripts, forms and their contents, comments, the prefixed names v:, o: and mbp:,
  // presentational elements and attributes, and the link to a missing anchor must all be gone.
  for (const char* gone : {"script", "alert", "<form", "<input", "in a form", "nested", "note", "v:shapes", "<font", "<center",
                           "<a name", "o:p", "mbp:", "align=", "style=\"x\"", "width=", "#nowhere"})
    EXPECT_EQ(page.find(gone), std::string::npos) << gone << "\n" << page;
  // Expected to stay: loose body text wrapped in a p, the text of removed wrappers, and the named
  // anchor as an id with its link. A border-0 table is flattened to divs, while a border-1 table
  // keeps its cell without style and width. Images get an empty alt, and the page gets a
  // stylesheet link and a title named after itself.
  for (const char* kept : {"<p>stray text", "red", "mid", "id=\"here\"", "href=\"#here\"", "word", "kept",
                           "<div>cell</div>", "<td>kept</td>", "alt=\"\"", "href=\"main.css\"", "<title>page-1</title>"})
    EXPECT_NE(page.find(kept), std::string::npos) << kept << "\n" << page;
  // Copies under generated names, entered in the manifest.
  EXPECT_NE(page.find("src=\"page-1_1.png\""), std::string::npos) << page;
  EXPECT_NE(page.find("src=\"page-1_2.gif\""), std::string::npos) << page;
  book.Check();
}

TEST(HtmlImport, ElementNamesAreReadWhateverTheirCase) {
  // A tree not made by the HTML parser, which gives names in lower case: each
  // element in a div of its own, its text "x"; the names at the tables'
  // longest and just past them.
  struct Case {
    const char* name;
    const char* cleaned;
  };
  // Each name is the whole name of the div's only child. The saved body shows whether that element
  // was kept in lower case, turned into a div, unwrapped to its text, or dropped together with its
  // text.
  const Case cases[] = {
      {"BLOCKQUOTE", "<div><blockquote><p>x</p></blockquote></div>"},
      {"blockquotes", "<div>x</div>"},
      {"FigCaption", "<div><div>x</div></div>"},
      {"PlainText", "<div><div>x</div></div>"},
      {"Center", "<div><div>x</div></div>"},
      {"abcdefghijklmnopqrstuvwxyz0123456789", "<div>x</div>"},
      {"TBODY", "<div>x</div>"},
      {"Font", "<div>x</div>"},
      {"COLGROUP", "<div/>"},
      {"NoScript", "<div/>"},
      {"P", "<div><p>x</p></div>"},
      {"Li", "<div><div>x</div></div>"},
      {"h6", "<div><h6>x</h6></div>"},
      {"H7", "<div>x</div>"},
      {"SPAN", "<div><span>x</span></div>"},
      {"IMG", "<div/>"},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    XMLBase xml;
    ASSERT_EQ(xml.CreateDocument(), 0);
    ASSERT_EQ(xml.AddElement(nullptr, "html", nullptr), 0);
    xmlNodePtr body = xmlNewChild(xml.root, nullptr, BAD_CAST "body", nullptr);
    xmlNewChild(xmlNewChild(body, nullptr, BAD_CAST "div", nullptr), nullptr, BAD_CAST c.name, BAD_CAST "x");
    // Cleaning changes the tree in place; Save then writes it, so the result can be compared as
    // text.
    xml.CleanXhtml(folder.path().c_str());
    ASSERT_EQ(xml.Save((folder / "page.xml").c_str()), 0);
    std::string page = Read(folder / "page.xml");
    EXPECT_NE(page.find(std::string("<body>") + c.cleaned + "</body>"), std::string::npos) << c.name << "\n" << page;
  }
}

TEST(HtmlImport, ParsedDocumentsOddPartsGoAsTheyDid) {
  // A tree the HTML parser would not make: a link that holds an image (which
  // goes with the link), a comment inside an element called "comment", a
  // CDATA section, a form holding an image; a no-break space in the title.
  TempFolder src;
  CopyCorpus("html/pandoc-standalone/images/fig-1.png", src / "pic.png");
  // Built with libxml2 calls instead of parsing, so the tree can hold shapes the HTML parser never
  // produces.
  xmlDocPtr html = htmlNewDocNoDtD(nullptr, nullptr);
  xmlNodePtr top = xmlNewDocNode(html, nullptr, BAD_CAST "html", nullptr);
  xmlDocSetRootElement(html, top);
  xmlNodePtr body = xmlNewChild(top, nullptr, BAD_CAST "body", nullptr);
  xmlNodePtr link = xmlNewChild(body, nullptr, BAD_CAST "link", nullptr);
  xmlNewProp(xmlNewChild(link, nullptr, BAD_CAST "img", nullptr), BAD_CAST "src", BAD_CAST "pic.png");
  xmlNodePtr comment = xmlNewChild(body, nullptr, BAD_CAST "comment", BAD_CAST "in a comment element");
  xmlAddChild(comment, xmlNewDocComment(html, BAD_CAST "inner note"));
  xmlAddChild(body, xmlNewCDataBlock(html, BAD_CAST "cdata text", 10));
  xmlAddChild(body, xmlNewDocComment(html, BAD_CAST "outer note"));
  xmlNodePtr form = xmlNewChild(body, nullptr, BAD_CAST "FORM", nullptr);
  xmlNewProp(xmlNewChild(form, nullptr, BAD_CAST "img", nullptr), BAD_CAST "src", BAD_CAST "pic.png");
  xmlNodePtr p = xmlNewChild(body, nullptr, BAD_CAST "p", BAD_CAST "a\xC2\xA0" "b ");
  xmlNewProp(xmlNewChild(p, nullptr, BAD_CAST "IMG", nullptr), BAD_CAST "src", BAD_CAST "pic.png");
  Book book;
  // The page is given a path in the folder that holds pic.png, against which the img sources are
  // resolved.
  EXPECT_EQ(book.builder.AddHtmlDocument(html, (src / "page.html").c_str()), 0);
  std::string page = book.Page(1);
  // Neither page-1_1.png nor page-1_3.png may appear: only the image in the p reaches the page,
  // and the form's image takes no generated name.
  for (const char* gone : {"note", "cdata", "<form", "page-1_1.png", "page-1_3.png"})
    EXPECT_EQ(page.find(gone), std::string::npos) << gone << "\n" << page;
  // No link element may remain after the body's start tag.
  EXPECT_EQ(page.find("<link", page.find("<body")), std::string::npos) << page;
  // The link's name was taken before the image's.
  for (const char* kept : {"in a comment element", "<p>a  b <img src=\"page-1_2.png\" alt=\"\"/></p>"})
    EXPECT_NE(page.find(kept), std::string::npos) << kept << "\n" << page;
  book.Check();
}

TEST(HtmlImport, PageWithoutImagesGivesNull) {
  TempFolder src;
  Write(src / "plain.html", "<html><body><p>Just text &amp; more</p></body></html>");
  Book book;
  // With no image, AddHtmlFile gives a null folder, which Add turns into "".
  EXPECT_EQ(book.Add(src / "plain.html"), "");
  std::string page = book.Page(1);
  EXPECT_NE(page.find("<title>page-1</title>"), std::string::npos);
  EXPECT_NE(page.find("main.css"), std::string::npos);
  book.Check();
}

TEST(HtmlImport, CopiesOnlyFilesInsideTheSourceTree) {
  TempFolder top;
  MVMkdir((top / "book").c_str());
  MVMkdir((top / "book/sub").c_str());
  // The same picture is copied outside the book folder as secret.png and inside it as
  // sub/inside.png.
  CopyCorpus("html/pandoc-standalone/images/fig-1.png", top / "secret.png");
  CopyCorpus("html/pandoc-standalone/images/fig-1.png", top / "book/sub/inside.png");
  Write(top / "secret.css", "body { color: red }");
  Write(top / "book/toc.ncx", "not a book file");
  // The img elements reach secret.png by different routes: relative with "..", absolute, as a file
  // URL, and down a subfolder and back up. An HTTP address, a file inside the tree and a non-image
  // book file follow.
  Write(top / "book/page.html",
        "<html><head><link rel=stylesheet href=\"../secret.css\"></head><body>"
        "<p><img src=\"../secret.png\"><img src=\"" + top.path() + "/secret.png\"><img src=\"file://" + top.path() +
            "/secret.png\"><img src=\"sub/../../secret.png\"><img src=\"http://127.0.0.1/x.png\">"
            "<img src=\"sub/inside.png\"><img src=\"toc.ncx\"></p></body></html>");
  Book book;
  book.Add(top / "book/page.html");
  std::string page = book.Page(1);
  // No trace of the outside files may remain in the page, while at least one image from inside the
  // tree is copied.
  EXPECT_EQ(page.find("secret"), std::string::npos) << page;
  EXPECT_EQ(page.find("127.0.0.1"), std::string::npos) << page;
  EXPECT_NE(page.find("src=\"page-1_"), std::string::npos) << page;
  // Read gives "" for a missing file too, so before Finish the import must not have written
  // anything into toc.ncx; after Check the builder's own table of contents is there.
  EXPECT_EQ(Read(book.builder.TempDir() + "/OEBPS/toc.ncx"), "");  // written only by Finish
  book.Check();
  EXPECT_NE(Read(book.builder.TempDir() + "/OEBPS/toc.ncx").find("navMap"), std::string::npos);
}

TEST(HtmlImport, SameNamedImagesOfTwoFilesStayApartAndLocalLinksFollowThePages) {
  TempFolder src;
  MVMkdir((src / "a").c_str());
  MVMkdir((src / "b").c_str());
  CopyCorpus("html/pandoc-standalone/images/fig-1.png", src / "a/image001.png");
  CopyCorpus("html/pandoc-standalone/images/fig-4.png", src / "b/image001.png");
  Write(src / "a/one.html", "<html><body><p id=\"start\"><img src=\"image001.png\"></p></body></html>");
  Write(src / "b/two.html",
        "<html><body><p><img src=\"image001.png\"><a href=\"../a/one.html#start\">one</a>"
        "<a href=\"missing.html\">none</a></p></body></html>");
  Book book;
  book.Add(src / "a/one.html");
  book.Add(src / "b/two.html");
  // Both folders hold an image001.png with different contents; each copy is named after its page,
  // so its bytes must match its own source.
  std::string one = book.Page(1), two = book.Page(2);
  EXPECT_NE(one.find("src=\"page-1_1.png\""), std::string::npos) << one;
  EXPECT_NE(two.find("src=\"page-2_1.png\""), std::string::npos) << two;
  EXPECT_EQ(Read(book.builder.TempDir() + "/OEBPS/page-1_1.png"), Read(src / "a/image001.png"));
  EXPECT_EQ(Read(book.builder.TempDir() + "/OEBPS/page-2_1.png"), Read(src / "b/image001.png"));
  // The link to the other page's anchor must point to the new page name with the quote right after
  // it, and the link to a page outside the book loses its file name.
  EXPECT_NE(two.find("href=\"page-1.html\""), std::string::npos) << two;
  EXPECT_EQ(two.find("missing.html"), std::string::npos) << two;
  book.Check();
}

TEST(HtmlImport, LinksAheadFollowThePagesImportedLater) {
  TempFolder src;
  Write(src / "one.html",
        "<html><body><p><a href=\"two.html#end\">ahead</a> <a href=\"three.html\">never imported</a>"
        " <a href=\"two.html\">again</a></p><p>later-text href=\"later-0\"</p></body></html>");
  Write(src / "two.html", "<html><body><p id=\"end\"><a href=\"one.html\">back</a></p></body></html>");
  Write(src / "three.html", "<html><body><p>not in the book</p></body></html>");
  Book book;
  book.Add(src / "one.html");
  book.Add(src / "two.html");
  // Check runs before the pages are read, because links to two.html are only expected once the
  // book is finished, after two.html has been imported.
  book.Check();
  std::string one = book.Page(1), two = book.Page(2);
  size_t first = one.find("href=\"page-2.html\"");
  ASSERT_NE(first, std::string::npos) << one;
  EXPECT_NE(one.find("href=\"page-2.html\"", first + 1), std::string::npos) << one;
  EXPECT_EQ(one.find("three.html"), std::string::npos) << one;
  size_t links = 0;
  // Counts anchors that start with an href; the anchor to three.html keeps its text but has no
  // href.
  for (size_t at = one.find("<a href="); at != std::string::npos; at = one.find("<a href=", at + 1)) ++links;
  EXPECT_EQ(links, 2u) << one;  // the link to three.html has none
  EXPECT_NE(one.find("later-text href=\"later-0\""), std::string::npos) << one;  // text stays as written
  EXPECT_NE(two.find("href=\"page-1.html\""), std::string::npos) << two;
}

TEST(HtmlImport, RealPagesMakeValidBooks) {
  TempFolder src;
  // The CJK page is padded with repeated paragraphs until it passes 9 KiB.
  std::string cjk = "<html><head><meta charset=\"utf-8\"><title>\xE4\xB8\xAD\xE6\x96\x87</title></head><body>";
  while (cjk.size() < 9 * 1024) cjk += "<p>\xE8\x8A\xB1\xE5\x9B\xAD\xE9\x87\x8C\xE7\x9A\x84\xE7\x8E\xAB\xE7\x91\xB0\xE3\x80\x82</p>\n";
  cjk += "</body></html>";
  Write(src / "cjk.html", cjk);
  struct Case {
    std::string path;
    const char* expect;
    const char* absent;
  } cases[] = {
      {kCorpus + "/html/site/office-style-smart-tags.html", "", "o:p"},
      {kCorpus + "/html/windows-1252-meta-charset.html", "\xC3", "\xEF\xBF\xBD"},
      {src / "cjk.html", "\xE8\x8A\xB1\xE5\x9B\xAD", "\xEF\xBF\xBD"},
      {kCorpus + "/html/broken-markup.html", "", "foo:bar"},
  };
  // Each page gets a book of its own. `expect` must appear and `absent` must not; an empty
  // `expect` is always found.
  for (const auto& c : cases) {
    Book book;
    book.Add(c.path);
    std::string page = book.Page(1);
    EXPECT_NE(page.find(c.expect), std::string::npos) << c.path;
    EXPECT_EQ(page.find(c.absent), std::string::npos) << c.path << page;
    book.Check();
  }
}

TEST(HtmlImport, DropsAttributesOnlyWhereThePageNeverHasThem) {
  struct Case {
    const char* element;
    const char* name;
    const char* value;
    bool dropped;
  };
  const Case cases[] = {
      {"p", "height", "1em", true},          {"font", "size", "5", true},
      {"div", "align", "right", true},       {"p", "id", "a", false},
      {"span", "style", "s", false},         {"img", "width", "10", false},
      {"td", "width", "3", false},           {"blockquote", "cite", "c", false},
      {"a", "rel", "x", false},              {"table", "border", "0", false},
      {"meta", "content", "x", false},       {"p", "nowrap", "nowrap", false},
      {"p", "title", "a & b", false},        {"p", "data", "a & b", false},
      {"p", "href", "a b", false},           {"p", "width", nullptr, false},
      {"p", "xml:lang", "en", false},        {"p", "width", "Caf\xE9", false},
  };
  // ImportDropsAttribute decides for one element, attribute and value. The cases cover a null
  // value, a value with a byte that is not valid UTF-8, and xml:lang, all of which are kept; only
  // height on p, size on font and align on div are dropped.
  for (const Case& c : cases)
    EXPECT_EQ(ImportDropsAttribute(BAD_CAST c.element, BAD_CAST c.name, BAD_CAST c.value), c.dropped)
        << c.element << " " << c.name;
}

TEST(HtmlImport, RemoveCommentsNeedsANode) {
  XMLBase xml;
  // A null node is refused with code 415.
  EXPECT_EQ(xml.RemoveComments(nullptr), 415);
}

TEST(HtmlImport, DirectionAndLanguageStayWhereThePageHasThem) {
  TempFolder src;
  struct Case {
    const char* html;  // the page's markup from its html element on
    std::vector<const char*> kept, gone;
  } cases[] = {
      {"<html dir=\"RTL\" lang=\"ar\"><body dir=\"rtl\" class=\"x\"><p>\xD8\xA3\xD9\x86\xD8\xA7.</p></body></html>",
       {"<html xmlns=\"http://www.w3.org/1999/xhtml\" dir=\"rtl\" xml:lang=\"ar\">", "<body dir=\"rtl\">"},
       {"class=", " lang="}},
      {"<html><body><div dir=\"rtl\" lang=\"ar-MA\" style=\"a\">t</div><table border=\"0\" dir=\"rtl\"><tr>"
       "<td dir=\"ltr\" lang=\"en\">c</td></tr></table></body></html>",
       {"<div dir=\"rtl\" xml:lang=\"ar-MA\">t</div>", "<div dir=\"rtl\"><div><div dir=\"ltr\" xml:lang=\"en\">c</div>"},
       {"style="}},
      {"<html><body><p dir=\"ltr\" xml:lang=\"en\" lang=\"de\">a <span lang=\"en us\" dir=\"auto\">b</span> "
       "<bdo>c</bdo> <bdo dir=\"rtl\">d</bdo></p></body></html>",
       {"<p dir=\"ltr\" xml:lang=\"en\">a <span>b</span> c <bdo dir=\"rtl\">d</bdo></p>"},
       {"lang=\"de\"", "<bdo>"}},
      {"<html><body><p dir=\"rtl\">a<br dir=\"rtl\" lang=\"ar\" class=\"c\">b<br xml:lang=\"en\"/>c</p></body></html>",
       {"<p dir=\"rtl\">a<br class=\"c\"/>b<br/>c</p>"},
       {"<br dir", "<br xml:lang"}},
      // Blocks XHTML 1.1 wants content in.
      {"<html><body><p>Quoted:</p><blockquote></blockquote><blockquote> <blockquote/></blockquote><dl> </dl>"
       "<table border=\"1\"><tr> </tr></table></body></html>",
       {"<blockquote><p/></blockquote>", "<blockquote> <blockquote><p/></blockquote></blockquote>", "<tr> <td/></tr>"},
       {"<dl"}},
  };
  // All five cases share one book, so page N is the Nth case's page. The pages must show lowered
  // dir values and lang written as xml:lang, a body's class dropped, dir and lang dropped from br,
  // a lang with a space and dir=auto dropped from span, a bdo without dir unwrapped, empty blocks
  // given an empty p or td, and an empty dl removed.
  Book book;
  int n = 0;
  for (const Case& c : cases) {
    std::string name = "page-" + std::to_string(++n) + ".html";
    Write(src / name, c.html);
    book.Add(src / name);
    std::string page = book.Page(n);
    for (const char* text : c.kept) EXPECT_NE(page.find(text), std::string::npos) << text << "\n" << page;
    for (const char* text : c.gone) EXPECT_EQ(page.find(text), std::string::npos) << text << "\n" << page;
  }
  book.Check();
}

TEST(FixMobiHtml, CoverTakesThePlaceOfTheImageElement) {
  TempFolder dir;
  // The page has an image element, two img elements with recindex values, and a second html
  // element after the first.
  Write(dir / "tmp.html", "<html><body><image/><p><img recindex=\"00002\"/><img recindex=\"-1\"/></p></body></html><html></html>");
  // The list holds image_1.jpg twice. The test expects both names to appear as img sources, no
  // recindex to remain, and the list's first entry to be emptied.
  std::vector<std::string> images{"image_1.jpg", "image_1.jpg", "image_2.gif"};
  ASSERT_EQ(FixMobiHtml((dir / "tmp.html").c_str(), "utf-8", images), 0);
  std::string html = Read(dir / "tmp.html");
  EXPECT_NE(html.find("<img src=\"image_1.jpg\">"), std::string::npos) << html;
  EXPECT_NE(html.find("<img src=\"image_2.gif\">"), std::string::npos) << html;
  EXPECT_EQ(html.find("recindex"), std::string::npos);
  EXPECT_EQ(images[0], "");
  // A file that does not exist gives 402.
  EXPECT_EQ(FixMobiHtml((dir / "none.html").c_str(), "utf-8", images), 402);
}

namespace {

// Nesting far past the parser's default limit of 256: the corpus file opens a
// font element in every paragraph and never closes it; the made ones nest
// 100,000 elements, closed or left open.
std::vector<std::pair<std::string, std::vector<std::string>>> DeepFiles(const TempFolder& src) {
  // Nests 100,000 levels in two made files: a closed run of divs followed by a paragraph, and an
  // unclosed run of span and b pairs ending at the body's end tag.
  const int kDeep = 100000;
  std::string closed = "<html><body>", open = "<html><body>";
  for (int i = 0; i < kDeep; ++i) closed += "<div>";
  closed += "bottom of the divs";
  for (int i = 0; i < kDeep; ++i) closed += "</div>";
  closed += "<p>after the divs</p></body></html>";
  for (int i = 0; i < kDeep; ++i) open += "<span><b>";
  open += "bottom of the spans</body></html>";
  Write(src / "closed.html", closed);
  Write(src / "open.html", open);
  std::vector<std::string> paragraphs;
  // The corpus file is checked for each of its 300 paragraph markers and the final marker. The
  // trailing space keeps "para 1 " from matching inside "para 10".
  for (int i = 0; i < 300; ++i) paragraphs.push_back("para " + std::to_string(i) + " ");
  paragraphs.push_back("THE-END-MARKER");
  return {{kCorpus + "/hostile/html-unclosed-font-300.html", paragraphs},
          {src / "closed.html", {"bottom of the divs", "after the divs"}},
          {src / "open.html", {"bottom of the spans"}}};
}

}  // namespace

TEST(HtmlImport, DeepNestingReachesTheBookWhole) {
  TempFolder src;
  for (const auto& file : DeepFiles(src)) {
    SCOPED_TRACE(file.first);
    Book book;
    book.Add(file.first);
    std::string page = book.Page(1);
    for (const std::string& text : file.second) ASSERT_NE(page.find(text), std::string::npos) << text;
    // Only the corpus file's book is finished and validated; the made files are checked for their
    // text alone.
    if (file.first.find("hostile") != std::string::npos) book.Check();
  }
}

TEST(HtmlImport, PagesWithoutContentAreValidButMakeNoBookAlone) {
  TempFolder src;
  Write(src / "frameset.html",
        "<html><head><title>Frames</title></head><frameset cols=\"50%,50%\"><frame src=\"a.html\">"
        "<frame src=\"b.html\"></frameset></html>");
  Write(src / "empty.html", "");
  Write(src / "blank.html", "<html><body>  \n </body></html>");
  Write(src / "text.html", "<html><body><p>Some text</p></body></html>");
  // Each contentless page alone gives a page whose body holds an empty p, yet Finish refuses that
  // book with EPUB_ERR_NO_PAGE and writes no EPUB. Followed by a page of text, the same import
  // makes a valid book.
  for (const char* name : {"frameset.html", "empty.html", "blank.html"}) {
    SCOPED_TRACE(name);
    Book alone;
    alone.Add(src / name);
    EXPECT_NE(alone.Page(1).find("<p/></body>"), std::string::npos) << alone.Page(1);
    EXPECT_EQ(alone.builder.Finish((alone.work / "alone.epub").c_str()), EPUB_ERR_NO_PAGE);
    EXPECT_FALSE(MVIsFileExists((alone.work / "alone.epub").c_str()));

    Book withText;
    withText.Add(src / name);
    withText.Add(src / "text.html");
    withText.Check();
  }
}

TEST(HtmlImport, ThinsOnlyTheCrowdedTagsItReadsAsTheParserDoes) {
  // Builds n attributes, data-0 to data-(n-1), each value holding a '>' inside quotes, so a scan
  // that ended tags at any '>' would cut them short.
  auto many = [](int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += " data-" + std::to_string(i) + "=\"v>" + std::to_string(i) + "\"";
    return text;
  };
  // 65 attributes are thinned while 64 are left alone, so the limit lies between the two.
  const std::string crowd = many(65), few = many(64);
  struct Case {
    const char* what;
    std::string html;
    std::string thinned;  // "": left as it is
  } cases[] = {
      {"a crowded tag keeps the first of each name the page reads",
       "<p ID=\"a\"" + crowd + " id=\"b\" flag CLASS = 'c' u=plain style=x>t</p>",
       "<p ID=\"a\" CLASS = 'c' style=x>t</p>"},
      {"an empty element", "<br" + crowd + " class=\"c\"/>", "<br class=\"c\"/>"},
      {"a tag of a few attributes", "<p" + few + ">t</p>", ""},
      {"in a comment", "<!-- <p" + crowd + "> -->", ""},
      {"in a script's text", "<script>var s = '<p" + crowd + ">';</script>", ""},
      {"after a script's text", "<script>a < b; x</ y;</script><p" + crowd + ">", "<script>a < b; x</ y;</script><p >"},
      {"after a document type and a processing instruction",
       "<?xml version=\"1.0\"?><!DOCTYPE html><i" + crowd + ">", "<?xml version=\"1.0\"?><!DOCTYPE html><i >"},
      {"after a document type of quoted literals",
       "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" \"http://x/a>b\"><i" + crowd + ">",
       "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" \"http://x/a>b\"><i >"},
      {"in a file with a zero byte", std::string("<i", 2) + crowd + std::string(">\0", 2), ""},
      {"after a quote left open", "<p title=\"a><p" + crowd + ">", ""},
      {"after a bogus attribute", "<p ?x><p" + crowd + ">", ""},
      {"after an end tag read otherwise", "</p x><p" + crowd + ">", ""},
      {"only the tags before what is read otherwise", "<b" + crowd + "><!x><i" + crowd + ">",
       "<b ><!x><i" + crowd + ">"},
  };
  // ThinCrowdedTags returns true only when it rewrote something, and otherwise leaves `out` empty.
  // In the first case ID, CLASS and style are kept as written, id="b" goes as a second id, and the
  // other attributes go.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string out;
    EXPECT_EQ(ThinCrowdedTags(c.html, &out), !c.thinned.empty());
    EXPECT_EQ(out, c.thinned);
  }
}

TEST(HtmlImport, ATagOfManyAttributesGivesThePageOfItsReadAttributes) {
  // 200,000 attributes on one element, which the parser alone would take
  // minutes over, give the page that the element with only the attributes
  // the page reads gives.
  TempFolder src;
  std::string junk;
  // Every 1000th position, starting at 0, gives a bare data-N followed by class="late" in place of
  // a value, so class appears 200 times; the plain page keeps one class="late" where the first one
  // came.
  for (int i = 0; i < 200000; ++i) junk += " data-" + std::to_string(i) + (i % 1000 ? "=\"v\"" : " class=\"late\"");
  Write(src / "crowded.html", "<html><body><p id=\"a\" title=\"t\"" + junk + " style=\"color:red\">Hello <a href=\"#a\"" +
                                  junk + ">back</a></p></body></html>");
  Write(src / "plain.html",
        "<html><body><p id=\"a\" title=\"t\" class=\"late\" style=\"color:red\">Hello <a href=\"#a\" class=\"late\">"
        "back</a></p></body></html>");
  auto page = [](const std::string& file) {
    Book book;
    book.Add(file);
    std::string text = book.Page(1);
    size_t uuid = text.find("urn:uuid:");
    // Each book gets a different identifier, so the urn:uuid value is cut out before the two pages
    // are compared.
    if (uuid != std::string::npos) text.erase(uuid, text.find('"', uuid) - uuid);
    return text;
  };
  std::string crowded = page(src / "crowded.html");
  EXPECT_NE(crowded.find("<p id=\"a\" title=\"t\" class=\"late\" style=\"color:red\">"), std::string::npos) << crowded;
  // Thinning must leave the whole page identical to the plain one, not just the p tag.
  EXPECT_EQ(crowded, page(src / "plain.html"));
}
