/*
 * Tests XMLBase, the libxml2 document wrapper: finding elements by a short path grammar, adding
 * elements and setting their content, kept places, saving, text normalisation and cleaning, head
 * building and XPath lookup. Paths search backward from the end of the tree by default, or forward
 * by occurrence with a "-N" suffix. Adds and content changes name their target by such a path.
 * Each saving test writes the same document with Save and with libxml2's xmlSaveFileEnc and
 * expects identical bytes. The fixture's tree and the awkward page are built fresh for every test
 * or case, so no state carries between them.
 */
#include "xml_base.h"

#include "epub_service.h"
#include "html_encoding.h"
#include "nettle.h"
#include "test_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <libxml/parserInternals.h>
#include <libxml/xmlsave.h>

namespace {

// Returns "(none)" for a null node and "(no id)" for a node without the attribute, so a failed
// lookup still compares as a string; the copy xmlGetProp returns is freed.
std::string IdOf(xmlNodePtr node) {
  if (!node) return "(none)";
  xmlChar* id = xmlGetProp(node, reinterpret_cast<const xmlChar*>("id"));
  std::string text = id ? reinterpret_cast<const char*>(id) : "(no id)";
  xmlFree(id);
  return text;
}

// xmlNodeGetContent joins the text of the node and all its descendants; a null result gives an
// empty string.
std::string TextOf(xmlNodePtr node) {
  xmlChar* content = xmlNodeGetContent(node);
  std::string text = content ? reinterpret_cast<const char*>(content) : "";
  xmlFree(content);
  return text;
}

// body(p#p1 p#p2 div#d1(p#p3 span#s1) p#p4 div#d2(p#p5))
class XmlPathTest : public ::testing::Test {
 protected:
  // Parents are named by path, so each "div" parent resolves to the newest div: p3 and s1 land in
  // d1 before d2 exists, and p5 lands in d2.
  void SetUp() override {
    ASSERT_EQ(xml_.CreateDocument(), 0);
    ASSERT_EQ(Add(nullptr, "body", "b"), 0);
    Add("body", "p", "p1");
    Add("body", "p", "p2");
    Add("body", "div", "d1");
    Add("div", "p", "p3");
    Add("div", "span", "s1");
    Add("body", "p", "p4");
    Add("body", "div", "d2");
    Add("div", "p", "p5");
  }
  // The id attribute lets each lookup be checked by IdOf; the result is AddElement's status code.
  int Add(const char* parent, const char* name, const char* id) {
    XmlAttributeList attributes;
    attributes.Add("id", id);
    return xml_.AddElement(parent, name, attributes.head());
  }
  XMLBase xml_;
};

TEST_F(XmlPathTest, PathGrammarFindsTheNamedElement) {
  struct Case {
    const char* path;
    const char* id;
  };
  const Case cases[] = {
      {"p", "p5"},            // backward: the p nearest the end
      {"div", "d2"},
      {"body", "b"},
      {"body/div/p", "p5"},   // backward, component by component
      {"div/span", "s1"},     // the last div has no span: the search goes back to d1
      {"p-1", "p1"},          // forward: occurrences among a node and its following siblings
      {"p-2", "p2"},
      {"p-3", "p3"},          // the siblings' subtrees count: p3 sits in d1
      {"p-4", "p5"},          // p3 counted, its own siblings hold no p; then p4, then p5 in d2
      {"p-5", "(none)"},
      {"div-2", "d2"},
      {"div-1/p", "p3"},
      {"div-2/p", "p5"},
      {"div\\p", "p5"},       // no "/": split at the backslash
      {"body/div\\p", "(none)"},  // a slash: "div\p" is one component
      {"p-0", "(none)"},
      {"p-1234567890", "(none)"},  // more than nine digits
      {"x", "(none)"},
      {"", "(none)"},
  };
  for (const Case& c : cases) {
    // Clearing lastFound before each lookup gives every case the same starting state, whatever the
    // previous case found.
    xml_.lastFound = nullptr;
    EXPECT_EQ(IdOf(xml_.FindElement(c.path)), c.id) << c.path;
  }
}

// The newest p is found each time, so the lookup tracks the latest append rather than sticking to
// an earlier result.
TEST_F(XmlPathTest, BackwardCacheFollowsTheLastAppended) {
  // The usual pattern: append under body, then set the text of the last p.
  for (int i = 0; i < 3; ++i) {
    std::string id = "n" + std::to_string(i);
    ASSERT_EQ(Add("body", "p", id.c_str()), 0);
    ASSERT_EQ(xml_.SetContent("p", id.c_str()), 0);
    EXPECT_EQ(IdOf(xml_.FindElement("p")), id);
  }
  // Each SetContent("p") hit the p just appended, so the last child of body holds its own id as
  // text.
  EXPECT_EQ(TextOf(xml_.root->last), "n2");
  // A lookup of an ancestor still works after lookups have settled on the p elements.
  EXPECT_EQ(IdOf(xml_.FindElement("body")), "b");
}

// package(manifest spine): items go to the manifest after the spine has grown.
TEST(XmlBaseTest, KeptPlacesTakeEntriesInOrderAndGoWithTheirNodes) {
  XMLBase xml;
  ASSERT_EQ(xml.CreateDocument(), 0);
  ASSERT_EQ(xml.AddElement(nullptr, "package", nullptr), 0);
  ASSERT_EQ(xml.AddElement("package", "manifest", nullptr), 0);
  ASSERT_EQ(xml.AddElement("package", "spine", nullptr), 0);
  // Both places exist when they are kept; the adds below name them by path.
  xml.KeepPlace("manifest");
  xml.KeepPlace("spine");
  xml.KeepPlace("guide");  // none: nothing is kept
  for (int i = 0; i < 3; ++i) {
    XmlAttributeList item;
    item.Add("id", "i" + std::to_string(i));
    ASSERT_EQ(xml.AddElement("manifest", "item", item.head()), 0);
    ASSERT_EQ(xml.AddElement("spine", "itemref", item.head()), 0);
  }
  // The manifest is the first child of package, and its next sibling is the spine.
  xmlNodePtr manifest = xml.root->children;
  ASSERT_EQ(xmlChildElementCount(manifest), 3u);
  EXPECT_EQ(IdOf(manifest->last), "i2");
  EXPECT_EQ(xmlChildElementCount(manifest->next), 3u);
  EXPECT_EQ(xml.FindElement("guide"), nullptr);
  // Setting the package's content frees both places: they are found no more.
  ASSERT_EQ(xml.SetContent("package", "text"), 0);
  EXPECT_EQ(xml.FindElement("manifest"), nullptr);
  // After package's content was set, the spine is gone, so adding under it fails instead of
  // reaching a freed node.
  EXPECT_EQ(xml.AddElement("spine", "itemref", nullptr), EPUB_ERR_NO_ELEMENT);
}

TEST(XmlBaseTest, AddElementNeedsAParentThatExists) {
  XMLBase xml;
  ASSERT_EQ(xml.CreateDocument(), 0);
  // With no root, every parent path fails; a null parent makes the element the root.
  EXPECT_EQ(xml.AddElement("html", "body", nullptr), EPUB_ERR_NO_ELEMENT);  // no root yet
  // An empty name is rejected as an argument error, not as a missing parent.
  EXPECT_EQ(xml.AddElement(nullptr, "", nullptr), EPUB_ERR_ARGUMENT);
  EXPECT_EQ(xml.AddElement(nullptr, "html", nullptr), 0);
  EXPECT_EQ(xml.AddElement("head", "title", nullptr), EPUB_ERR_NO_ELEMENT);
  // The failed add under the missing head left html with no children.
  EXPECT_EQ(xml.root->children, nullptr);
  EXPECT_EQ(xml.SetContent("head", "x"), EPUB_ERR_NO_ELEMENT);
  EXPECT_EQ(xml.SetContent("", "x"), EPUB_ERR_ARGUMENT);
}

TEST(XmlBaseTest, SetContentByOccurrence) {
  XMLBase xml;
  ASSERT_EQ(xml.CreateDocument(), 0);
  xml.AddElement(nullptr, "body", nullptr);
  for (int i = 0; i < 3; ++i) xml.AddElement("body", "p", nullptr);
  // A bare "p" searches backward and hits the third p; "p-2" counts forward and hits the second.
  EXPECT_EQ(xml.SetContent("p", "third"), 0);
  // The stored text holds "&" where "&amp;" was passed, so the content is taken as escaped text.
  EXPECT_EQ(xml.SetContent("p-2", "second &amp; more"), 0);
  xmlNodePtr first = xml.root->children;
  EXPECT_EQ(TextOf(first), "");
  EXPECT_EQ(TextOf(first->next), "second & more");
  EXPECT_EQ(TextOf(first->next->next), "third");
}

TEST(XmlBaseTest, AttributesKeepOrderAndLength) {
  XMLBase xml;
  ASSERT_EQ(xml.CreateDocument(), 0);
  std::string longValue(1000, 'v');
  XmlAttributeList attributes;
  // Add returns the list, so calls chain; the order of adding is the order expected in the saved
  // file.
  attributes.Add("b", "1").Add("a", longValue).Add("c", "x & y");
  ASSERT_EQ(xml.AddElement(nullptr, "item", attributes.head()), 0);
  TempFolder folder;
  ASSERT_EQ(xml.Save((folder / "a.xml").c_str()), 0);
  EXPECT_EQ(ReadFile(folder / "a.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<item b=\"1\" a=\"" + longValue + "\" c=\"x &amp; y\"/>\n");
}

TEST(XmlBaseTest, SaveNeedsADocumentAndAPath) {
  XMLBase empty;
  // A missing document is reported before the path is checked, so nothing is written.
  EXPECT_EQ(empty.Save("/tmp/never-written.xml"), EPUB_ERR_NO_DOCUMENT);
  XMLBase xml;
  ASSERT_EQ(xml.CreateDocument(), 0);
  xml.AddElement(nullptr, "a", nullptr);
  EXPECT_EQ(xml.Save(""), EPUB_ERR_ARGUMENT);
  EXPECT_EQ(xml.Save(nullptr), EPUB_ERR_ARGUMENT);
  EXPECT_EQ(xml.Save("/nonexistent-folder/a.xml"), EPUB_ERR_SAVE);
}

// What libxml2's own saver writes of the document, to compare Save with.
std::string SavedByLibxml2(xmlDocPtr doc, const std::string& path) {
  // A failed save yields "(not saved)", which never equals a saved file, so the comparison fails
  // visibly.
  if (xmlSaveFileEnc(path.c_str(), doc, "UTF-8") < 0) return "(not saved)";
  return ReadFile(path);
}

const xmlChar* U(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

// A page with every byte the saver escapes, in texts and attribute values,
// non-ASCII and broken UTF-8 (which attribute values keep as they are),
// empty elements and values, xml:lang, a prefixed element, a text written
// unescaped, and a text longer than the save's buffer.
void BuildAwkwardPage(XMLBase& xml) {
  // ASSERT in a void helper returns only from the helper; the calling test keeps running on a
  // half-built page.
  XmlAttributeList attributes;
  attributes.Add("xmlns", "http://www.w3.org/1999/xhtml");
  ASSERT_EQ(xml.AddElement(nullptr, "html", attributes.head()), 0);
  const char* every = "\xC3\xA9 \"q' \t\n\r <>& ]]> \xFF\xFE x\x01y \xE4\xB8";
  // The same bytes go into an attribute value and, below, into a text node, so both escaping paths
  // see the same input.
  xmlNewProp(xml.root, U("title"), U(every));
  // A null value gives an attribute with an empty value.
  xmlNewProp(xml.root, U("empty"), nullptr);
  xmlNodeSetLang(xml.root, U("en"));
  xmlNodePtr body = xmlNewChild(xml.root, nullptr, U("body"), nullptr);
  xmlNodePtr p = xmlNewChild(body, nullptr, U("p"), nullptr);
  xmlAddChild(p, xmlNewDocText(xml.doc, U(every)));
  xmlNewChild(p, nullptr, U("br"), nullptr);
  xmlNodePtr raw = xmlNewDocText(xml.doc, U("<b>as it is</b>"));
  // libxml2 writes a text node named xmlStringTextNoenc without escaping, so its markup reaches
  // the file as it is.
  raw->name = xmlStringTextNoenc;
  xmlAddChild(p, raw);
  // Looked up by href, this gives the reserved xml prefix, so the element and its attribute are
  // written with a prefix.
  xmlNsPtr ns = xmlSearchNsByHref(xml.doc, xml.root, XML_XML_NAMESPACE);
  xmlNodePtr prefixed = xmlNewChild(body, ns, U("space"), nullptr);
  xmlNewNsProp(prefixed, ns, U("lang"), U("fr"));
  std::string longText;
  while (longText.size() < 200000) longText += "plain text & <more> \r\n";
  xmlNodePtr deep = body;
  // Fifty nested divs give the saver a deep path, and they are also among the elements the
  // found-list check collects.
  for (int i = 0; i < 50; ++i) deep = xmlNewChild(deep, nullptr, U("div"), nullptr);
  xmlAddChild(deep, xmlNewDocText(xml.doc, U(longText.c_str())));
  xmlNewChild(body, nullptr, U("hr"), nullptr);
}

TEST(XmlBaseTest, SaveWritesWhatLibxml2Writes) {
  TempFolder folder;
  struct Case {
    const char* name;
    void (*change)(XMLBase&);  // what makes the document other than plain
  };
  const Case cases[] = {
      {"plain", [](XMLBase&) {}},
      {"standalone", [](XMLBase& xml) { xml.doc->standalone = 1; }},
      {"not standalone", [](XMLBase& xml) { xml.doc->standalone = 0; }},
      {"version quoted", [](XMLBase& xml) {
         // The old version string is freed before a version holding a quote replaces it.
         xmlFree(const_cast<xmlChar*>(xml.doc->version));
         xml.doc->version = xmlStrdup(U("1\"0"));
       }},
      {"comment", [](XMLBase& xml) { xmlAddChild(xml.root->last, xmlNewDocComment(xml.doc, U(" note "))); }},
      {"top comment", [](XMLBase& xml) { xmlAddPrevSibling(xml.root, xmlNewDocComment(xml.doc, U("x"))); }},
      {"instruction", [](XMLBase& xml) { xmlAddChild(xml.root, xmlNewDocPI(xml.doc, U("pi"), U("1"))); }},
      {"cdata", [](XMLBase& xml) { xmlAddChild(xml.root, xmlNewCDataBlock(xml.doc, U("<a>"), 3)); }},
      {"namespace declared", [](XMLBase& xml) { xmlNewNs(xml.root, U("urn:x"), U("x")); }},
      {"entity in a value", [](XMLBase& xml) {
         xmlAttrPtr a = xmlNewProp(xml.root, U("ref"), U("a"));
         // The attribute's value then holds an entity reference node beside its text.
         xmlAddChild(reinterpret_cast<xmlNodePtr>(a), xmlNewReference(xml.doc, U("&amp;")));
       }},
      {"document type", [](XMLBase& xml) { xmlCreateIntSubset(xml.doc, U("html"), nullptr, U("x.dtd")); }},
  };
  // Each case starts from a fresh document, so one change never affects another case.
  for (const Case& c : cases) {
    XMLBase xml;
    ASSERT_EQ(xml.CreateDocument(), 0);
    BuildAwkwardPage(xml);
    c.change(xml);
    ASSERT_EQ(xml.Save((folder / "ours.xml").c_str()), 0) << c.name;
    EXPECT_EQ(ReadFile(folder / "ours.xml"), SavedByLibxml2(xml.doc, folder / "theirs.xml")) << c.name;
    // The elements found while saving are those a walk of the tree finds.
    auto wanted = [](xmlNodePtr node) { return xmlStrEqual(node->name, U("div")) || xmlStrEqual(node->name, U("br")); };
    // found starts non-empty, so the equality below also requires Save to replace the vector
    // rather than append to it.
    std::vector<xmlNodePtr> walked, found{xml.root};
    const xmlNode* top = reinterpret_cast<xmlNodePtr>(xml.doc);
    // NextNode walks in document order and stops at the document node, giving the expected list.
    for (xmlNodePtr node = xml.doc->children; node; node = NextNode(node, top))
      if (node->type == XML_ELEMENT_NODE && wanted(node)) walked.push_back(node);
    ASSERT_EQ(xml.Save((folder / "found.xml").c_str(), wanted, &found), 0) << c.name;
    EXPECT_EQ(found, walked) << c.name;
    // Passing a predicate and a list must not change the bytes written.
    EXPECT_EQ(ReadFile(folder / "found.xml"), ReadFile(folder / "ours.xml")) << c.name;
  }
}

TEST(XmlBaseTest, SavedImportedPagesAreWhatLibxml2Writes) {
  // Every HTML page of the corpus as the import makes it.
  const std::string corpus = CONVERTER_CORPUS_DIR;
  const char* pages[] = {"html/broken-markup.html",         "html/huge-page.html",
                         "html/windows-1252-meta-charset.html", "html/site/index.html",
                         "html/site/chapter-2.htm",         "html/site/chapter-3.html",
                         "html/site/office-style-smart-tags.html", "html/site/xhtml-strict.html",
                         "html/pandoc-standalone/book.html", "docs/html/dref-ch01-ja-shift_jis.html",
                         "docs/html/hb-el-conclusion-utf16le.html", "docs/html/hb-ru-conclusion-cp1251.html",
                         "hostile/html-unclosed-font-300.html"};
  TempFolder folder;
  for (const char* page : pages) {
    std::string path = corpus + "/" + page;
    // As the builder reads it: in UTF-8.
    std::string bytes = ReadFile(path);
    // Only a prescan is used; an empty encoding name means the page is used as it is.
    PageEncoding encoding = DetectPageEncoding(bytes.data(), std::min(bytes.size(), kEncodingPrescan));
    if (!encoding.name.empty()) {
      std::string utf8 = folder / "utf8.html";
      std::FILE* in = std::fopen(path.c_str(), "rb");
      std::FILE* out = std::fopen(utf8.c_str(), "wb");
      ASSERT_TRUE(in && out) << page;
      // The byte-order mark, if any, is skipped so only the page's text is transcoded.
      std::fseek(in, static_cast<long>(encoding.markSize), SEEK_SET);
      EXPECT_EQ(TranscodePage(in, out, encoding), 0) << page;
      std::fclose(in);
      std::fclose(out);
      path = utf8;
    }
    XMLBase xml;
    ASSERT_EQ(xml.CreateDocument(), 0);
    char* images = nullptr;
    std::string source = corpus + "/" + page;
    // The folder of the original page is passed, not that of the transcoded copy, so relative
    // references resolve from the corpus.
    ASSERT_EQ(xml.ImportHtml(path.c_str(), source.substr(0, source.rfind('/')).c_str(), folder.path().c_str(), "page",
                             &images),
              0)
        << page;
    // The image list is only released; this test does not check it.
    std::free(images);
    ASSERT_EQ(xml.Save((folder / "ours.xml").c_str()), 0) << page;
    EXPECT_EQ(ReadFile(folder / "ours.xml"), SavedByLibxml2(xml.doc, folder / "theirs.xml")) << page;
  }
}

TEST(XmlBaseTest, SaveFailsWhenTheFileCannotGrow) {
  XMLBase xml;
  ASSERT_EQ(xml.CreateDocument(), 0);
  BuildAwkwardPage(xml);
  TempFolder folder;
  // The page carries over 200000 bytes of text, so a 100000-byte file limit makes the write fail
  // partway through.
  FileSizeLimit limit(100000);
  EXPECT_EQ(xml.Save((folder / "full.xml").c_str()), EPUB_ERR_SAVE);
}

TEST(XmlBaseTest, NormalizeTextMapsLegacyPunctuation) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"A\x92", "A'"},
      {"\xC3\x92", "\xC3\x92"},          // a UTF-8 character, left alone
      {"\xC2\xA0", "  "},
      {"\x93quoted\x94", "\"quoted\""},
      {"a\x97" "b", "a-b"},
      {"x\xC2\x92y", "x 'y"},
      {"\xE7\x89\x8B!", "   !"},
      {"plain", "plain"},
  };
  XMLBase xml;
  ASSERT_EQ(xml.CreateDocument(), 0);
  xml.AddElement(nullptr, "body", nullptr);
  for (const Case& c : cases) {
    xmlNodePtr text = xmlNewDocText(xml.doc, reinterpret_cast<const xmlChar*>(c.in));
    xmlAddChild(xml.root, text);
    // Each case normalises the whole root, and every case expects as many bytes out as in.
    xml.NormalizeTree(xml.root);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text->content)), c.out) << c.in;
    // xmlFreeNode does not unlink, so the node is detached first and the next case starts with an
    // empty body.
    xmlUnlinkNode(text);
    xmlFreeNode(text);
  }
}

