// HTML pages in the encodings real documentation comes in, through the
// import into a book: the words of each page must reach the book.
#include <gtest/gtest.h>

#include <iconv.h>

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "epub_builder.h"
#include "epub_service.h"
#include "epubcheck.h"
#include "html_encoding.h"
#include "mobi/mobi_reader.h"
#include "test_folder.h"

namespace {

// The corpus root comes from the build as CONVERTER_CORPUS_DIR, and every source file below is
// read relative to it.
const std::string kCorpus = CONVERTER_CORPUS_DIR;

// Writes the bytes unchanged in binary mode, so byte-order marks and legacy-encoded bytes reach
// the importer exactly as built.
void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Text in another encoding through iconv; characters the target has no
// place for are left out.
std::string Convert(const std::string& text, const char* from, const char* to) {
  // iconv_open reports failure with (iconv_t)-1, for example for an encoding name the local iconv
  // does not know; the case then fails and an empty string comes back, which the size check in the
  // encodings test also rejects.
  iconv_t cd = iconv_open(to, from);
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << from << " to " << to;
  if (cd == reinterpret_cast<iconv_t>(-1)) return "";
  std::string out;
  std::vector<char> buffer(64 * 1024);
  char* in = const_cast<char*>(text.data());
  size_t left = text.size();
  // Each pass converts into a fresh 64 KiB buffer and appends whatever it produced, even when
  // iconv stopped early; E2BIG only means the buffer filled, so the loop carries on from where
  // `in` now points.
  while (left > 0) {
    char* to_ = buffer.data();
    size_t room = buffer.size();
    size_t done = iconv(cd, &in, &left, &to_, &room);
    out.append(buffer.data(), to_ - buffer.data());
    if (done != static_cast<size_t>(-1) || errno == E2BIG) continue;
    // A UTF-8 character the target lacks: skip it whole.
    size_t skip = 1;
    // Any other failure leaves `in` at the bytes iconv could not convert. From UTF-8, the lead
    // byte and its continuation bytes (those of the form 10xxxxxx) are dropped together, so a
    // three-byte character costs one skip of 3. From any other encoding a single byte goes, and
    // the next pass resumes after it.
    if (std::strcmp(from, "UTF-8") == 0)
      while (skip < left && (static_cast<unsigned char>(in[skip]) & 0xC0) == 0x80) ++skip;
    in += skip;
    left -= skip;
  }
  iconv_close(cd);
  return out;
}

// The page without its charset declarations (the XML declaration and the meta).
std::string Undeclared(std::string page) {
  // A leading XML declaration is cut through its closing "?>".
  if (page.compare(0, 5, "<?xml") == 0) page.erase(0, page.find("?>") + 2);
  // Each meta tag that mentions charset or Content-Type (case-sensitive) is removed up to and
  // including its '>'. Otherwise the search goes on from the tag's end, so meta tags of other
  // kinds stay.
  for (size_t at = 0; (at = page.find("<meta", at)) != std::string::npos;) {
    size_t end = page.find('>', at);
    std::string tag = page.substr(at, end - at);
    if (tag.find("charset") != std::string::npos || tag.find("Content-Type") != std::string::npos) page.erase(at, end + 1 - at);
    else at = end;
  }
  return page;
}

// A page of the paragraphs of a real book, up to about `bytes` of text.
std::string PageOfBook(const std::string& mobi, const std::string& scratch, const char* htmlAttributes, size_t bytes) {
  // Reads a Mobi book from the corpus and converts it to a tree in the scratch folder; failures
  // are reported, and if no document comes back the walk starts from null and the body stays
  // empty.
  MobiReader reader;
  EXPECT_EQ(reader.Open((kCorpus + "/" + mobi).c_str()), 0) << mobi;
  xmlDocPtr doc = nullptr;
  EXPECT_EQ(reader.ConvertToDocument(scratch.c_str(), &doc), 0) << mobi;
  std::string page = std::string("<html ") + htmlAttributes + "><head><title>Book</title></head><body>\n";
  size_t text = 0;
  // Walks the tree in document order, taking the text of each p element. The loop stops only once
  // `text` reaches `bytes`, so the last paragraph may carry the page past the limit.
  for (xmlNodePtr n = doc ? xmlDocGetRootElement(doc) : nullptr; n && text < bytes; n = NextNode(n, nullptr)) {
    if (n->type != XML_ELEMENT_NODE || !xmlStrEqual(n->name, BAD_CAST "p")) continue;
    xmlChar* content = xmlNodeGetContent(n);
    std::string paragraph = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    // Whitespace-only paragraphs are skipped, so the page holds no empty p elements.
    if (paragraph.find_first_not_of(" \n\t") == std::string::npos) continue;
    std::string escaped;
    // Escaping '<' and '&' is enough in element content for the page to parse back to the same
    // text.
    for (char c : paragraph) escaped += c == '<' ? "&lt;" : c == '&' ? "&amp;" : std::string(1, c);
    page += "<p>" + escaped + "</p>\n";
    text += paragraph.size();
  }
  xmlFreeDoc(doc);
  return page + "</body></html>\n";
}

// Code points of UTF-8 text.
std::vector<uint32_t> CodePoints(const std::string& text) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = text[i];
    // The length comes from the lead byte alone, and the payload bits are masked out: a lead of
    // 0xE4 gives n = 3, and 0xFF >> 4 = 0x0F keeps 0x4; each continuation byte then adds six bits.
    // A sequence cut short at the end keeps only the bits present, and bytes that are not valid
    // leads are read as two-byte leads.
    size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    uint32_t code = n == 1 ? c : c & (0xFF >> (n + 1));
    for (size_t k = 1; k < n && i + k < text.size(); ++k) code = (code << 6) | (text[i + k] & 0x3F);
    out.push_back(code);
    i += n;
  }
  return out;
}

