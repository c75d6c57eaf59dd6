/*
 * Tests for EPUB file writing. Some tests call the free functions on an EpubDocumentSet directly,
 * and others build whole books through EpubBuilder's Begin, NewPage, AddTextLine, EndPage and
 * Finish sequence. The saved files are then checked byte for byte or read back with XPath. Two
 * tests build the same content twice: once through the set's packed writers, and once as libxml2
 * nodes through XMLBase's AddElement and SetContent. They require both saves to give identical
 * files. Values and SavedValues collect node text from a loaded document or from a saved file.
 */
#include "epub_document_set.h"

#include "epub_builder.h"
#include "epub_service.h"
#include "nettle.h"
#include "test_folder.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

// Prefix, including its newline, that every saved XML file here is expected to begin with.
const char kXmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Each fixed file must match its text exactly. A writer aimed at a folder that was never created
// must return its own error code.
TEST(EpubDocumentsTest, FixedFilesHaveTheirExactBytes) {
  TempFolder folder;
  ASSERT_EQ(WriteMimetypeFile((folder / "mimetype").c_str()), 0);
  // The mimetype text ends with no newline, unlike the XML and CSS files.
  EXPECT_EQ(ReadFile(folder / "mimetype"), "application/epub+zip");
  ASSERT_EQ(WriteContainerXml((folder / "container.xml").c_str()), 0);
  EXPECT_EQ(ReadFile(folder / "container.xml"),
            std::string(kXmlDeclaration) +
                "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">"
                "<rootfiles><rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/>"
                "</rootfiles></container>\n");
  ASSERT_EQ(WriteMainCssFile((folder / "main.css").c_str()), 0);
  EXPECT_EQ(ReadFile(folder / "main.css"),
            "body {\n display: block;\n font-size: 1em;\n margin-bottom: 0;\nmargin-left: 5pt;\nmargin-right: 5pt;\n"
            "margin-top: 0;\npadding-left: 0;\npadding-right: 0\n}\np.text {\ndisplay: block;\ntext-indent: 1em;\n"
            "margin-bottom:1em;\nmargin-left: 0;\nmargin-right: 0;\nmargin-top: 1em;\n}\ndiv.div1 {\nwidth: 100%\n}\n"
            "img.img1 {\nwidth: 100%\n}\n");
  // The folder "no" is never created, so opening the target fails. The two writers report
  // different codes for that.
  EXPECT_EQ(WriteMimetypeFile((folder / "no/mimetype").c_str()), EPUB_ERR_OPEN);
  EXPECT_EQ(WriteMainCssFile((folder / "no/main.css").c_str()), EPUB_ERR_CSS);
}

// The extension match ignores case, as the .XHTML, .JPG and .Gif cases show. A name with no dot
// yields an empty type. The last case pins what a dot in a folder name yields.
TEST(EpubDocumentsTest, MediaTypesFollowTheLowerCasedExtension) {
  struct Case {
    const char* href;
    const char* type;
  };
  const Case cases[] = {
      {"page-1.html", "application/xhtml+xml"}, {"a.htm", "application/xhtml+xml"},
      {"a.XHTML", "application/xhtml+xml"},     {"images/a.jpg", "image/jpeg"},
      {"images/a.JPG", "image/jpeg"},           {"images/a.jpeg", "image/jpeg"},
      {"images/a.png", "image/png"},            {"images/a.Gif", "image/gif"},
      {"images/a.svg", "image/svg+xml"},        {"main.css", "text/css"},
      {"toc.ncx", "application/x-dtbncx+xml"},  {"images/noextension", ""},
      {"images.d/noextension", "image/d/noextension"},
  };
  // Streaming the href names the failing case in the test output.
  for (const Case& c : cases) EXPECT_EQ(MediaTypeOf(c.href), c.type) << c.href;
}

// An href with no extension gets an empty media type. AddManifestItem still returns 0 but adds
// neither an item nor a spine itemref.
TEST(EpubDocumentsTest, HrefWithoutExtensionAddsNoItem) {
  EpubDocumentSet set;
  ASSERT_EQ(CreateOpf(&set, "t", "a", "urn:uuid:x"), 0);
  ASSERT_EQ(AddManifestItem(&set, "x", "noextension"), 0);
  EXPECT_EQ(XPathFind(set.opf->doc, "//item[@id='x']"), nullptr);
  EXPECT_EQ(XPathFind(set.opf->doc, "//itemref"), nullptr);
}