// Tab, line feed and carriage return stay, other control bytes are dropped, and each byte of an
// invalid or cut sequence becomes its own three-byte replacement sequence.
TEST(XmlBaseTest, CleanXmlTextKeepsOnlyXmlCharacters) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"tab\tlf\ncr\r", "tab\tlf\ncr\r"},
      {"a\x01\x07\x1b" "b", "ab"},
      {"bad \xff here", "bad \xEF\xBF\xBD here"},
      {"cut \xe4\xb8", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xe4\xb8\xad\xe6\x96\x87", "\xe4\xb8\xad\xe6\x96\x87"},
      {"\xef\xbf\xbe", "\xEF\xBF\xBD"},
      {"\xed\xa0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate is not a character
  };
  for (const Case& c : cases) EXPECT_EQ(CleanXmlText(c.in), c.out) << c.in;
  EXPECT_EQ(CleanXmlText(nullptr), "");
}

TEST(XmlBaseTest, BuildHeadHoldsTitleResourceAndStylesheet) {
  XMLBase xml;
  ASSERT_EQ(xml.CreateDocument(), 0);
  xml.AddElement(nullptr, "html", nullptr);
  // BuildHead returns a detached head; the test attaches it so the document owns and frees it.
  xmlNodePtr head = xml.BuildHead("page-3");
  ASSERT_NE(head, nullptr);
  xmlAddChild(xml.root, head);
  xmlNodePtr title = head->children;
  ASSERT_NE(title, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(title->name), "title");
  EXPECT_EQ(TextOf(title), "page-3");
  xmlNodePtr meta = title->next;
  ASSERT_NE(meta, nullptr);
  xmlChar* content = xmlGetProp(meta, reinterpret_cast<const xmlChar*>("content"));
  ASSERT_NE(content, nullptr);
  std::string resource = reinterpret_cast<const char*>(content);
  xmlFree(content);
  EXPECT_EQ(resource.rfind("urn:uuid:id_page-3", 0), 0u);
  // The prefix has 18 characters, so the whole value must be exactly 32: the prefix and 14 more
  // characters.
  EXPECT_EQ(resource.size(), std::strlen("urn:uuid:id_page-3") + 14);
  xmlNodePtr link = meta->next;
  ASSERT_NE(link, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(link->name), "link");
  // The head holds exactly three children: title, meta and link.
  EXPECT_EQ(link->next, nullptr);
}

TEST(XmlBaseTest, XPathFindGivesOnlyNonEmptyNodeSets) {
  XMLBase xml;
  ASSERT_EQ(xml.CreateDocument(), 0);
  xml.AddElement(nullptr, "body", nullptr);
  xml.AddElement("body", "p", nullptr);
  xml.AddElement("body", "p", nullptr);
  xmlXPathObjectPtr found = XPathFind(xml.doc, "//p");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->nodesetval->nodeNr, 2);
  xmlXPathFreeObject(found);
  EXPECT_EQ(XPathFind(xml.doc, "//table"), nullptr);
  // A result that is not a node set gives null, as an empty set or a syntax error does; any other
  // result must be freed with xmlXPathFreeObject.
  EXPECT_EQ(XPathFind(xml.doc, "count(//p)"), nullptr);
  EXPECT_EQ(XPathFind(xml.doc, "//["), nullptr);
}

}  // namespace
