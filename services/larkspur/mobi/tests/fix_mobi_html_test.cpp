/*
 * Checks two things about fixing MOBI HTML. First, that a document fixed by FixMobiDocument and
 * handed straight to an EpubBuilder gives the same page as the same document saved to a file and
 * imported from there. Second, that KF8 image sources of the form kindle:embed:NNNN are found by
 * their base-32 number. PageOf runs one builder per call in the test's folder and strips the
 * urn:uuid ids, so pages from separate builders compare byte for byte. Each case parses its HTML
 * twice, once whole and once without the attributes the import drops, and fixes both with the same
 * image list. All three pages must then match.
 */
#include <gtest/gtest.h>

#include <libxml/HTMLtree.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "epub_builder.h"
#include "mobi/fix_mobi_html.h"
#include "test_folder.h"
#include "xml_base.h"

namespace {

// A stream that failed to open gives an empty range here, so a missing file reads as an empty
// string.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The page a builder makes of the document, without the page's time stamp.
std::string PageOf(const TempFolder& work, bool fromFile, xmlDocPtr doc) {
  // A fresh builder for each call, so the page read below is always the first page of this
  // document alone.
  EpubBuilder builder;
  EXPECT_EQ(builder.Begin(work.path().c_str(), "Book", nullptr), 0);
  std::string html = work / "tmp.html";
  int result;
  // In the file branch the document is saved as UTF-8 and freed here, so the caller must not use
  // it after this call.
  if (fromFile) {
    EXPECT_GE(htmlSaveFileEnc(html.c_str(), doc, "UTF-8"), 0);
    xmlFreeDoc(doc);
    result = builder.AddHtmlFile(html.c_str());
  } else {
    // The direct branch never touches a file of its own; the html path is only passed along with
    // the document.
    result = builder.AddHtmlDocument(AsSavedAndRead(doc), html.c_str());
  }
  EXPECT_EQ(result, 0);
  // Read before DeleteTempDir, which removes the folder the page lies in.
  std::string page = Read(builder.TempDir() + "/OEBPS/page-1.html");
  builder.DeleteTempDir();
  // Removes everything from urn:uuid:id_ up to the next quote, leaving only what the two import
  // routes may differ in.
  return std::regex_replace(page, std::regex("urn:uuid:id_[^\"]*"), "");
}

}  // namespace