// A default set holds no page, OPF or NCX document, so each writer fails. SavePage reports -1
// where the others return EPUB_ERR_NO_PAGE.
TEST(EpubDocumentsTest, WritersNeedTheirDocument) {
  EpubDocumentSet empty;
  EXPECT_EQ(WriteParagraph(&empty, "x"), EPUB_ERR_NO_PAGE);
  EXPECT_EQ(WriteImageDiv(&empty, "x"), EPUB_ERR_NO_PAGE);
  EXPECT_EQ(SavePage(&empty, "/tmp/x.html"), -1);
  EXPECT_EQ(SaveNcx(&empty, "/tmp/x.ncx"), EPUB_ERR_NO_PAGE);
  EXPECT_EQ(SaveOpf(&empty, "/tmp/x.opf"), EPUB_ERR_NO_PAGE);
}

// Values of one attribute over the nodes an expression finds.
std::vector<std::string> Values(XMLBase* xml, const char* expression) {
  // Collects each found node's text content, which for an attribute node is its value. Returns an
  // empty vector when XPathFind finds nothing.
  std::vector<std::string> out;
  xmlXPathObjectPtr found = XPathFind(xml->doc, expression);
  if (!found) return out;
  for (int i = 0; i < found->nodesetval->nodeNr; ++i) {
    xmlChar* text = xmlNodeGetContent(found->nodesetval->nodeTab[i]);
    // A node without content contributes an empty string, so the result keeps one entry per node.
    out.push_back(text ? reinterpret_cast<const char*>(text) : "");
    xmlFree(text);
  }
  xmlXPathFreeObject(found);
  return out;
}

// Builds a two-page book and compares the OPF, the NCX and the second page exactly. The ampersands
// in the title and author must come out as &amp;.
TEST(EpubDocumentsTest, TwoPageBookHasItsManifestSpineAndNavigation) {
  TempFolder folder;
  EpubBuilder builder;
  ASSERT_EQ(builder.Begin(folder.path().c_str(), "Salt & Pepper", "Ann & Bob"), 0);
  for (int page = 0; page < 2; ++page) {
    ASSERT_EQ(builder.NewPage(), 0);
    // The line's trailing newline shows up as a trailing space inside the paragraph, as the page-2
    // check below expects.
    ASSERT_EQ(builder.AddTextLine("A line & more\n"), 0);
    ASSERT_EQ(builder.EndPage(), 0);
  }
  ASSERT_EQ(builder.Finish((folder / "book.epub").c_str()), 0);
  // The unpacked files stay readable under tempDir after Finish.
  std::string opf = ReadFile(builder.tempDir + "/OEBPS/content.opf");
  std::string ncx = ReadFile(builder.tempDir + "/OEBPS/toc.ncx");
  std::smatch uid;
  // The identifier is a random version-4 UUID, so only its shape is matched: version digit 4 and
  // variant digit 8, 9, a or b. The captured value is then spliced into both expected texts.
  ASSERT_TRUE(std::regex_search(opf, uid, std::regex(
      "<dc:identifier id=\"bookid111\">(urn:uuid:[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12})</dc:identifier>")));
  const std::string id = uid[1];
  EXPECT_EQ(opf,
            std::string(kXmlDeclaration) +
                "<package xmlns=\"http://www.idpf.org/2007/opf\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                "unique-identifier=\"bookid111\" version=\"2.0\"><metadata><dc:title>Salt &amp; Pepper</dc:title>"
                "<dc:creator>Ann &amp; Bob</dc:creator><dc:language>en</dc:language>"
                "<dc:identifier id=\"bookid111\">" + id + "</dc:identifier></metadata><manifest>"
                "<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>"
                "<item id=\"CSS\" href=\"main.css\" media-type=\"text/css\"/>"
                "<item id=\"page-1\" href=\"page-1.html\" media-type=\"application/xhtml+xml\"/>"
                "<item id=\"page-2\" href=\"page-2.html\" media-type=\"application/xhtml+xml\"/></manifest>"
                "<spine toc=\"ncx\"><itemref idref=\"page-1\"/><itemref idref=\"page-2\"/></spine></package>\n");
  // NavPoint ids count from c0 while playOrder counts from 1. Each label is the page number.
  EXPECT_EQ(ncx,
            std::string(kXmlDeclaration) +
                "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\"><head>"
                "<meta name=\"dtb:uid\" content=\"" + id + "\"/><meta name=\"dtb:depth\" content=\"2\"/>"
                "<meta name=\"dtb:totalPageCount\" content=\"0\"/><meta name=\"dtb:maxPageNumber\" content=\"0\"/>"
                "</head><docTitle><text>Salt &amp; Pepper</text></docTitle><navMap>"
                "<navPoint id=\"c0\" playOrder=\"1\"><navLabel><text>1</text></navLabel><content src=\"page-1.html\"/></navPoint>"
                "<navPoint id=\"c1\" playOrder=\"2\"><navLabel><text>2</text></navLabel><content src=\"page-2.html\"/></navPoint>"
                "</navMap></ncx>\n");
  // A builder page's title is its page number, here "2".
  EXPECT_EQ(ReadFile(builder.tempDir + "/OEBPS/page-2.html"),
            std::string(kXmlDeclaration) +
                "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>2</title><meta name=\"Adept.resource\"/>"
                "<link rel=\"stylesheet\" type=\"text/css\" href=\"main.css\"/></head><body>"
                "<p class=\"text\">A line &amp; more </p></body></html>\n");
}

