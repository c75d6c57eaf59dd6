/*
 * Tests MobiReader end to end. Each test describes a book as a mobitest::Book, turns it into
 * PalmDB bytes with BuildBook, writes it to a temporary folder and runs Open, then ConvertToHtml.
 * It then checks the HTML, title, author, cover and image list. The filepos scanners are compared
 * against the regular expressions they replaced, on fixed and random texts. Patched and truncated
 * files must end in a return code and nothing worse, and books from the corpus are checked for
 * decoded length, author and cover.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <boost/regex.hpp>

#include "epub_service.h"
#include "mobi/mobi_reader.h"
#include "mobi_writer.h"
#include "nettle.h"
#include "test_folder.h"

using mobitest::Book;
using mobitest::Bytes;

namespace {

// The corpus folder comes from a build-time define, so the tests must run in a build that sets it.
const std::string kCorpus = CONVERTER_CORPUS_DIR;

std::string Slurp(const std::string& path) {
  Bytes b = mobitest::ReadFile(path);
  return std::string(b.begin(), b.end());
}

// Real image files from the corpus are used as image records, so the written images can be
// compared byte for byte.
Bytes Jpeg() { return mobitest::ReadFile(kCorpus + "/html/pandoc-standalone/images/fig-2.jpg"); }
Bytes Gif() { return mobitest::ReadFile(kCorpus + "/html/pandoc-standalone/images/fig-3.gif"); }
Bytes Png() { return mobitest::ReadFile(kCorpus + "/html/pandoc-standalone/images/fig-1.png"); }

struct Converted {
  // Both codes start at -1, so a file that fails Open leaves result at -1 and every string empty.
  int open = -1, result = -1;
  std::string html, title, author, cover;
  std::vector<std::string> images;
};

// The book is always named book.mobi and the HTML tmp.html in the given folder. Open must return 0
// before conversion is tried. A null title or author is turned into "".
Converted Convert(const TempFolder& dir, const Bytes& file) {
  Converted c;
  std::string path = dir / "book.mobi";
  mobitest::WriteFile(path, file);
  MobiReader reader;
  c.open = reader.Open(path.c_str());
  if (c.open != 0) return c;
  c.result = reader.ConvertToHtml((dir / "tmp.html").c_str());
  c.html = Slurp(dir / "tmp.html");
  c.title = reader.GetTitle() ? reader.GetTitle() : "";
  c.author = reader.GetAuthor() ? reader.GetAuthor() : "";
  c.cover = reader.GetCover();
  c.images = reader.GetImages();
  return c;
}

// The text is padded with spaces to exactly 400 bytes, so the <h1> starts at byte 400, the filepos
// both the guide reference and the link name. The 5000-byte paragraph makes the text run across
// records. The image records are a JPEG, a FLIS record that is no image, a GIF and a PNG. Cover
// offset 0 makes the JPEG the cover.
Book PictureBook(uint16_t compression) {
  Book b;
  b.compression = compression;
  b.text =
      "<html><head><guide><reference type=\"toc\" filepos=0000000400 /></guide></head><body>"
      "<p>Caf\xC3\xA9 <a filepos=0000000400 >to the chapter</a></p>"
      "<p><img recindex=\"00001\" align=\"baseline\"/> <img recindex=\"00003\"/> <img recindex=\"00009\"/></p>"
      "<mbp:pagebreak/>";
  b.text.resize(400, ' ');
  b.text += "<h1>Chapter</h1><p>" + std::string(5000, 'w') + "</p></body></html>";
  b.coverOffset = 0;
  b.images = {Jpeg(), Bytes{'F', 'L', 'I', 'S', 0, 0, 0, 8}, Gif(), Png()};
  return b;
}

}  // namespace

TEST(MobiReader, ConvertsEveryCompressionAlike) {
  // The three compressions MobiFailure::kCompression allows: none, PalmDOC and HUFF/CDIC, whose
  // number is the one the HUFF cases below use.
  for (uint16_t compression : {1, 2, 17480}) {
    TempFolder dir;
    Converted c = Convert(dir, mobitest::BuildBook(PictureBook(compression)));
    ASSERT_EQ(c.open, 0);
    ASSERT_EQ(c.result, 0) << compression;
    EXPECT_EQ(c.title, "Synthetic Book");
    EXPECT_EQ(c.author, "Tobias Fenwick");
    EXPECT_EQ(c.cover, "image_1.jpg");
    // A record that is no image keeps its place in the list.
    EXPECT_EQ(c.images, (std::vector<std::string>{"image_1.jpg", "image_1.jpg", "", "image_3.gif", "image_4.png", ""}));
    EXPECT_NE(c.html.find("src=\"image_1.jpg\""), std::string::npos) << c.html;
    EXPECT_NE(c.html.find("src=\"image_3.gif\""), std::string::npos);
    EXPECT_EQ(c.html.find("recindex"), std::string::npos);  // 00009 is past the list: dropped
    EXPECT_NE(c.html.find("Caf\xC3\xA9"), std::string::npos);
    EXPECT_NE(c.html.find(std::string(5000, 'w')), std::string::npos) << compression;  // across records
    EXPECT_EQ(mobitest::ReadFile(dir / "image_4.png"), Png());
    // Only image records are written; a non-image record gets no file under any extension.
    EXPECT_FALSE(MVIsFileExists((dir / "image_2.FLIS").c_str()));
  }
}

TEST(MobiReader, FileposAnchorsAndLinks) {
  TempFolder dir;
  Converted c = Convert(dir, mobitest::BuildBook(PictureBook(2)));
  ASSERT_EQ(c.result, 0);
  // The link loses its leading zeros (0000000400 becomes 400), and its target anchor must be
  // placed before the chapter heading it points at.
  EXPECT_NE(c.html.find("<a href=\"#filepos400\">to the chapter</a>"), std::string::npos) << c.html;
  size_t anchor = c.html.find("id=\"filepos400\"");
  ASSERT_NE(anchor, std::string::npos);
  EXPECT_LT(anchor, c.html.find("<h1>Chapter"));
}

// filepos 12 falls inside the <p class> tag and 99999 lies past the text's end. Both still get
// anchors, and the tag's attributes must survive.
TEST(MobiReader, AnchorsNeverLandInsideATagOrPastTheEnd) {
  Book b;
  b.text = "<html><body><p class=\"x\">one</p><a filepos=12 >a</a><a filepos=99999>b</a></body></html>";
  TempFolder dir;
  Converted c = Convert(dir, mobitest::BuildBook(b));
  ASSERT_EQ(c.result, 0);
  EXPECT_NE(c.html.find("id=\"filepos12\""), std::string::npos) << c.html;
  EXPECT_NE(c.html.find("id=\"filepos99999\""), std::string::npos);
  EXPECT_NE(c.html.find("class=\"x\""), std::string::npos);
}

// The links and targets as the patterns they replace found them; the
// scans must find the same, wherever the bytes fall.
using Found = std::vector<std::tuple<size_t, size_t, std::string>>;

// The reference regex: optional quotes, leading zeros skipped, and the captured number is "0" when
// only zeros are given.
Found LinksByPattern(const std::string& text) {
  static const boost::regex link("<a filepos=['\"]{0,1}0*([1-9]\\d*|0)['\"]{0,1} *>");
  Found found;
  for (boost::sregex_iterator it(text.begin(), text.end(), link), end; it != end; ++it)
    found.emplace_back(it->position(), it->position() + it->length(), (*it)[1].str());
  return found;
}

Found LinksByScan(const std::string& text) {
  Found found;
  FileposLink link;
  // Each search resumes at the end of the last link, just as the regex iterator resumes after a
  // match.
  for (size_t from = 0; NextFileposLink(text, from, &link); from = link.end)
    found.emplace_back(link.begin, link.end, std::string(link.digits));
  return found;
}

Found TargetsByPattern(const std::string& text) {
  // The lookahead requires the tag to close before the next '<'. The greedy run before filepos
  // makes the last filepos attribute of a tag win, and the end recorded is the tag's end.
  static const boost::regex target("<(?=[^<>]*>)[^<>]+filepos=['\"]{0,1}(\\d+)[^<>]*>");
  Found found;
  for (boost::sregex_iterator it(text.begin(), text.end(), target), end; it != end; ++it)
    found.emplace_back(0, it->position() + it->length(), (*it)[1].str());
  return found;
}

Found TargetsByScan(const std::string& text) {
  Found found;
  std::string_view digits;
  // NextFileposTarget itself moves from past the tag, so from is both the next start and the
  // recorded end.
  for (size_t from = 0; NextFileposTarget(text, &from, &digits);)
    found.emplace_back(0, from, std::string(digits));
  return found;
}

TEST(FileposScan, FindsWhatThePatternsFound) {
  // Hand-picked edges: cut-off tags, empty and non-digit numbers, uppercase and doubled spaces, a
  // nested '<', a closing quote without an opening one, and numbers longer than any integer type.
  std::vector<std::string> texts = {
      "",
      "<",
      ">",
      "<a filepos=",
      "<a filepos=>",
      "<a filepos=0>",
      "<a filepos=000>",
      "<a filepos=0012>x<a filepos=\"7\">y<a filepos='00' >z",
      "<a filepos=\"\"7>",
      "<a filepos=12x>",
      "<a filepos=12\"\">",
      "<a filepos=12  >",
      "<a filepos=1 2>",
      "<A filepos=1>",
      "<a  filepos=1>",
      "<a filepos=1><a filepos=2>",
      "<a filepos=<a filepos=3>",
      "<p filepos=1>",
      "<filepos=1>",
      "< filepos=1>",
      "<p filepos=>",
      "<p filepos=x1>",
      "<p filepos=\"1\" filepos='2' filepos=x>",
      "<p filepos=1 filepos=\">",
      "<p filepos='>",
      "<p filepos=1",
      "<p filepos=1 <b filepos=2>",
      "<p filepos=1>>",
      "<<p filepos=9>",
      "<p>filepos=1>",
      "<reference type=\"toc\" filepos=0000000400 />",
      "<p filepos=" + std::string(40, '0') + "1>",
      "<p filepos=12345678901234567890123>",
  };
  // Texts of the bytes that matter, in every order.
  const char* const pieces[] = {"<", ">", "<a filepos=", "filepos=", "a", " ", "\"", "'", "0", "1", "9", "x", "<p "};
  // A fixed seed keeps the 20000 random texts the same on every run.
  std::mt19937 random(43);
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    // Between 0 and 47 pieces, each piece being a fragment that can open, close or break a match.
    for (size_t n = random() % 48; n > 0; --n) text += pieces[random() % (sizeof pieces / sizeof *pieces)];
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    // ASSERT stops at the first disagreement and prints the text that caused it.
    ASSERT_EQ(LinksByScan(text), LinksByPattern(text)) << text;
    ASSERT_EQ(TargetsByScan(text), TargetsByPattern(text)) << text;
  }
}

TEST(MobiReader, FileposTextThatMakesMatchingSlow) {
  // A link number of many zeros, and an unclosed tag of many filepos
  // attributes: both once made the matching give up.
  Book b;
  // The text is about 50,000 bytes, below this one record's size.
  b.recordSize = 60000;
  std::string unclosed = "<p ";
  while (unclosed.size() < 25000) unclosed += "filepos=1";
  b.text = "<html><body><a filepos=" + std::string(25000, '0') + ">zero</a><a filepos=007>seven</a>" +
           unclosed + "</body></html>";
  TempFolder dir;
  Converted c = Convert(dir, mobitest::BuildBook(b));
  ASSERT_EQ(c.result, 0);
  // The 25000 zeros reduce to the number 0, and 007 reduces to 7.
  EXPECT_NE(c.html.find("<a href=\"#filepos0\">zero</a>"), std::string::npos);
  EXPECT_NE(c.html.find("<a href=\"#filepos7\">seven</a>"), std::string::npos);
}

// Book in code page 1252. The title byte E9 must come out as UTF-8 C3 A9. The author "Fenwick,
// Tobias" comes out reordered at the comma as " Tobias Fenwick", keeping the space that followed
// the comma.
TEST(MobiReader, TextAndAuthorInTheBookEncoding) {
  Book b;
  b.encoding = 1252;
  b.title = "Caf\xE9";
  b.author = "Fenwick, Tobias";
  b.text = "<html><body><p>na\xEFve</p></body></html>";
  TempFolder dir;
  Converted c = Convert(dir, mobitest::BuildBook(b));
  ASSERT_EQ(c.result, 0);
  EXPECT_EQ(c.title, "Caf\xC3\xA9");
  EXPECT_EQ(c.author, " Tobias Fenwick");
  EXPECT_NE(c.html.find("na\xC3\xAFve"), std::string::npos) << c.html;
}

// Only the wrong type and creator fails at Open. The other spoiled books open with 0, and
// ConvertToHtml then returns -1 for them.
TEST(MobiReader, RefusedBooks) {
  struct Case {
    const char* what;
    int open, result;
    void (*spoil)(Book&);
  } cases[] = {
      {"not BOOKMOBI", EPUB_ERR_NOT_MOBI, -1, [](Book& b) { b.typeCreator = "TEXtREAd"; }},
      {"encrypted", 0, -1, [](Book& b) { b.encryption = 2; }},
      {"unknown encoding", 0, -1, [](Book& b) { b.encoding = 932; }},
      {"unknown compression", 0, -1, [](Book& b) { b.compression = 3; }},
      {"record size 0", 0, -1, [](Book& b) { b.recordSize = 0; }},
  };
  for (const auto& c : cases) {
    Book b;
    c.spoil(b);
    TempFolder dir;
    Converted r = Convert(dir, mobitest::BuildBook(b));
    EXPECT_EQ(r.open, c.open) << c.what;
    if (r.open == 0) {
      EXPECT_EQ(r.result, c.result) << c.what;
    }
  }
  MobiReader missing;
  // A path that cannot be opened gives EPUB_ERR_OPEN rather than the not-MOBI code.
  EXPECT_EQ(missing.Open("/nonexistent/book.mobi"), EPUB_ERR_OPEN);
}

// Hostile files: every case ends with a code, no crash, no hang, no huge allocation.
TEST(MobiReader, HostileVariants) {
  Bytes good = mobitest::BuildBook(PictureBook(2));
  auto records = mobitest::BuildRecords(PictureBook(2));
  Book huff = PictureBook(17480);
  struct Case {
    const char* what;
    Bytes file;
  };
  std::vector<Case> cases;
  // Copies the good file and writes value big-endian at byte at, four bytes wide or two.
  auto patched = [&](const char* what, size_t at, uint32_t value, int width = 4) {
    Bytes f = good;
    if (width == 4) mobitest::Put32(f, at, value);
    else mobitest::Put16(f, at, value);
    cases.push_back({what, f});
  };
  // The PalmDB record list starts at byte 78 with eight bytes per entry and the offset first, so
  // this is record 0's offset. The record count sits at byte 76.
  size_t r0 = (good[78] << 24 | good[79] << 16 | good[80] << 8 | good[81]);
  cases.push_back({"zero records", mobitest::BuildPalmDb({})});
  cases.push_back({"header only", Bytes(good.begin(), good.begin() + 78)});
  patched("record count past the file", 76, 0xFFFF, 2);
  patched("decreasing offsets", 78 + 8 * 2, 100);
  patched("record offset past the end", 78 + 8 * 1, 0x7FFFFFF0);
  patched("last record past the end", 78 + 8 * (records.size() - 1), 0xFFFFFFF0);
  cases.push_back({"truncated at half", Bytes(good.begin(), good.begin() + good.size() / 2)});
  cases.push_back({"truncated in record 0", Bytes(good.begin(), good.begin() + r0 + 40)});
  // Offsets from r0 are inside record 0. The text record count is at 8 and the record size at 10;
  // the MOBI header starts at 16, and the EXTH block follows it 232 bytes later.
  patched("text record count huge", r0 + 8, 0xFFFF, 2);
  patched("record size huge", r0 + 10, 0xFFFF, 2);
  patched("full name past the end", r0 + 84, 0xFFFFFFF0);
  patched("full name length huge", r0 + 88, 0xFFFFFFFF);
  patched("first image huge", r0 + 108, 0xFFFFFFF0);
  patched("MOBI header length huge", r0 + 20, 0xFFFFFFF0);
  patched("EXTH count huge", r0 + 16 + 232 + 8, 0xFFFFFFFF);
  patched("EXTH entry length 0", r0 + 16 + 232 + 12 + 4, 0);
  patched("EXTH entry length huge", r0 + 16 + 232 + 12 + 4, 0xFFFFFFF0);
  patched("extra flags all set", r0 + 242, 0xFFFF, 2);
  {
    Bytes f = good;
    mobitest::Put32(f, r0 + 16 + 232 + 12 + 14 + 4, 0xFFFFFFF0);  // cover offset
    cases.push_back({"cover offset huge", f});
  }
  auto huffRecords = mobitest::BuildRecords(huff);
  // Patches are made to the separate records and rebuilt with BuildPalmDb, so the record offsets
  // stay consistent while the contents are broken.
  auto huffPatched = [&](const char* what, void (*spoil)(std::vector<Bytes>&)) {
    auto rs = huffRecords;
    spoil(rs);
    cases.push_back({what, mobitest::BuildPalmDb(rs)});
  };
  huffPatched("HUFF index huge", [](std::vector<Bytes>& rs) { mobitest::Put32(rs[0], 112, 0xFFFFFFF0); });
  huffPatched("HUFF count huge", [](std::vector<Bytes>& rs) { mobitest::Put32(rs[0], 116, 0xFFFFFFF0); });
  huffPatched("HUFF count 1", [](std::vector<Bytes>& rs) { mobitest::Put32(rs[0], 116, 1); });
  huffPatched("HUFF table offsets bad", [](std::vector<Bytes>& rs) {
    // The HUFF record's index is read big-endian from record 0 at byte 112. The CDIC record is the
    // one after it, rs[h + 1].
    uint32_t h = rs[0][112] << 24 | rs[0][113] << 16 | rs[0][114] << 8 | rs[0][115];
    mobitest::Put32(rs[h], 16, 0xFFFFFF00);
  });
  huffPatched("CDIC code bits bad", [](std::vector<Bytes>& rs) {
    uint32_t h = rs[0][112] << 24 | rs[0][113] << 16 | rs[0][114] << 8 | rs[0][115];
    mobitest::Put32(rs[h + 1], 12, 31);
  });
  huffPatched("CDIC entry positions bad", [](std::vector<Bytes>& rs) {
    uint32_t h = rs[0][112] << 24 | rs[0][113] << 16 | rs[0][114] << 8 | rs[0][115];
    for (size_t at = 16; at < 16 + 512; at += 2) mobitest::Put16(rs[h + 1], at, 0xFFFF);
  });
  for (const auto& c : cases) {
    TempFolder dir;
    Converted r = Convert(dir, c.file);
    // Each case only has to end in a code: Open gives 0 or not-MOBI, and a book that opened
    // converts to 0 or -1.
    EXPECT_TRUE(r.open == 0 || r.open == EPUB_ERR_NOT_MOBI) << c.what << " " << r.open;
    if (r.open == 0) {
      EXPECT_TRUE(r.result == 0 || r.result == -1) << c.what;
    }
  }
}

// Runs the steps one by one instead of ConvertToHtml, so the decoded length can be checked before
// any HTML is made. No NUL byte may be left in the text.
TEST(MobiReader, CorpusTextLengthsWithTrailingEntriesRemoved) {
  struct Case {
    const char* file;
    size_t decoded;
    const char* author;
    uint16_t compression;
  } cases[] = {
      {"book-mobi6-palmdoc.mobi", 22977, "Tobias Fenwick", 2},
      {"book-mobi6-uncompressed.mobi", 22977, "Tobias Fenwick", 1},
      {"book-joint-mobi6-kf8.mobi", 22827, "Tobias Fenwick", 2},
      {"author-surname-comma.mobi", 22879, " Tobias Fenwick", 2},
      {"calibre-quick-start-guide-deu.mobi", 48943, "John Schember", 2},
  };
  for (const auto& c : cases) {
    MobiReader reader;
    ASSERT_EQ(reader.Open((kCorpus + "/mobi/" + c.file).c_str()), 0) << c.file;
    ASSERT_EQ(reader.ReadRecord0(), 0);
    ASSERT_EQ(reader.ReadHeader(), 0);
    std::string text;
    reader.DecodeText(&text);
    EXPECT_EQ(text.size(), c.decoded) << c.file;
    EXPECT_EQ(text.find('\0'), std::string::npos) << c.file;
    EXPECT_STREQ(reader.GetAuthor(), c.author);
  }
}

// Books that fail Open or conversion skip the rest of the checks. Every other book must come out
// with every recindex resolved or dropped and at least one filepos link made into an href.
TEST(MobiReader, CorpusBooks) {
  struct Case {
    const char* file;
    int open, result;
    const char* cover;
  } cases[] = {
      {"book-mobi6-palmdoc.prc", 0, 0, "image_3.jpg"},
      {"book-mobi6-original-images.mobi", 0, 0, "image_2.jpg"},
      {"book-nocover-mobi6.mobi", 0, 0, ""},
      {"bad-header-type-creator.mobi", EPUB_ERR_NOT_MOBI, 0, ""},
      {"palmdoc-textread.prc", EPUB_ERR_NOT_MOBI, 0, ""},
      {"encryption-field-set.mobi", 0, -1, ""},
      {"corrupt-truncated.mobi", 0, -1, ""},  // its pictures lie past the end
  };
  for (const auto& c : cases) {
    TempFolder dir;
    MobiReader reader;
    ASSERT_EQ(reader.Open((kCorpus + "/mobi/" + c.file).c_str()), c.open) << c.file;
    if (c.open != 0) continue;
    EXPECT_EQ(reader.ConvertToHtml((dir / "tmp.html").c_str()), c.result) << c.file;
    if (c.result != 0) continue;
    EXPECT_EQ(reader.GetCover(), c.cover) << c.file;
    std::string html = Slurp(dir / "tmp.html");
    EXPECT_EQ(html.find("recindex"), std::string::npos);
    EXPECT_NE(html.find("href=\"#filepos"), std::string::npos);
  }
}