// In Words, each code point in these ranges forms a word by itself, so text without spaces between
// words still splits into comparable units.
bool IsIdeograph(uint32_t c) {
  return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xAC00 && c <= 0xD7AF);
}

// Code points at or below space, ASCII characters other than letters and digits, and the listed
// values and ranges end a word and never become part of one.
bool IsSeparator(uint32_t c) {
  return c <= 0x20 || (c < 0x80 && !std::isalnum(static_cast<int>(c))) || c == 0xA0 || (c >= 0x2000 && c <= 0x206F) ||
         (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFF0F) || c == 0xFEFF || c == 0xFFFD;
}

// The words of a text: runs of letters and digits, each ideograph alone.
std::map<std::vector<uint32_t>, int> Words(const std::string& text) {
  std::map<std::vector<uint32_t>, int> words;
  std::vector<uint32_t> word;
  // Closes the current word and counts it once; an empty word is ignored, so runs of separators
  // add nothing.
  auto end = [&] {
    if (!word.empty()) ++words[word];
    word.clear();
  };
  // Example: "ab, cd ab" gives {ab: 2, cd: 1}, since the comma and the spaces only end words.
  for (uint32_t c : CodePoints(text)) {
    if (IsSeparator(c)) {
      end();
    } else if (IsIdeograph(c)) {
      end();
      word.push_back(c);
      end();
    } else {
      word.push_back(c);
    }
  }
  end();
  return words;
}

// How many of the expected words the text holds.
double Recall(const std::string& expected, const std::string& got) {
  // Recall counts repeats. With want {ab: 2, cd: 1} and have {ab: 1}, found is 1 and total is 3,
  // giving 0.33. Extra words in `got` never lower the result, and an expected text with no words
  // gives 0.
  auto want = Words(expected), have = Words(got);
  long total = 0, found = 0;
  for (const auto& [word, count] : want) {
    total += count;
    auto h = have.find(word);
    found += h == have.end() ? 0 : std::min(count, h->second);
  }
  return total ? static_cast<double>(found) / total : 0;
}