// CreateOpf writes no guide. AddCoverEntries adds the cover-image item, typed from the image's
// extension, and a "title" item for the cover page. It also adds that page's itemref, a guide
// reference of type cover, and a cover meta.
TEST(EpubDocumentsTest, CoverEntriesFollowTheImageAndMakeTheGuide) {
  EpubDocumentSet set;
  ASSERT_EQ(CreateOpf(&set, "t", "a", "urn:uuid:x"), 0);
  EXPECT_EQ(XPathFind(set.opf->doc, "//guide"), nullptr);  // no empty guide
  ASSERT_EQ(AddCoverEntries(&set, "cover.html", "images/cover.png"), 0);
  EXPECT_EQ(Values(set.opf, "//item[@id='cover-image']/@media-type"), std::vector<std::string>{"image/png"});
  EXPECT_EQ(Values(set.opf, "//item[@id='title']/@href"), std::vector<std::string>{"cover.html"});
  EXPECT_EQ(Values(set.opf, "//spine/itemref/@idref"), std::vector<std::string>{"title"});
  EXPECT_EQ(Values(set.opf, "/package/guide/reference/@type"), std::vector<std::string>{"cover"});
  EXPECT_EQ(Values(set.opf, "//meta[@name='cover']/@content"), std::vector<std::string>{"cover-image"});
}

