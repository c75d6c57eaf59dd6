// The staged ferrule program on the corpus MOBI books, read back with poppler.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "book_files.h"
#include "epub_service.h"
#include "mobi_writer.h"
#include "pdf_facts.h"
#include "epub_pdf.h"
#include "platform.h"

namespace fs = std::filesystem;

namespace {

const std::string kFerrule = std::string(CONVERTER_STAGE_DIR) + "/bin/ferrule";

std::string Mobi(const std::string& name) { return std::string(CONVERTER_CORPUS_DIR) + "/mobi/" + name; }

struct Outcome {
  int exitCode;
  std::string said;  // standard output and error together
};

Outcome Ferrule(const TempFolder& dir, const std::vector<std::string>& args, const std::string& cwd = "") {
  std::vector<std::string> argv{kFerrule};
  argv.insert(argv.end(), args.begin(), args.end());
  os::ProcessOptions options;
  options.outputFile = dir / "ferrule.out";
  options.workDir = cwd;
  options.timeoutMs = 120000;
  os::ProcessResult result = os::RunProcess(argv, options);
  Outcome run{result.exitCode, ReadFile(options.outputFile)};
  fs::remove(options.outputFile);
  return run;
}

int PageCount(const TempFolder& dir, const std::string& pdf) { return ReadPdfFacts(dir.path(), pdf).pages; }

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

class FerruleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kFerrule));
    fs::create_directory(out);
    fs::create_directory(work);
  }
  // Nothing is left but what a run is meant to write.
  void ExpectOnly(const std::vector<std::string>& outputs) {
    EXPECT_EQ(Entries(out), outputs);
    EXPECT_TRUE(Entries(work).empty());
  }
  TempFolder dir;
  std::string out = dir / "out";
  std::string work = dir / "work";
};