// The text of a document's body, without what no reader shows.
std::string BodyText(xmlDocPtr doc) {
  std::string text;
  xmlNodePtr body = nullptr;
  // The body is the first element named body in any letter case, in document order; without one
  // the text is empty.
  for (xmlNodePtr n = doc ? xmlDocGetRootElement(doc) : nullptr; n && !body; n = NextNode(n, nullptr))
    if (n->type == XML_ELEMENT_NODE && xmlStrcasecmp(n->name, BAD_CAST "body") == 0) body = n;
  for (xmlNodePtr n = body ? body->children : nullptr; n; n = NextNode(n, body)) {
    // Script and style contents are never shown, so on reaching one of those elements the walk
    // moves to the node NextNode gives with false before looking for text.
    if (n->type == XML_ELEMENT_NODE && (xmlStrEqual(n->name, BAD_CAST "script") || xmlStrEqual(n->name, BAD_CAST "style"))) {
      n = NextNode(n, body, false);
      if (!n) break;
    }
    // A space goes before every text node, so words of neighbouring elements stay apart when
    // split.
    if (n->type == XML_TEXT_NODE && n->content) text += std::string(" ") + reinterpret_cast<const char*>(n->content);
  }
  return text;
}

std::string HtmlBodyText(const std::string& utf8Page) {
  // Parses the reference UTF-8 reading with the HTML parser, with its errors and warnings silenced
  // and network access off; XML_PARSE_HUGE lifts the parser's size limits for the larger pages.
  htmlDocPtr doc = htmlReadMemory(utf8Page.data(), static_cast<int>(utf8Page.size()), nullptr, "UTF-8",
                                  HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET | XML_PARSE_HUGE);
  std::string text = BodyText(doc);
  xmlFreeDoc(doc);
  return text;
}

struct BookPage {
  std::string text;
  std::string htmlDir;
};

// Parses a page of the built book as XML and takes its body text and the dir attribute of its root
// element. A page without that attribute gives "", which matches the cases that list "".
BookPage ReadBookPage(const std::string& path) {
  BookPage page;
  xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_HUGE);
  EXPECT_NE(doc, nullptr) << path;
  page.text = BodyText(doc);
  if (xmlNodePtr root = doc ? xmlDocGetRootElement(doc) : nullptr) {
    xmlChar* dir = xmlGetProp(root, BAD_CAST "dir");
    page.htmlDir = dir ? reinterpret_cast<const char*>(dir) : "";
    xmlFree(dir);
  }
  xmlFreeDoc(doc);
  return page;
}

// The real pages the cases are made of, in UTF-8 without a declaration.
struct Sources {
  // Holds the files PageOfBook converts into, for as long as the Sources live.
  TempFolder scratch;
  std::string russian, japanese, greek, chinese, arabic, site, legacy;
  // Each page is first brought into UTF-8 and stripped of its declarations, so a case can
  // re-encode it into any charset and add whichever declaration it tests. The Chinese and Arabic
  // pages are built from Mobi books, limited to about 60 KiB of text.
  Sources() {
    russian = Undeclared(Convert(ReadFile(kCorpus + "/docs/html/hb-ru-conclusion-cp1251.html"), "WINDOWS-1251", "UTF-8"));
    japanese = Undeclared(Convert(ReadFile(kCorpus + "/docs/html/dref-ch01-ja-shift_jis.html"), "SHIFT_JIS", "UTF-8"));
    greek = Undeclared(Convert(ReadFile(kCorpus + "/docs/html/hb-el-conclusion-utf16le.html"), "UTF-16", "UTF-8"));
    chinese = PageOfBook("docs/mobi/dref-ch03-zhcn.mobi", scratch.path(), "lang=\"zh-CN\"", 60 * 1024);
    arabic = PageOfBook("docs/mobi/hb-ar-apparmor.mobi", scratch.path(), "dir=\"rtl\" lang=\"ar\"", 60 * 1024);
    site = Undeclared(ReadFile(kCorpus + "/html/site/index.html"));
    legacy = Undeclared(Convert(ReadFile(kCorpus + "/html/windows-1252-meta-charset.html"), "WINDOWS-1252", "UTF-8"));
  }
};

enum class Declare { kNothing, kMetaCharset, kHttpEquiv, kXmlDeclaration };