// The manifest, spine and navigation entries are kept packed and written at
// save time: they must come out as libxml2 writes the same elements as nodes.
TEST(EpubDocumentsTest, PackedEntriesAreSavedAsTheirNodesWouldBe) {
  TempFolder folder;
  // The hrefs carry markup characters, tab, newline, CR, valid UTF-8, a lone 0xFF byte, a control
  // byte and an already escaped "&amp;". Escaping must match libxml2 for each one.
  const char* const hrefs[] = {
      "page-1.html", "a&b.html", "x<y>z.html", "q\"uote.jpg", "tab\there.png", "line\nfeed.html",
      "cr\rhere.gif", "caf\xC3\xA9 au lait.html", "bad\xFF.png", "ctl\x01.svg", "&amp;.css",
  };
  // Pages in runs of following numbers, broken by other entries and by gaps.
  const std::vector<int> pagesBefore[] = {{1, 2, 3}, {4}, {}, {6, 7, 9, 10, 11}, {12}, {13, 14}, {}, {99, 100, 101}};
  // packed uses the entry writers. opfNodes and ncxNodes each build just one document as plain
  // nodes.
  EpubDocumentSet packed, opfNodes, ncxNodes;
  ASSERT_EQ(CreateOpf(&packed, "T", "A", "urn:uuid:x"), 0);
  ASSERT_EQ(CreateNcx(&packed, "T", "urn:uuid:x"), 0);
  ASSERT_EQ(CreateOpf(&opfNodes, "T", "A", "urn:uuid:x"), 0);
  ASSERT_EQ(CreateNcx(&ncxNodes, "T", "urn:uuid:x"), 0);
  std::vector<std::pair<std::string, int>> entries;  // href, and the page number for a page
  // Before hrefs[k], the pages of pagesBefore[k] are placed, so page runs are broken by other
  // entries. There are 11 hrefs but only 8 groups, so the last three hrefs have no pages before
  // them. hrefs[0] is "page-1.html" entered as a plain item after page 1, so the same href appears
  // twice under different ids.
  for (size_t k = 0; k < std::size(hrefs); ++k) {
    if (k < std::size(pagesBefore))
      for (int n : pagesBefore[k]) entries.emplace_back("page-" + std::to_string(n) + ".html", n);
    entries.emplace_back(hrefs[k], 0);
  }
  // A run longer than the block the runs are written in.
  for (int n = 102; n < 2000; ++n) entries.emplace_back("page-" + std::to_string(n) + ".html", n);
  int order = 0;
  for (const auto& [hrefText, page] : entries) {
    const char* href = hrefText.c_str();
    // Plain entries get "id " plus their href, so no id can clash with a page id.
    std::string id = page ? "page-" + std::to_string(page) : std::string("id ") + href;
    // order counts every entry from 1 and serves as its playOrder.
    ++order;
    if (page) {
      ASSERT_EQ(AddPageItem(&packed, page), 0);
      ASSERT_EQ(AddPageNavPoint(&packed, order, page), 0);
    } else {
      ASSERT_EQ(AddManifestItem(&packed, id.c_str(), href), 0);
      // A plain entry's nav label is order + 1, matching the third argument here and the label
      // text set below.
      ASSERT_EQ(AddNavPoint(&packed, order, order + 1, href), 0);
    }
    XmlAttributeList item;
    item.Add("id", id).Add("href", href).Add("media-type", MediaTypeOf(href));
    ASSERT_EQ(opfNodes.opf->AddElement("manifest", "item", item.head()), 0);
    // Only XHTML entries get a spine itemref, so the packed writers must make the same choice per
    // media type.
    if (MediaTypeOf(href) == "application/xhtml+xml") {
      XmlAttributeList itemref;
      itemref.Add("idref", id);
      ASSERT_EQ(opfNodes.opf->AddElement("spine", "itemref", itemref.head()), 0);
    }
    XmlAttributeList point;
    point.Add("id", "c" + std::to_string(order - 1)).Add("playOrder", std::to_string(order));
    ASSERT_EQ(ncxNodes.ncx->AddElement("navMap", "navPoint", point.head()), 0);
    ASSERT_EQ(ncxNodes.ncx->AddElement("navPoint", "navLabel", nullptr), 0);
    ASSERT_EQ(ncxNodes.ncx->AddElement("navLabel", "text", nullptr), 0);
    // A page's label is its number. A plain entry's label is order + 1. For example, "page-1.html"
    // as the 4th entry is labelled 5.
    ASSERT_EQ(ncxNodes.ncx->SetContent("navLabel/text", std::to_string(page ? page : order + 1).c_str()), 0);
    XmlAttributeList content;
    content.Add("src", href);
    ASSERT_EQ(ncxNodes.ncx->AddElement("navPoint", "content", content.head()), 0);
  }
  ASSERT_EQ(SaveOpf(&packed, (folder / "packed.opf").c_str()), 0);
  ASSERT_EQ(SaveNcx(&packed, (folder / "packed.ncx").c_str()), 0);
  ASSERT_EQ(opfNodes.opf->Save((folder / "nodes.opf").c_str()), 0);
  ASSERT_EQ(ncxNodes.ncx->Save((folder / "nodes.ncx").c_str()), 0);
  // The files are compared as whole byte strings, so element order, escaping and layout must all
  // agree.
  EXPECT_EQ(ReadFile(folder / "packed.opf"), ReadFile(folder / "nodes.opf"));
  EXPECT_EQ(ReadFile(folder / "packed.ncx"), ReadFile(folder / "nodes.ncx"));
}

// A page's paragraphs and images are kept packed as well, and a numbered
// page without a document of its own comes out as the one with it.
TEST(EpubDocumentsTest, PackedPageIsSavedAsItsNodesWouldBe) {
  TempFolder folder;
  // The texts cover empty and blank strings, markup characters, entity references both known and
  // unknown, "]]>", control bytes and an invalid byte.
  const char* const texts[] = {
      "", " ", "plain", "Salt &amp; Pepper", "a<b>c", "cr\rlf\n tab\t", "\"quoted\" 'single'",
      "caf\xC3\xA9", "bad\xFF byte", "ctl\x01\x1f", "]]>", "&amp;amp;", "&lt;kept as a reference&gt;",
      "&unknown; & bare", "after", "&amp;",
  };
  const struct {
    int number;     // 0: a page titled "P"
    size_t texts;   // how many of the texts it holds
  } cases[] = {{0, std::size(texts)}, {7, std::size(texts)}, {12, 12}, {3, 0}, {40, 1}};
  for (const auto& c : cases) {
    const std::string title = c.number ? std::to_string(c.number) : "P";
    EpubDocumentSet packed, nodes;
    // A numbered page must come out as a page created with its number as the title text.
    ASSERT_EQ(c.number ? CreateNumberedPage(&packed, c.number) : CreatePage(&packed, "P"), 0);
    ASSERT_EQ(CreatePage(&nodes, title.c_str()), 0);
    for (size_t k = 0; k < c.texts; ++k) {
      const char* text = texts[k];
      ASSERT_EQ(WriteParagraph(&packed, text), 0);
      XmlAttributeList p;
      p.Add("class", "text");
      ASSERT_EQ(nodes.page->AddElement("body", "p", p.head()), 0);
      ASSERT_EQ(nodes.page->SetContent("p", text), 0);
      // Texts starting with 'a' or '&' also get an image div. Their src is built from the text, so
      // the odd characters reach attributes too. All 16 texts give 6 images, and the first 12 give
      // 2.
      if (text[0] == 'a' || text[0] == '&') {
        std::string src = std::string("images/") + text + ".png";
        ASSERT_EQ(WriteImageDiv(&packed, src.c_str()), 0);
        XmlAttributeList div;
        div.Add("class", "div1");
        ASSERT_EQ(nodes.page->AddElement("body", "div", div.head()), 0);
        XmlAttributeList img;
        img.Add("src", src).Add("alt", "").Add("class", "img1");
        ASSERT_EQ(nodes.page->AddElement("div", "img", img.head()), 0);
      }
    }
    ASSERT_EQ(SavePage(&packed, (folder / "packed.html").c_str()), 0);
    ASSERT_EQ(nodes.page->Save((folder / "nodes.html").c_str()), 0);
    // Title and count identify which case failed.
    EXPECT_EQ(ReadFile(folder / "packed.html"), ReadFile(folder / "nodes.html")) << title << " " << c.texts;
  }
}