TEST_F(FerruleTest, ReadableBooksBecomePdfsWithTextAndImages) {
  struct Book {
    std::string name;
    std::string text;
    int images;
  } books[] = {
      {"book-mobi6-palmdoc.mobi", "Chapter 1: Preparing the Soil", 4},
      {"book-mobi6-palmdoc.prc", "Chapter 1: Preparing the Soil", 4},
      {"book-mobi6-uncompressed.mobi", "Chapter 1: Preparing the Soil", 4},
      {"book-joint-mobi6-kf8.mobi", "Chapter 1: Preparing the Soil", 4},
      {"book-mobi6-original-images.mobi", "Chapter 1: Preparing the Soil", 4},
      {"book-nocover-mobi6.mobi", "Chapter 1: Preparing the Soil", 3},
      {"author-surname-comma.mobi", "Chapter 1: Preparing the Soil", 3},
      {"calibre-quick-start-guide-deu.mobi", "Übersetzung", 1},
  };
  for (const Book& book : books) {
    SCOPED_TRACE(book.name);
    std::string pdf = out + "/" + book.name + ".pdf";
    Outcome run = Ferrule(dir, {Mobi(book.name), pdf, work + "/"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.said, "");
    PdfFacts facts = ReadPdfFacts(dir.path(), pdf);
    EXPECT_GT(facts.pages, 5);
    EXPECT_NE(facts.text.find(book.text), std::string::npos);
    EXPECT_GE(facts.images, book.images);
    fs::remove(pdf);
    ExpectOnly({});
  }
}

TEST_F(FerruleTest, UnreadableInputsExitNonZeroWithOneLineAndWriteNothing) {
  { std::ofstream(dir / "text.mobi") << "plain text, not a book"; }
  { std::ofstream(dir / "empty.mobi"); }
  std::string pdf = out + "/book.pdf";
  struct Case {
    std::vector<std::string> args;
    int exitCode;
  } cases[] = {
      {{Mobi("bad-header-type-creator.mobi"), pdf, work + "/"}, 3},
      {{Mobi("encryption-field-set.mobi"), pdf, work + "/"}, 3},
      {{Mobi("palmdoc-textread.prc"), pdf, work + "/"}, 3},
      {{dir / "text.mobi", pdf, work + "/"}, 3},
      {{dir / "empty.mobi", pdf, work + "/"}, 3},
      {{dir / "missing.mobi", pdf, work + "/"}, 3},
      {{dir.path(), pdf, work + "/"}, 3},
      {{Mobi("book-mobi6-palmdoc.mobi"), out, work + "/"}, 5},
      {{Mobi("book-mobi6-palmdoc.mobi"), out + "/", work + "/"}, 5},
      {{Mobi("book-mobi6-palmdoc.mobi"), dir / "no-folder/book.pdf", work + "/"}, 5},
      {{Mobi("book-mobi6-palmdoc.mobi"), pdf, dir / "no-work/"}, 5},
      {{Mobi("book-mobi6-palmdoc.mobi"), pdf}, 2},
      {{}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    Outcome run = Ferrule(dir, c.args);
    EXPECT_EQ(run.exitCode, c.exitCode);
    ASSERT_FALSE(run.said.empty());
    EXPECT_EQ(run.said.find('\n'), run.said.size() - 1) << run.said;
    ExpectOnly({});
  }
}

// A cut book either fails cleanly or gives a PDF that opens; never a crash or leftovers.
TEST_F(FerruleTest, TruncatedBookFailsCleanlyOrConvertsWhatIsThere) {
  std::string pdf = out + "/book.pdf";
  Outcome run = Ferrule(dir, {Mobi("corrupt-truncated.mobi"), pdf, work + "/"});
  if (run.exitCode == 0) {
    EXPECT_GT(PageCount(dir, pdf), 0);
    ExpectOnly({"book.pdf"});
  } else {
    EXPECT_EQ(run.exitCode, 3) << run.said;
    ExpectOnly({});
  }
}

TEST_F(FerruleTest, ExistingOutputIsReplaced) {
  std::string pdf = out + "/book.pdf";
  { std::ofstream(pdf) << "old"; }
  EXPECT_EQ(Ferrule(dir, {Mobi("book-nocover-mobi6.mobi"), pdf, work}).exitCode, 0);
  EXPECT_GT(PageCount(dir, pdf), 5);
  ExpectOnly({"book.pdf"});
}

// Every argument reaches the program whole and as written: shell syntax, quotes,
// a leading "-" and non-ASCII names are only characters.
TEST_F(FerruleTest, ArgumentsWithShellSyntaxArriveAsTheyAre) {
  const std::string odd = "-x $(touch pwned) `touch pwned2` 'q' \"d\" ; | & \\ Grüße";
  std::string source = dir / (odd + " in");
  std::string target = dir / (odd + " out");
  std::string workDir = dir / (odd + " work");
  for (const std::string& folder : {source, target, workDir}) ASSERT_TRUE(fs::create_directory(folder));
  std::string mobi = source + "/-book " + odd + ".mobi";
  fs::copy_file(Mobi("book-nocover-mobi6.mobi"), mobi);
  std::string pdf = target + "/-Buch " + odd + ".pdf";
  Outcome run = Ferrule(dir, {mobi, pdf, workDir + "/"}, dir.path());
  EXPECT_EQ(run.exitCode, 0) << run.said;
  EXPECT_GT(PageCount(dir, pdf), 5);
  EXPECT_EQ(Entries(target), std::vector<std::string>{"-Buch " + odd + ".pdf"});
  EXPECT_TRUE(Entries(workDir).empty());
  EXPECT_FALSE(fs::exists(dir / "pwned"));
  EXPECT_FALSE(fs::exists(dir / "pwned2"));
}

std::string WriteBook(const TempFolder& dir, const std::string& name, const std::string& body) {
  mobitest::Book book;
  book.text = "<html><head></head><body>" + body + "</body></html>";
  book.compression = 1;
  std::string path = dir / name;
  EXPECT_TRUE(mobitest::WriteFile(path, mobitest::BuildBook(book)));
  return path;
}

// The text as read back, without white space and zero-width spaces.
std::string Letters(const std::string& text) {
  std::string letters;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!text.compare(i, 3, "\xE2\x80\x8B")) {
      i += 2;
      continue;
    }
    if (!std::isspace(static_cast<unsigned char>(text[i]))) letters += text[i];
  }
  return letters;
}