// Returns the page declaring `label`. An XML declaration goes before everything; a meta goes right
// after the '>' of the first "<head" tag. Without a head, `at` is npos and at + 1 wraps to 0, so
// the meta lands at the very start.
std::string Declared(const std::string& page, Declare how, const std::string& label) {
  if (how == Declare::kXmlDeclaration) return "<?xml version=\"1.0\" encoding=\"" + label + "\"?>\n" + page;
  if (how == Declare::kNothing) return page;
  std::string meta = how == Declare::kMetaCharset
                         ? "<meta charset=\"" + label + "\"/>"
                         : "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + label + "\"/>";
  size_t head = page.find("<head");
  size_t at = head == std::string::npos ? std::string::npos : page.find('>', head);
  EXPECT_NE(at, std::string::npos);
  return page.substr(0, at + 1) + meta + page.substr(at + 1);
}

// One page of the encodings test. Where `label` names an encoding other than `charset`, the case
// checks that the words still arrive when the declaration disagrees with the bytes.
struct Case {
  const char* name;
  std::string Sources::*source;  // null: the corpus file `file` as it is
  const char* file;
  const char* charset;           // the bytes' encoding (iconv's name)
  Declare declare;
  const char* label;             // what the page declares
  const char* mark;              // a byte-order mark before the text
  const char* mustHold;          // UTF-8 the book must hold, or ""
  const char* htmlDir;           // the book page's direction
};

// Cases with a source are encoded in `charset` after Declared. Cases without one import the corpus
// file as it is and use `charset` only to build the reference. An empty `mustHold` is always
// found, since find("") returns 0, and an empty `htmlDir` requires the book page to have no dir
// attribute.
const Case kCases[] = {
    {"cp1251 page of the corpus", nullptr, "docs/html/hb-ru-conclusion-cp1251.html", "WINDOWS-1251", Declare::kNothing,
     "", "", "\xD0\x93\xD0\xBB\xD0\xB0\xD0\xB2\xD0\xB0 16. \xD0\x97\xD0\xB0\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87\xD0\xB5\xD0\xBD\xD0\xB8\xD0\xB5", ""},
    {"Shift_JIS page of the corpus", nullptr, "docs/html/dref-ch01-ja-shift_jis.html", "SHIFT_JIS", Declare::kNothing, "",
     "", "GNU/Linux \xE3\x83\x81\xE3\x83\xA5\xE3\x83\xBC\xE3\x83\x88\xE3\x83\xAA\xE3\x82\xA2\xE3\x83\xAB", ""},
    {"UTF-16LE page of the corpus", nullptr, "docs/html/hb-el-conclusion-utf16le.html", "UTF-16", Declare::kNothing, "",
     "", "\xCE\x9A\xCE\xB5\xCF\x86\xCE\xAC\xCE\xBB\xCE\xB1\xCE\xB9\xCE\xBF 16", ""},
    {"KOI8-R by http-equiv", &Sources::russian, nullptr, "KOI8-R", Declare::kHttpEquiv, "koi8-r", "", "", ""},
    {"windows-1251 by meta charset", &Sources::russian, nullptr, "WINDOWS-1251", Declare::kMetaCharset, "windows-1251",
     "", "", ""},
    {"EUC-JP by meta charset", &Sources::japanese, nullptr, "EUC-JP", Declare::kMetaCharset, "EUC-JP", "", "", ""},
    {"ISO-2022-JP, which shifts state", &Sources::japanese, nullptr, "ISO-2022-JP", Declare::kMetaCharset, "iso-2022-jp",
     "", "", ""},
    {"Shift_JIS by XML declaration", &Sources::japanese, nullptr, "SHIFT_JIS", Declare::kXmlDeclaration, "Shift_JIS",
     "", "", ""},
    {"GB2312 by http-equiv", &Sources::chinese, nullptr, "GB2312", Declare::kHttpEquiv, "gb2312", "", "", ""},
    {"GBK by meta charset", &Sources::chinese, nullptr, "GBK", Declare::kMetaCharset, "GBK", "", "", ""},
    {"ISO-8859-7 by http-equiv", &Sources::greek, nullptr, "ISO-8859-7", Declare::kHttpEquiv, "ISO-8859-7", "", "", ""},
    {"windows-1256 right to left", &Sources::arabic, nullptr, "WINDOWS-1256", Declare::kMetaCharset, "windows-1256", "",
     "", "rtl"},
    {"UTF-16LE with a mark", &Sources::site, nullptr, "UTF-16LE", Declare::kNothing, "", "\xFF\xFE", "", ""},
    {"UTF-16BE with a mark", &Sources::greek, nullptr, "UTF-16BE", Declare::kNothing, "", "\xFE\xFF", "", ""},
    {"UTF-16LE without a mark", &Sources::chinese, nullptr, "UTF-16LE", Declare::kNothing, "", "", "", ""},
    {"UTF-8 with a mark, declared otherwise", &Sources::arabic, nullptr, "UTF-8", Declare::kMetaCharset, "koi8-r",
     "\xEF\xBB\xBF", "", "rtl"},
    {"UTF-8 declaring nothing", &Sources::japanese, nullptr, "UTF-8", Declare::kNothing, "", "", "", ""},
    {"UTF-8 declaring EUC-JP", &Sources::japanese, nullptr, "UTF-8", Declare::kMetaCharset, "EUC-JP", "", "", ""},
    {"UTF-8 declaring UTF-16", &Sources::russian, nullptr, "UTF-8", Declare::kMetaCharset, "utf-16", "", "", ""},
    {"windows-1252 page of the corpus", nullptr, "html/windows-1252-meta-charset.html", "WINDOWS-1252",
     Declare::kNothing, "", "", "Jard\xC3\xADn", ""},
    {"windows-1252 declaring nothing", &Sources::legacy, nullptr, "WINDOWS-1252", Declare::kNothing, "", "", "", ""},
};