// Values of one attribute over the nodes an expression finds in a saved file.
std::vector<std::string> SavedValues(const std::string& path, const char* expression) {
  // Any parse failure returns the single marker entry, so a comparison fails visibly instead of
  // matching an empty list.
  xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_HUGE);
  if (!doc) return {"(not XML)"};
  XMLBase xml;
  xml.doc = doc;  // freed with xml
  // Values copies each string into its result before xml is destroyed.
  return Values(&xml, expression);
}

// A long book whose cover arrives halfway: every page in its place, the
// cover's entries between the pages they came between.
TEST(EpubDocumentsTest, LongBookListsEveryPageInOrderAroundTheCover) {
  // The cover is added just before page 750 of 1500 begins. Its items and spine entry must
  // therefore sit between page-749 and page-750, while every page keeps its own number.
  TempFolder folder;
  EpubBuilder builder;
  ASSERT_EQ(builder.Begin(folder.path().c_str(), "Long", "A"), 0);
  const int pages = 1500;
  std::vector<std::string> items = {"ncx", "CSS"}, spine, order, labels, sources;
  for (int n = 1; n <= pages; ++n) {
    if (n == pages / 2) {
      // The 25 bytes are written with an explicit length because they include zero bytes that
      // would otherwise end the literal.
      std::ofstream(folder / "cover.png", std::ios::binary)
          << std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\1\0\0\0\1\x08\x02\0\0\0", 25);
      // The cover adds manifest items and a spine entry but no navPoint, so the expected order and
      // labels list pages only.
      ASSERT_EQ(builder.AddCover((folder / "cover.png").c_str()), 0);
      items.push_back("cover-image");
      items.push_back("title");
      spine.push_back("title");
    }
    ASSERT_EQ(builder.NewPage(), 0);
    ASSERT_EQ(builder.AddTextLine("text\n"), 0);
    ASSERT_EQ(builder.EndPage(), 0);
    std::string page = "page-" + std::to_string(n);
    items.push_back(page);
    spine.push_back(page);
    order.push_back(std::to_string(n));
    labels.push_back(std::to_string(n));
    sources.push_back(page + ".html");
  }
  ASSERT_EQ(builder.Finish((folder / "book.epub").c_str()), 0);
  const std::string opf = builder.tempDir + "/OEBPS/content.opf";
  const std::string ncx = builder.tempDir + "/OEBPS/toc.ncx";
  // The saved elements sit in a default namespace, so the paths match on local-name() instead of
  // bare names.
  EXPECT_EQ(SavedValues(opf, "/*[local-name()='package']/*[local-name()='manifest']/*/@id"), items);
  EXPECT_EQ(SavedValues(opf, "/*[local-name()='package']/*[local-name()='spine']/*/@idref"), spine);
  EXPECT_EQ(SavedValues(ncx, "//*[local-name()='navMap']/*/@playOrder"), order);
  // A navLabel's text content is that of its text child, which is the page number.
  EXPECT_EQ(SavedValues(ncx, "//*[local-name()='navPoint']/*[local-name()='navLabel']"), labels);
  EXPECT_EQ(SavedValues(ncx, "//*[local-name()='navPoint']/*[local-name()='content']/@src"), sources);
}

}  // namespace