// The MOBI job hands the fixed document to the import without saving it: the
// page must be the one that the saved file, imported, gives.
TEST(AsSavedAndRead, GivesThePageTheSavedFileGives) {
  // The encoding is what ReadHtmlMemory decodes with; windows-1252 cases hold single bytes such as
  // E9 that are not valid UTF-8.
  struct Case {
    const char* name;
    const char* html;
    const char* encoding;
  };
  const Case cases[] = {
      {"blocks and inline elements",
       "<html><head><title>t</title></head><body><h1>Title</h1><p>One <b>bold</b> <i>it</i></p>"
       "<div>a<div>b</div>c</div><blockquote><p>q</p><p>r</p></blockquote><hr><p>end<br>line</p></body></html>",
       "utf-8"},
      {"lists, tables and definitions",
       "<body><ul><li>a</li><li><p>b</p><p>c</p></li></ul><ol><li>x</li></ol><table><tr><td>1</td><td>2</td></tr>"
       "</table><dl><dt>t</dt><dd>d</dd></dl><center>c</center></body>",
       "utf-8"},
      {"images resolved and dropped between texts",
       "<body><image/><p>one <img recindex=\"00001\"> two <img recindex=\"00009\"> three</p>"
       "<p><img recindex=\"2\"/></p></body>",
       "utf-8"},
      {"blocks left with texts only once their images go",
       "<body><div>a<img recindex=\"00009\">b</div><div><img recindex=\"9\">c<img recindex=\"9\"></div>"
       "<blockquote>x<img recindex=\"9\">y<p>z</p>w<img recindex=\"9\"></blockquote><p>v</p></body>",
       "utf-8"},
      {"comments, Kindle elements and anchors",
       "<body><!-- c --><p><a id=\"filepos12\" /></p><mbp:pagebreak/><div><!-- d --><p>p</p></div>"
       "<p><a href=\"#filepos12\">back</a></p></body>",
       "utf-8"},
      {"blank texts kept and dropped", "<body>\n<p>a</p>   <p>b</p>\n<span>s</span>\n<div> x </div></body>", "utf-8"},
      {"legacy text", "<body><p>Caf\xE9 \x93quoted\x94 \x97 dash</p></body>", "windows-1252"},
      // What only the real round trip gives back.
      {"an empty list item", "<body><ul><li></li><li>x</li></ul><p>after</p></body>", "utf-8"},
      {"control characters", "<body><p>a&#1;b</p><p>&#13;cr</p></body>", "utf-8"},
      {"entities in attributes", "<body><p title=\"a &amp;amp; b\">t</p></body>", "utf-8"},
      {"links the writer escapes",
       "<body><a href=\"http://example.com/a b\">x</a><a href=\" #c\xC3\xA9\">y</a><a name=\"n\xC3\xA9\">z</a></body>",
       "utf-8"},
      {"legacy bytes in a UTF-8 book", "<body><p>Caf\xE9 \x93quoted\x94</p></body>", "utf-8"},
      {"a line break opening a pre", "<body><pre>\n\nline</pre></body>", "utf-8"},
      {"text after the body", "<html><body><p>x</p></body><p>after</p></html><html><p>second</p></html>", "utf-8"},
      {"boolean attributes", "<body><p>x</p><select><option selected>o</option></select></body>", "utf-8"},
      // Attributes that the parse for the import may leave out, and ones it must keep.
      {"attributes the page drops",
       "<body><p height=\"1em\" width=\"0pt\" align=\"center\" id=\"a\" class=\"c\">x</p>"
       "<font size=\"5\" color=\"red\"><b style=\"s\">big</b></font><div align=\"right\" title=\"t\">d</div>"
       "<ul type=\"disc\"><li value=\"3\" dir=\"ltr\">i</li></ul><hr size=\"2\" noshade><br clear=\"all\">"
       "<pre width=\"80\">p</pre><h1 align=\"left\" lang=\"en\" xml:lang=\"en\">h</h1><span>&#160;</span></body>",
       "utf-8"},
      {"attributes the page keeps",
       "<body><p><img recindex=\"1\" width=\"10\" height=\"5%\" alt=\"a\"> <a name=\"n\" href=\"#n\" title=\"l\">l</a></p>"
       "<table border=\"0\" width=\"5\"><tr><td colspan=\"2\" style=\"x\" width=\"3\">c</td></tr></table>"
       "<table border=\"1\"><tr><td colspan=\"2\" width=\"3\">d</td><th rowspan=\"2\">h</th></tr></table>"
       "<blockquote cite=\"http://e.org/\"><p>q</p></blockquote><q cite=\"c\">q</q></body>",
       "utf-8"},
      {"attribute values only the round trip gives back",
       "<body><p title=\"a &amp; b\" data=\"x &amp; y\">t</p><p nowrap>n</p><p href=\"a b\" src=\"c d\">u</p>"
       "<p height=\"\">empty</p></body>",
       "utf-8"},
      {"attributes in a legacy book", "<body><p height=\"Caf\xE9\" width=\"0\">x</p></body>", "windows-1252"},
  };
  for (const Case& c : cases) {
    TempFolder work;
    std::string html = c.html;
    // Entry 0 is the cover slot. recindex 1 and 00001 resolve to image_1.jpg and 2 to image_2.gif,
    // while 9 and 00009 are past the list and get dropped.
    std::vector<std::string> images{"", "image_1.jpg", "image_2.gif"};
    xmlDocPtr doc = ReadHtmlMemory(html.data(), html.size(), c.encoding, kMobiHtmlOptions);
    ASSERT_NE(doc, nullptr) << c.name;
    FixMobiDocument(doc, images);
    // A deep copy made before PageOf frees doc on the file branch, so the direct route gets the
    // same fixed tree.
    xmlDocPtr copy = xmlCopyDoc(doc, 1);
    ASSERT_NE(copy, nullptr) << c.name;
    // The MOBI job's own parse leaves out what the import drops.
    xmlDocPtr lean = ReadHtmlMemory(html.data(), html.size(), c.encoding, kMobiHtmlOptions, ImportDropsAttribute);
    ASSERT_NE(lean, nullptr) << c.name;
    // An image list of its own, equal to the first, so the lean document is fixed from the same
    // names.
    std::vector<std::string> leanImages{"", "image_1.jpg", "image_2.gif"};
    FixMobiDocument(lean, leanImages);
    // The saved page is made first; it consumes doc, which is why the copy exists.
    std::string saved = PageOf(work, true, doc);
    std::string direct = PageOf(work, false, copy);
    EXPECT_EQ(direct, saved) << c.name;
    // The lean parse must give the same page too, or leaving those attributes out would change
    // what the import keeps.
    EXPECT_EQ(PageOf(work, false, lean), saved) << c.name;
    // Guards against both routes agreeing on an empty or broken page.
    EXPECT_NE(saved.find("<body"), std::string::npos) << c.name;
  }
}

// The number after kindle:embed: is read in base 32 with digits 0-9 and A-V, and the prefix in any
// case. For example, 0002 is 2 and gives image_2.gif, while 000A is 10, past the four entries, so
// its img goes.
TEST(FixMobiHtml, Kf8ImagesAreFoundByTheirBase32Number) {
  struct Case {
    const char* src;
    const char* img;  // the img that is left, or null when it is dropped
  } cases[] = {
      {"kindle:embed:0002?mime=image/gif", "<img src=\"image_2.gif\">"},
      {"KINDLE:EMBED:0001", "<img src=\"image_1.jpg\">"},
      {"kindle:embed:000A?mime=image/jpeg", nullptr},  // number 10: no such image record
      {"kindle:embed:0003", nullptr},                  // a record that was no image
      {"kindle:embed:00W1", nullptr},                  // W is no base-32 digit
      {"kindle:embed:", nullptr},
      {"kindle:flow:0001?mime=image/svg+xml", nullptr},
      {"pic.jpg", "<img src=\"pic.jpg\">"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.src);
    std::string html = std::string("<body><p>a<img src=\"") + c.src + "\">b</p></body>";
    // Entry 3 is "" for a record that was no image, so 0003 names an existing slot that still has
    // no file.
    std::vector<std::string> images{"", "image_1.jpg", "image_2.gif", ""};
    xmlDocPtr doc = ReadHtmlMemory(html.data(), html.size(), "utf-8", kMobiHtmlOptions);
    ASSERT_NE(doc, nullptr);
    FixMobiDocument(doc, images);
    xmlChar* text = nullptr;
    int size = 0;
    // The size is checked below because a negative size would otherwise turn into a huge length.
    htmlDocDumpMemory(doc, &text, &size);
    std::string saved(reinterpret_cast<const char*>(text), size > 0 ? size_t(size) : 0);
    xmlFree(text);
    xmlFreeDoc(doc);
    // A kept img sits between the texts a and b. A dropped one leaves the two texts joined as
    // <p>ab</p>.
    if (c.img) EXPECT_NE(saved.find(std::string("a") + c.img + "b"), std::string::npos) << saved;
    else EXPECT_NE(saved.find("<p>ab</p>"), std::string::npos) << saved;
  }
}