// A word too long for a line breaks at the page's edge, over as many lines
// and pages as it needs, and all of it is there; text that still cannot fit
// (a paragraph that may not wrap) fails the job rather than be cut. The word
// is long enough for several pages and short enough for a few seconds in a
// sanitizer build; tools/ferrule_bench times words of millions of letters.
TEST_F(FerruleTest, LongWordsBreakAtThePageEdgeAndNoTextIsLost) {
  struct Case {
    const char* name;
    std::string body;
    std::string letters;  // the whole text, "" when the job must fail
    int minPages;
  } cases[] = {
      {"one-word-16384.mobi", "<p>" + std::string(16384, 'x') + "</p>", std::string(16384, 'x'), 4},
      {"words-and-a-long-one.mobi", "<h1>" + std::string(100, 'h') + "</h1><p>short words " +
                                        std::string(300, 'q') + " and more</p>",
       std::string(100, 'h') + "shortwords" + std::string(300, 'q') + "andmore", 1},
      {"no-wrap.mobi", "<p style=\"white-space:nowrap\">" + std::string(3000, 'y') + "</p>", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string pdf = out + "/book.pdf";
    Outcome run = Ferrule(dir, {WriteBook(dir, c.name, c.body), pdf, work + "/"});
    if (c.letters.empty()) {
      EXPECT_EQ(run.exitCode, 4);
      EXPECT_NE(run.said.find("does not fit its pages"), std::string::npos) << run.said;
      ExpectOnly({});
      continue;
    }
    EXPECT_EQ(run.exitCode, 0) << run.said;
    PdfFacts facts = ReadPdfFacts(dir.path(), pdf);
    EXPECT_GE(facts.pages, c.minPages);
    EXPECT_TRUE(Letters(facts.text) == c.letters) << Letters(facts.text).size() << " letters of " << c.letters.size();
    fs::remove(pdf);
    ExpectOnly({});
  }
}

// The rows of pdffonts: each font's row and whether the font is embedded.
std::vector<std::pair<std::string, bool>> Fonts(const TempFolder& dir, const std::string& pdf) {
  std::vector<std::pair<std::string, bool>> fonts;
  std::string list = ToolOutput(dir.path(), {"pdffonts", pdf});
  const std::regex row("\\n([^\\n]*?)\\s(yes|no)\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+(?=\\n)");
  for (std::sregex_iterator it(list.begin(), list.end(), row), end; it != end; ++it)
    fonts.emplace_back((*it)[1], (*it)[2] == "yes");
  return fonts;
}

// A word as pdftotext -bbox reads it, with the box its glyphs take.
struct Word {
  int page;
  std::string text;
  double x0, y0, x1, y1;
};

std::vector<Word> Words(const TempFolder& dir, const std::string& pdf) {
  std::vector<Word> words;
  std::string html = ToolOutput(dir.path(), {"pdftotext", "-bbox", "-enc", "UTF-8", pdf, "-"});
  const std::regex item("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
  int page = 0;
  for (std::sregex_iterator it(html.begin(), html.end(), item), end; it != end; ++it) {
    if ((*it)[1].length() == 0) {
      ++page;
      continue;
    }
    words.push_back({page, (*it)[5], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
  }
  return words;
}

// How many dark pixels the word's page shows at 72 dpi in a strip of its
// line (short of the reach of the lines above and below) from 2 points after
// the word (past any overhang) to 100 points further.
int InkAfter(const TempFolder& dir, const std::string& pdf, const Word& word) {
  std::string prefix = dir / "strip";
  std::string page = std::to_string(word.page);
  ToolOutput(dir.path(), {"pdftoppm", "-gray", "-singlefile", "-r", "72", "-f", page, "-l", page, "-x",
                          std::to_string(static_cast<int>(word.x1) + 3), "-y",
                          std::to_string(static_cast<int>(word.y0) + 4), "-W", "100", "-H",
                          std::to_string(static_cast<int>(word.y1 - word.y0) - 8), pdf, prefix});
  std::string image = ReadFile(prefix + ".pgm");
  fs::remove(prefix + ".pgm");
  // After the header's magic, size and depth lines.
  size_t at = 0;
  for (int line = 0; line < 3 && at != std::string::npos; ++line) at = image.find('\n', at + (line ? 1 : 0));
  if (at == std::string::npos) return -1;
  int ink = 0;
  for (size_t i = at + 1; i < image.size(); ++i) ink += static_cast<unsigned char>(image[i]) < 230;
  return ink;
}

// The paragraphs of a book in many scripts (the multilingual Word sample of
// the corpus, with Korean and more simplified Chinese), their fonts named as
// a Word document names them.
const char* const kManyScripts[] = {
    "El veloz murciélago hindú comía feliz cardillo y kiwi. ¿Qué tal?",
    "Чуєш їх, доцю, га? Кумедна ж ти, прощайся без ґольфів!",
    "花园里的番茄已经成熟了，为了保护语言，他受过伤。",
    "<font face=\"MS Mincho\">庭のトマトが赤くなりました。春には種をまきましょう。</font>",
    "<font face=\"Batang\">다람쥐 헌 쳇바퀴에 타고파.</font>",
    "Costs: 3,20 € – „Anführung“ «guillemets» … ± × ÷ ° µ ←",
};

std::string WithoutTags(const std::string& html) { return std::regex_replace(html, std::regex("<[^>]*>"), ""); }

// Every character of the book is in the PDF's text, so drawn with a font
// that has it, and every font is embedded, so any reader draws it; the
// fonts are cut down to the book's characters.
TEST_F(FerruleTest, EveryCharacterOfABookInManyScriptsIsDrawnWithAnEmbeddedFont) {
  std::string body;
  for (const char* paragraph : kManyScripts) body += std::string("<p>") + paragraph + "</p>";
  std::string pdf = out + "/book.pdf";
  Outcome run = Ferrule(dir, {WriteBook(dir, "many-scripts.mobi", body), pdf, work + "/"});
  ASSERT_EQ(run.exitCode, 0) << run.said;
  std::string text = Letters(ReadPdfFacts(dir.path(), pdf).text);
  for (const char* paragraph : kManyScripts) {
    std::string letters = Letters(WithoutTags(paragraph));
    EXPECT_NE(text.find(letters), std::string::npos) << letters << " not in\n" << text;
  }
  auto fonts = Fonts(dir, pdf);
  EXPECT_GE(fonts.size(), 2u);
  for (const auto& font : fonts) EXPECT_TRUE(font.second) << font.first << " is not embedded";
  EXPECT_LT(fs::file_size(pdf), 1u << 20);
}

// List marks and arrows that the book's font lacks come from fonts cut down
// to the book's characters: the PDF carries none of MuPDF's symbol fonts
// whole (each some 300 KB).
TEST_F(FerruleTest, ListMarksAndArrowsCarryNoWholeSymbolFont) {
  std::string pdf = out + "/book.pdf";
  Outcome run = Ferrule(dir, {WriteBook(dir, "marks.mobi",
                                        "<ul><li>disc</li><li><ul><li>circle</li></ul></li></ul>"
                                        "<ul style=\"list-style-type:square\"><li>square</li></ul>"
                                        "<p>Back ↩ and ← and ↑</p>"),
                              pdf, work + "/"});
  ASSERT_EQ(run.exitCode, 0) << run.said;
  for (const auto& font : Fonts(dir, pdf)) EXPECT_TRUE(font.second) << font.first << " is not embedded";
  EXPECT_LT(fs::file_size(pdf), 200u << 10);
}

// A footnote's back-link with an emoji variation selector (as Word and
// pandoc write it) is drawn as the arrow alone, with no box after it.
TEST_F(FerruleTest, AVariationSelectorIsNotDrawnAsABox) {
  std::string pdf = out + "/book.pdf";
  Outcome run = Ferrule(dir, {WriteBook(dir, "back-links.mobi",
                                        "<p>The footnote.<a href=\"#r1\">↩\uFE0F</a></p>"
                                        "<p>The footnote.<a href=\"#r2\">↩</a></p>"),
                              pdf, work + "/"});
  ASSERT_EQ(run.exitCode, 0) << run.said;
  int arrows = 0;
  for (const Word& word : Words(dir, pdf)) {
    if (word.text.size() < 3 || word.text.compare(word.text.size() - 3, 3, "↩")) continue;
    ++arrows;
    EXPECT_EQ(InkAfter(dir, pdf, word), 0) << word.text;
  }
  EXPECT_EQ(arrows, 2);
}

// How often each character other than white space is in the text, with
// the ligatures that pdftotext reads taken apart.
std::map<std::string, int> Characters(const std::string& text) {
  std::map<std::string, int> count;
  std::string letters = std::regex_replace(std::regex_replace(Letters(text), std::regex("ﬁ"), "fi"),
                                           std::regex("ﬂ"), "fl");
  for (size_t i = 0; i < letters.size();) {
    size_t length = 1;
    while (i + length < letters.size() && (static_cast<unsigned char>(letters[i + length]) & 0xC0) == 0x80) ++length;
    ++count[letters.substr(i, length)];
    i += length;
  }
  return count;
}

// A table row of cells.
std::string Row(const std::vector<std::string>& cells, const char* cell = "td") {
  std::string row = "<tr>";
  for (const std::string& text : cells) row += std::string("<") + cell + ">" + text + "</" + cell + ">";
  return row + "</tr>";
}

// Whether two words are drawn over each other: their boxes cross, and on the
// same line (boxes of lines one under the other overlap by their ascent and
// descent, less than half their height).
bool DrawnOverEachOther(const Word& a, const Word& b) {
  if (a.page != b.page) return false;
  double across = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
  double down = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
  return across > 0.5 && down > 0.5 * std::min(a.y1 - a.y0, b.y1 - b.y0);
}

// A table wider than its page is set smaller and its words wrapped inside
// their columns: no two words are drawn over each other, and every word is
// there.
TEST_F(FerruleTest, TablesWiderThanThePageAreShrunkOrWrappedNotOverlapped) {
  const std::vector<std::string> header{"Language", "Sample", "Speakers", "Script",
                                        "Direction", "Family", "Region", "Remarks"};
  const std::string languages =
      "<table>" + Row(header, "th") +
      Row({"Spanish", "El veloz murciélago hindú comía feliz cardillo y kiwi.", "485000000", "Latin",
           "left-to-right", "Indo-European", "Iberia", "Widely spoken"}) +
      Row({"Chinese (Simplified)", "花园里的番茄已经成熟了", "920000000", "Hanzi", "left-to-right",
           "Sino-Tibetan", "Mainland", "Simplified characters"}) +
      Row({"Japanese", "庭のトマトが赤くなりました", "125000000", "Kanji/Kana", "top-to-bottom", "Japonic",
           "Archipelago", "Three scripts"}) +
      "</table>";
  std::vector<std::string> many;
  for (int i = 0; i < 16; ++i) many.push_back("Internationalisation" + std::to_string(i));
  struct Case {
    const char* name;
    std::string body;
  } cases[] = {
      {"eight-columns.mobi", "<p>Languages</p>" + languages},
      {"sixteen-long-words.mobi", "<table style=\"border:1px solid\">" + Row(many) + Row(many) + "</table>"},
      {"nested.mobi", "<table>" + Row({"Outer", languages, "Beside"}) + "</table>"},
      {"in-a-quote-and-lists.mobi",
       "<blockquote>" + languages + "</blockquote><ol><li><ul><li><blockquote>" + languages +
           "</blockquote></li></ul></li></ol>"},
      {"wider-than-the-page.mobi", "<table style=\"width:900pt\">" + Row(header) + Row(header) + "</table>"},
      // As calibre writes every table: each cell's text in a paragraph.
      {"paragraph-cells.mobi", std::regex_replace(languages, std::regex("<(t[dh])>([^<]*)</t[dh]>"),
                                                  "<$1>  <p>$2  </p>\n</$1>")},
      {"paragraphs-in-a-quote.mobi",
       "<blockquote><blockquote>" +
           std::regex_replace(languages, std::regex("<td>([^<]*)</td>"), "<td><p>$1</p><p>$1</p></td>") +
           "</blockquote></blockquote>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string pdf = out + "/book.pdf";
    Outcome run = Ferrule(dir, {WriteBook(dir, c.name, c.body), pdf, work + "/"});
    ASSERT_EQ(run.exitCode, 0) << run.said;
    std::vector<Word> words = Words(dir, pdf);
    ASSERT_FALSE(words.empty());
    for (size_t i = 0; i < words.size(); ++i)
      for (size_t j = i + 1; j < words.size(); ++j)
        EXPECT_FALSE(DrawnOverEachOther(words[i], words[j])) << words[i].text << " and " << words[j].text;
    // Every character of the cells is in the text (read in another order;
    // pdftotext drops a hyphen that ends a line).
    std::map<std::string, int> left = Characters(WithoutTags(c.body));
    for (const auto& found : Characters(ReadPdfFacts(dir.path(), pdf).text)) left[found.first] -= found.second;
    left.erase("-");
    for (const auto& character : left) EXPECT_LE(character.second, 0) << character.first;
    fs::remove(pdf);
  }
}

// The characters of a page's text: without its head, tags and white space,
// its character references read, and without the zero-width and direction
// marks (no glyph of their own).
std::map<std::string, int> PageCharacters(const std::string& page) {
  std::string text = std::regex_replace(page, std::regex("<head>[\\s\\S]*?</head>"), "");
  text = WithoutTags(text);
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
      continue;
    }
    size_t end = text.find(';', i);
    std::string name = text.substr(i + 1, end - i - 1);
    long cp = name[0] == '#' ? std::strtol(name.c_str() + 1 + (name[1] == 'x'), nullptr, name[1] == 'x' ? 16 : 10)
              : name == "lt" ? '<' : name == "gt" ? '>' : name == "amp" ? '&' : name == "quot" ? '"' : '\'';
    char utf8[5] = {};
    if (cp < 0x80) utf8[0] = static_cast<char>(cp);
    else if (cp < 0x800) utf8[0] = static_cast<char>(0xC0 | (cp >> 6)), utf8[1] = static_cast<char>(0x80 | (cp & 0x3F));
    else if (cp < 0x10000)
      utf8[0] = static_cast<char>(0xE0 | (cp >> 12)), utf8[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
      utf8[2] = static_cast<char>(0x80 | (cp & 0x3F));
    else
      utf8[0] = static_cast<char>(0xF0 | (cp >> 18)), utf8[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
      utf8[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), utf8[3] = static_cast<char>(0x80 | (cp & 0x3F));
    out += utf8;
    i = end;
  }
  std::map<std::string, int> count = Characters(out);
  for (const char* mark : {"\u200C", "\u200D", "\u200E", "\u200F", "\u00A0"}) count.erase(mark);
  return count;
}

// What share of the book's characters (as larkspur reads the MOBI) the PDF's
// text holds.
double CharactersKept(const TempFolder& dir, const std::string& mobi, const std::string& pdf) {
  EpubService* service = CreateEpubService();
  std::string epub = dir / "book.epub", work = dir / "epub-work";
  std::filesystem::create_directory(work);
  int rc = service->ConvertMobiToEpub(mobi.c_str(), epub.c_str(), work.c_str(), 0, nullptr);
  FreeEpubService(service);
  if (rc != 0) return -1;
  std::map<std::string, int> book;
  for (const std::string& page : BookPages(epub, dir.path()))
    for (const auto& c : PageCharacters(page)) book[c.first] += c.second;
  fs::remove_all(work);
  fs::remove(epub);
  std::map<std::string, int> read = Characters(ReadPdfFacts(dir.path(), pdf).text);
  long total = 0, kept = 0;
  for (const auto& c : book) {
    total += c.second;
    kept += std::min(c.second, read[c.first]);
  }
  return total ? static_cast<double>(kept) / total : 0;
}

// Real documentation as calibre made it MOBI: Debian's developers' reference
// (tables whose cells hold paragraphs), a Chinese chapter of the Debian
// reference (long runs of ideographs, tables of Chinese text), an Arabic
// chapter of the Debian handbook, and a Persian passage (joined letters).
struct RealBook {
  const char* name;
  const char* corpusFile;  // under docs/mobi; null for the Persian passage
  int minPages;
  bool tables;
};

const RealBook kRealBooks[] = {
    {"DevelopersReference", "devref-en-mobi6.mobi", 100, true},
    {"ChineseChapter", "dref-ch03-zhcn.mobi", 300, true},
    {"ArabicChapter", "hb-ar-apparmor.mobi", 500, false},
    {"PersianPassage", nullptr, 1, false},
};

void PrintTo(const RealBook& book, std::ostream* os) { *os << book.name; }

class RealDocumentationTest : public FerruleTest, public ::testing::WithParamInterface<RealBook> {};

// Every book converts and its text reads back at 0.98 of its characters at
// least; in the books of tables no two words are drawn over each other
// (pdftotext cuts a joined Arabic word into pieces whose boxes overlap).
TEST_P(RealDocumentationTest, KeepsItsCharactersAndItsTablesReadable) {
  const RealBook& book = GetParam();
  const std::string persian =
      "<h1>اعلامیهٔ جهانی حقوق بشر</h1><p dir=\"rtl\">تمام افراد بشر آزاد به دنیا می‌آیند و از لحاظ حیثیت و "
      "حقوق با هم برابرند. همه دارای عقل و وجدان می‌باشند و باید نسبت به یکدیگر با روح برادری رفتار "
      "کنند.</p><p dir=\"rtl\">هر کس می‌تواند بی هیچ گونه تمایزی، به ویژه از حیث نژاد، رنگ، جنس، زبان، "
      "دین، عقیدهٔ سیاسی یا هر عقیدهٔ دیگر، و همچنین منشأ ملی یا اجتماعی، ثروت، ولادت یا هر وضعیت دیگر، "
      "از تمام حقوق و همهٔ آزادی‌هایی که در اعلامیهٔ حاضر گفته شده است، بهره‌مند گردد.</p>";
  std::string mobi = book.corpusFile ? std::string(CONVERTER_CORPUS_DIR) + "/docs/mobi/" + book.corpusFile
                                     : WriteBook(dir, "persian.mobi", persian);
  std::string pdf = out + "/book.pdf";
  Outcome run = Ferrule(dir, {mobi, pdf, work + "/"});
  ASSERT_EQ(run.exitCode, 0) << run.said;
  EXPECT_GE(PageCount(dir, pdf), book.minPages);
  EXPECT_GE(CharactersKept(dir, mobi, pdf), 0.98);
  std::vector<Word> words = book.tables ? Words(dir, pdf) : std::vector<Word>{};
  std::sort(words.begin(), words.end(),
            [](const Word& a, const Word& b) { return a.page != b.page ? a.page < b.page : a.x0 < b.x0; });
  int over = 0;
  for (size_t i = 0; i < words.size(); ++i)
    for (size_t j = i + 1; j < words.size() && words[j].page == words[i].page && words[j].x0 < words[i].x1; ++j)
      if (DrawnOverEachOther(words[i], words[j]) && over++ < 5)
        ADD_FAILURE() << "page " << words[i].page << ": " << words[i].text << " and " << words[j].text;
  fs::remove(pdf);
  ExpectOnly({});
}

INSTANTIATE_TEST_SUITE_P(Books, RealDocumentationTest, ::testing::ValuesIn(kRealBooks),
                         [](const ::testing::TestParamInfo<RealBook>& info) { return std::string(info.param.name); });

// The developers' reference's table of architectures: each cell's text in its
// own column, as the header over it.
TEST_F(FerruleTest, CellsWhoseTextIsAParagraphStayInTheirColumns) {
  std::string pdf = out + "/book.pdf";
  Outcome run = Ferrule(dir, {std::string(CONVERTER_CORPUS_DIR) + "/docs/mobi/devref-en-mobi6.mobi", pdf, work + "/"});
  ASSERT_EQ(run.exitCode, 0) << run.said;
  std::vector<Word> words = Words(dir, pdf);
  // The first table after "Consider this example:": the words of its rows.
  size_t at = 0;
  while (at + 2 < words.size() && !(words[at].text == "Consider" && words[at + 2].text == "example:")) ++at;
  ASSERT_LT(at + 2, words.size());
  std::map<std::string, std::vector<const Word*>> cells;
  for (size_t i = at + 3; i < words.size() && words[i].text != "The"; ++i) cells[words[i].text].push_back(&words[i]);
  ASSERT_EQ(cells["testing"].size(), 1u);
  ASSERT_EQ(cells["unstable"].size(), 1u);
  ASSERT_EQ(cells["alpha"].size(), 1u);
  ASSERT_EQ(cells["arm"].size(), 1u);
  // Row labels in the first column; alpha's and arm's figures under them.
  const Word& testing = *cells["testing"][0];
  const Word& alpha = *cells["alpha"][0];
  const Word& arm = *cells["arm"][0];
  EXPECT_LT(testing.x1, alpha.x0);
  EXPECT_LT(alpha.x1, arm.x0);
  for (const Word* one : cells["1"]) EXPECT_TRUE(one->x0 >= alpha.x0 - 60 && one->x1 <= arm.x0) << one->x0;
  ASSERT_EQ(cells["-"].size(), 1u);
  EXPECT_GE(cells["-"][0]->x0, arm.x0 - 60);
}

// Quotes nested seven deep keep a column of a third of the page at least:
// several words to a line, none cut.
TEST_F(FerruleTest, DeeplyNestedQuotesKeepAThirdOfThePage) {
  std::string words;
  for (int i = 0; i < 80; ++i) words += "word" + std::to_string(i) + " ";
  struct Case {
    const char* name;
    std::string open, close;
  } cases[] = {
      {"quotes.mobi", "", ""},
      {"lists-and-quotes.mobi", "", ""},
  };
  for (int i = 0; i < 7; ++i) cases[0].open += "<blockquote>", cases[0].close += "</blockquote>";
  for (int i = 0; i < 4; ++i)
    cases[1].open += "<ul><li><blockquote>", cases[1].close = "</blockquote></li></ul>" + cases[1].close;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string pdf = out + "/book.pdf";
    Outcome run = Ferrule(dir, {WriteBook(dir, c.name, c.open + "<p>" + words + "</p>" + c.close), pdf, work + "/"});
    ASSERT_EQ(run.exitCode, 0) << run.said;
    std::vector<Word> found = Words(dir, pdf);
    double left = 1e9, right = 0;
    for (const Word& word : found)
      if (word.text.rfind("word", 0) == 0) left = std::min(left, word.x0), right = std::max(right, word.x1);
    EXPECT_GE(right - left, EPUB_PDF_PAGE_WIDTH / 3.0);
    EXPECT_EQ(Letters(ReadPdfFacts(dir.path(), pdf).text).find(Letters(words)) != std::string::npos, true);
    fs::remove(pdf);
  }
}

// A book of plain words, `chars` characters long in one paragraph: its
// layout takes seconds.
std::string LongBook(const TempFolder& dir, size_t chars) {
  mobitest::Book book;
  std::string text;
  while (text.size() < chars) text += "lorem ipsum dolor sit amet ";
  text.resize(chars);
  book.text = "<html><head></head><body><p>" + text + "</p></body></html>";
  book.compression = 1;
  std::string path = dir / "long.mobi";
  EXPECT_TRUE(mobitest::WriteFile(path, mobitest::BuildBook(book)));
  return path;
}

// Waits until the job has made its book in the work folder: the layout, one
// long step, has begun.
void AwaitLayout(const std::string& work) {
  for (;;) {
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(work, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored))
      if (it->path().filename() == "book.epub") return;
    usleep(10000);
  }
}

bool Ended(int pid) {
  std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  size_t close = stat.rfind(')');
  return stat.empty() || close == std::string::npos || stat.compare(close + 1, 2, " Z") == 0;
}

// Stop (SIGTERM, as the converter sends it) ends a long job in the middle of
// its layout, and nothing of it stays: it reports the stop rather than
// finishing the book, however fast the machine.
TEST_F(FerruleTest, StopEndsALongJobAtOnceAndLeavesNothing) {
  std::string mobi = LongBook(dir, 8000000);
  os::ProcessOptions options;
  options.outputFile = dir / "ferrule.out";
  int pid = os::StartProcess({kFerrule, mobi, out + "/book.pdf", work + "/"}, options);
  ASSERT_GT(pid, 0);
  AwaitLayout(work);
  kill(pid, SIGTERM);
  os::ProcessResult result = os::WaitProcess(pid, -1);
  EXPECT_EQ(result.exitCode, 6);
  EXPECT_EQ(ReadFile(options.outputFile), "ferrule: stopped\n");
  fs::remove(options.outputFile);
  ExpectOnly({});
}

// A caller that is killed takes ferrule with it: it ends, leaving nothing,
// and never writes its PDF later.
TEST_F(FerruleTest, EndsWithItsCaller) {
  std::string mobi = LongBook(dir, 8000000);
  int report[2];
  ASSERT_EQ(0, pipe(report));
  pid_t caller = fork();
  if (caller == 0) {
    os::ProcessOptions options;
    options.endWithParent = true;
    int pid = os::StartProcess({kFerrule, mobi, out + "/book.pdf", work + "/"}, options);
    ssize_t put = write(report[1], &pid, sizeof pid);
    (void)put;
    for (;;) pause();
  }
  ASSERT_GT(caller, 0);
  close(report[1]);
  int pid = -1;
  ASSERT_EQ(static_cast<ssize_t>(sizeof pid), read(report[0], &pid, sizeof pid));
  close(report[0]);
  ASSERT_GT(pid, 0);
  AwaitLayout(work);
  kill(caller, SIGKILL);
  ASSERT_EQ(caller, waitpid(caller, nullptr, 0));
  while (!Ended(pid)) usleep(10000);
  ExpectOnly({});
}

// The job runs under a CPU budget: over it, it fails with its own code and leaves nothing.
TEST_F(FerruleTest, JobOverItsCpuBudgetFailsWithItsCode) {
  std::string mobi = LongBook(dir, 8000000);
  std::vector<std::string> argv{"prlimit", "--cpu=1", "--", kFerrule, mobi, out + "/book.pdf", work + "/"};
  os::ProcessOptions options;
  options.outputFile = dir / "ferrule.out";
  os::ProcessResult result = os::RunProcess(argv, options);
  EXPECT_EQ(result.exitCode, 8);
  EXPECT_NE(ReadFile(options.outputFile).find("CPU time budget"), std::string::npos);
  fs::remove(options.outputFile);
  ExpectOnly({});
}

// The child of process `parent`, or -1.
int ChildOf(int parent) {
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator("/proc", ignored)) {
    std::string stat = ReadFile(entry.path().string() + "/stat");
    size_t close = stat.rfind(')');
    // After the name: the state, then the parent.
    if (close != std::string::npos && std::atoi(stat.c_str() + close + 4) == parent)
      return std::atoi(entry.path().filename().c_str());
  }
  return -1;
}

// A SIGKILL of the job from outside is told as a signal, not as its CPU budget.
TEST_F(FerruleTest, JobKilledFromOutsideIsNotOverItsBudget) {
  std::string mobi = LongBook(dir, 8000000);
  os::ProcessOptions options;
  options.outputFile = dir / "ferrule.out";
  int pid = os::StartProcess({kFerrule, mobi, out + "/book.pdf", work + "/"}, options);
  ASSERT_GT(pid, 0);
  AwaitLayout(work);
  int worker = ChildOf(pid);
  ASSERT_GT(worker, 0);
  kill(worker, SIGKILL);
  os::ProcessResult result = os::WaitProcess(pid, -1);
  EXPECT_EQ(result.exitCode, 9);
  EXPECT_NE(ReadFile(options.outputFile).find("the job ended by signal 9"), std::string::npos)
      << ReadFile(options.outputFile);
  fs::remove(options.outputFile);
  ExpectOnly({});
}

}  // namespace