TEST(HtmlEncoding, EveryPageReadsInItsEncoding) {
  // All pages go into one book first, and only after every import are the book's pages read back,
  // so later imports must leave earlier pages intact. The Nth import is expected to be written as
  // OEBPS/page-N.html.
  Sources sources;
  TempFolder work, pages;
  EpubBuilder builder;
  ASSERT_EQ(builder.Begin(work.path().c_str(), "Encodings", "Debian"), 0);
  std::vector<std::string> references;
  int n = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string bytes, utf8;
    if (!c.source) {
      bytes = ReadFile(kCorpus + "/" + c.file);
      utf8 = Convert(bytes, c.charset, "UTF-8");
    } else {
      std::string page = Declared(sources.*c.source, c.declare, c.label);
      // The mark is prepended after conversion, so it stays raw bytes rather than text converted
      // with the page.
      bytes = std::string(c.mark) + Convert(page, "UTF-8", c.charset);
      // The reference is built from the encoded bytes themselves, so characters that `charset` has
      // no place for, which Convert left out, are not expected in the book either.
      utf8 = Convert(bytes.substr(std::strlen(c.mark)), c.charset, "UTF-8");  // what the page holds
    }
    // More than 1000 bytes give enough words for the 0.98 threshold to mean something, and the
    // check catches a failed conversion, which returns "".
    ASSERT_GT(utf8.size(), 1000u);
    std::string path = pages / ("page-" + std::to_string(++n) + ".html");
    Write(path, bytes);
    ASSERT_EQ(builder.ImportHtmlFile(path.c_str()), 0);
    references.push_back(HtmlBodyText(utf8));
  }
  n = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    BookPage page = ReadBookPage(builder.TempDir() + "/OEBPS/page-" + std::to_string(++n) + ".html");
    double recall = Recall(references[n - 1], page.text);
    // At least 98 of every 100 reference words, counted with repeats, must appear in the book
    // page.
    EXPECT_GE(recall, 0.98) << page.text.substr(0, 400);
    EXPECT_NE(page.text.find(c.mustHold), std::string::npos) << page.text.substr(0, 400);
    EXPECT_EQ(page.htmlDir, c.htmlDir);
  }
  std::string epub = work / "book.epub";
  ASSERT_EQ(builder.Finish(epub.c_str()), 0);
  ExpectValidEpub(epub);
}

TEST(HtmlEncoding, PagesThatAreNotTextInTheirEncodingFailWithTheirCode) {
  std::string lowSurrogates;
  // In UTF-16LE each byte pair 00 DC is the code unit 0xDC00, a low surrogate with no high one
  // before it; 400 of them make most of the page unreadable.
  for (int i = 0; i < 400; ++i) lowSurrogates += std::string("\x00\xDC", 2);
  std::string notEucJp = "<html><head><meta charset=\"EUC-JP\"></head><body><p>";
  // "ab" followed by two bytes, repeated 400 times, so the bad bytes are many rather than a few.
  for (int i = 0; i < 400; ++i) notEucJp += "ab\xFF\xFE";
  notEucJp += "</p></body></html>";
  struct Failing {
    const char* name;
    std::string bytes;
    int code;
  } cases[] = {
      {"UTF-16LE mark before lone surrogates", std::string("\xFF\xFE<\0p\0>\0", 8) + lowSurrogates, EPUB_ERR_ENCODING},
      {"UTF-16BE mark before an odd byte", std::string("\xFE\xFF", 2) + "x", EPUB_ERR_ENCODING},
      {"EUC-JP declared, neither it nor UTF-8", notEucJp, EPUB_ERR_ENCODING},
      {"UTF-16LE mark before nothing", std::string("\xFF\xFE", 2), EPUB_ERR_NO_PAGE},
  };
  TempFolder work, pages;
  EpubBuilder builder;
  ASSERT_EQ(builder.Begin(work.path().c_str(), "Refused", "Nobody"), 0);
  // Every case writes to the same page.html path, overwriting the one before.
  for (const Failing& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = pages / "page.html";
    Write(path, c.bytes);
    EXPECT_EQ(builder.ImportHtmlFile(path.c_str()), c.code);
  }
  // No page of them is in the book, which a page that can be read then makes alone.
  Write(pages / "good.html", "<html><body><p>Readable</p></body></html>");
  // Only the good page's file may end up in OEBPS, so a refused import must leave no page behind;
  // Finish also needs this readable page to succeed.
  ASSERT_EQ(builder.ImportHtmlFile((pages / "good.html").c_str()), 0);
  std::string epub = work / "book.epub";
  ASSERT_EQ(builder.Finish(epub.c_str()), 0);
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(builder.TempDir() + "/OEBPS"))
    if (entry.path().extension() == ".html") files.push_back(entry.path().filename());
  EXPECT_EQ(files.size(), 1u);
  ExpectValidEpub(epub);
}

TEST(HtmlEncoding, AFewBadSequencesBecomeReplacementCharacters) {
  Sources sources;
  std::string eucJp = Convert(Declared(sources.japanese, Declare::kMetaCharset, "EUC-JP"), "UTF-8", "EUC-JP");
  // One 0xFF byte before the last closing p puts one bad sequence inside the body, which must
  // become exactly one replacement character.
  eucJp.insert(eucJp.rfind("</p>"), "\xFF");
  // A short page of an odd last byte: one bad sequence in 45 characters.
  std::string utf16 = "\xFF\xFE" + Convert("<html><body><p>text here</p></body></html>\n", "UTF-8", "UTF-16LE") + "x";
  TempFolder work, pages;
  EpubBuilder builder;
  ASSERT_EQ(builder.Begin(work.path().c_str(), "Replaced", "Debian"), 0);
  struct Case {
    const std::string* bytes;
    size_t replaced;  // the one after the end of the html element is not in the page
  } cases[] = {{&eucJp, 1}, {&utf16, 0}};
  int n = 0;
  for (const Case& c : cases) {
    std::string path = pages / ("page-" + std::to_string(++n) + ".html");
    Write(path, *c.bytes);
    ASSERT_EQ(builder.ImportHtmlFile(path.c_str()), 0) << n;
    std::string page = ReadFile(builder.TempDir() + "/OEBPS/page-" + std::to_string(n) + ".html");
    size_t replaced = 0;
    // Counts non-overlapping occurrences of the three-byte sequence, stepping past each match.
    for (size_t at = 0; (at = page.find("\xEF\xBF\xBD", at)) != std::string::npos; at += 3) ++replaced;
    EXPECT_EQ(replaced, c.replaced) << n;
  }
  std::string epub = work / "book.epub";
  ASSERT_EQ(builder.Finish(epub.c_str()), 0);
  ExpectValidEpub(epub);
}

// Each case gives the start of a page; DetectPageEncoding must report the encoding name exactly as
// spelled here and the place it found it.
TEST(HtmlEncoding, TheDeclarationIsFoundWhereABrowserFindsIt) {
  using From = PageEncoding::From;
  struct Detect {
    const char* name;
    std::string head;
    const char* encoding;  // "" for the reading of a page that declares nothing
    From from;
  } cases[] = {
      {"meta charset", "<html><head><meta charset=koi8-r>", "koi8-r", From::kMeta},
      {"http-equiv, any case, quoted", "<HEAD><META HTTP-EQUIV='Content-Type' CONTENT='text/html; Charset=\"KOI8-R\"'>",
       "koi8-r", From::kMeta},
      {"content without the pragma", "<meta content=\"text/html; charset=koi8-r\">", "", From::kNothing},
      {"in a comment", "<!-- <meta charset=koi8-r> --><p>", "", From::kNothing},
      {"in another tag's value", "<a title='<meta charset=koi8-r>'>", "", From::kNothing},
      {"after the body", "<html><body><meta charset=koi8-r>", "", From::kNothing},
      {"the first of two", "<meta charset=iso-8859-7><meta charset=koi8-r>", "iso-8859-7", From::kMeta},
      {"meta before the XML declaration", "<?xml version=\"1.0\" encoding=\"EUC-JP\"?><meta charset=koi8-r>", "koi8-r",
       From::kMeta},
      {"XML declaration alone", "<?xml version='1.0' encoding='EUC-JP'?><html>", "euc-jp", From::kXmlDeclaration},
      {"GB2312 as its superset", "<meta charset=GB2312>", "GB18030", From::kMeta},
      {"Shift_JIS as windows-31j", "<meta charset=Shift_JIS>", "WINDOWS-31J", From::kMeta},
      {"ISO-8859-1 is the default reading", "<meta charset=iso-8859-1>", "", From::kNothing},
      {"UTF-8 is the default reading", "<meta charset=utf-8>", "", From::kNothing},
      {"UTF-16 in ASCII is not", "<meta charset=utf-16>", "", From::kNothing},
      {"a label iconv does not know", "<meta charset=x-no-such-thing>", "", From::kNothing},
      {"UTF-8 mark over the meta", "\xEF\xBB\xBF<meta charset=koi8-r>", "UTF-8", From::kByteOrderMark},
      {"UTF-16LE mark", std::string("\xFF\xFE<\0", 4), "UTF-16LE", From::kByteOrderMark},
      {"UTF-16BE mark", std::string("\xFE\xFF\0<", 4), "UTF-16BE", From::kByteOrderMark},
      {"UTF-32LE mark, not UTF-16's", std::string("\xFF\xFE\0\0<\0\0\0", 8), "UTF-32LE", From::kByteOrderMark},
      {"UTF-16LE markup without a mark", std::string("<\0h\0", 4), "UTF-16LE", From::kUtf16Layout},
      {"nothing at all", "<html><p>text", "", From::kNothing},
  };
  // Names are compared as exact strings, so letter case matters: "koi8-r" from a meta, "euc-jp"
  // from the declaration, "UTF-16LE" from a mark.
  for (const Detect& c : cases) {
    PageEncoding found = DetectPageEncoding(c.head.data(), c.head.size());
    EXPECT_EQ(found.name, c.encoding) << c.name;
    EXPECT_EQ(found.from, c.from) << c.name;
  }
}

}  // namespace
