// The words and the reading order of the engine's text outputs, on real
// PDFs, against poppler's pdftotext reading the same files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "book_files.h"
#include "broken_words.h"
#include "pdf_service.h"
#include "platform.h"
#include "test_folder.h"

namespace {

std::string Pdf(const std::string& name) { return std::string(CONVERTER_CORPUS_DIR) + "/pdf/" + name; }
std::string DocsPdf(const std::string& name) { return std::string(CONVERTER_CORPUS_DIR) + "/docs/pdf/" + name; }

// Made by tests/data/make_fixtures.sh: a chapter set by groff with kerning
// and justification (Ghostscript draws its kerned pairs with a space glyph of
// no width), the same chapter in a narrow measure with hyphenation and
// compounds broken at their own hyphens, and right-to-left paragraphs set by
// LibreOffice, with closing marks and digits.
std::string Fixture(const std::string& name) {
  return std::string(CONVERTER_SOURCE_DIR) + "/outside/bracken/tests/data/" + name;
}
const std::string kKerned = Fixture("kerned-kjv-genesis-groff.pdf");
const std::string kHyphens = Fixture("hyphens-kjv-genesis-groff.pdf");
const std::string kBidi = Fixture("bidi-libreoffice.pdf");
const std::string kBidiMarks = Fixture("bidi-punctuation-libreoffice.pdf");

// The lines of the right-to-left fixture as they were typed.
const std::vector<std::string> kBidiLines = {
    "Arabic",
    "أنا قادر على أكل الزجاج و هذا لا يؤلمني.",
    "Hebrew",
    "אני יכול לאכול זכוכית וזה לא מזיק לי.",
    "Mixed",
    "The word שלום means peace, and سلام too.",
    "הספר Moby Dick נכתב בשנת 1851.",
};

// The lines of the fixture with closing marks as they were typed: right to
// left unless said, Latin words at either end, digits European and Arabic.
const std::vector<std::string> kBidiMarkLines = {
    "قرأت كتاب The Art of Computer Programming.",
    "هل تتكلم العربية؟",
    "מה שלומך?",
    "הוא אמר \"שלום\".",
    "עמוד 12, שורה 3.",
    "Debian هو نظام تشغيل حر.",
    "ראה את הקובץ README.txt.",
    "اقرأ الملف debian/control...",
    "Read the file ملف.",  // left to right
    "هذا نص طويل يمتد على عدة أسطر، وفيه فواصل ونقاط، حتى نرى كيف تقرأ الأسطر المكسورة",
    "في فقرة واحدة من اليمين إلى اليسار، مع علامة استفهام في النهاية؟",
    "Page ١٢٣ of ٤٥٦",  // left to right
    "صفحة ١٢٣ من ٤٥٦.",
};

// What MuPDF's own text device makes of the kerned pairs.
const char* const kSplitWords[] = {"gav e", "hav e", "giv en", "ev en", "giv e", "ev ery"};

class LineTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir.path().empty());
    ASSERT_EQ(CreatePdfService(&pdf), 0);
  }

  std::string Text(const std::string& file) {
    std::string out = dir / "out.txt";
    EXPECT_EQ(pdf.ConvertToText(file.c_str(), "-1", out.c_str(), nullptr, nullptr), 0);
    return ReadFile(out);
  }

  std::vector<std::string> ReaderLines(const std::string& file) {
    void* cell = nullptr;
    PdfTextReader reader{};
    std::vector<std::string> lines;
    EXPECT_EQ(pdf.OpenTextReader(file.c_str(), "-1", &cell, &reader, dir.path().c_str(), nullptr, nullptr), 0);
    if (!cell) return lines;
    char buffer[4096];
    while (!reader.IsEnd(&cell) && reader.ReadLine(buffer, sizeof buffer - 1, &cell) == 0) lines.emplace_back(buffer);
    pdf.CloseTextReader(&cell);
    return lines;
  }

  std::string Html(const std::string& file) {
    std::string folder = dir / "html";
    std::filesystem::create_directories(folder);
    EXPECT_EQ(pdf.ConvertToHtml(file.c_str(), "-1", folder.c_str(), nullptr, nullptr), 0);
    std::string name = file.substr(file.find_last_of('/') + 1);
    return ReadFile(folder + "/" + name.substr(0, name.size() - 4) + ".html");
  }

  std::string WordDocument(const std::string& file) {
    std::string docx = dir / "out.docx";
    EXPECT_EQ(pdf.ConvertToWord(file.c_str(), "-1", docx.c_str(), dir.path().c_str(), nullptr, nullptr), 0);
    return BookMember(docx, "word/document.xml", dir.path());
  }

  PdfService pdf{};
  TempFolder dir;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    line.erase(std::remove(line.begin(), line.end(), '\f'), line.end());
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// The words of a text. With joinHyphens, a word broken by a hyphen at the
// end of a line is joined up without it, as pdftotext joins them.
std::multiset<std::string> Words(std::string text, bool joinHyphens) {
  if (joinHyphens) {
    std::string joined;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '-' && i > 0 && std::isalnum(static_cast<unsigned char>(text[i - 1])) &&
          i + 1 < text.size() && text[i + 1] == '\n') {
        size_t next = text.find_first_not_of("\n\f ", i + 1);
        if (next != std::string::npos && std::isalnum(static_cast<unsigned char>(text[next]))) {
          i = next - 1;
          continue;
        }
      }
      joined += text[i];
    }
    text.swap(joined);
  }
  std::multiset<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.insert(word);
  return words;
}

std::multiset<std::string> Minus(const std::multiset<std::string>& a, const std::multiset<std::string>& b) {
  std::multiset<std::string> rest;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(rest, rest.end()));
  return rest;
}

std::string Pdftotext(const std::string& file, const std::string& scratch) {
  std::string out = scratch + "/pdftotext.txt";
  os::RunProcess({"pdftotext", "-enc", "UTF-8", file, out});
  return ReadFile(out);
}

struct WordCase {
  std::string file;
  // Documented differences: words only pdftotext has, and words only ours.
  std::multiset<std::string> onlyPdftotext, onlyOurs;
};

TEST_F(LineTextTest, TextHasEveryWordPdftotextFinds) {
  if (os::FindProgram("pdftotext").empty()) GTEST_SKIP() << "pdftotext is not installed";
  const WordCase cases[] = {
      {kKerned, {}, {}},
      {Pdf("large-groff.pdf"), {}, {}},
      {Pdf("report-groff-ghostscript.pdf"), {}, {}},
      {Pdf("report-libreoffice.pdf"), {}, {}},
      {Pdf("images-libreoffice.pdf"), {}, {}},
      {Pdf("nonascii-multilingual-libreoffice.pdf"), {}, {}},
      // A ">" drawn past the page's right edge: MuPDF leaves out what lies
      // outside the page.
      {Pdf("debian-shared-mime-info-manual.pdf"), {"type=\"text/x-diff\">"}, {"type=\"text/x-diff\""}},
  };
  for (const WordCase& c : cases) {
    SCOPED_TRACE(c.file);
    std::multiset<std::string> ours = Words(Text(c.file), true);
    std::multiset<std::string> theirs = Words(Pdftotext(c.file, dir.path()), false);
    ASSERT_GT(theirs.size(), 200u);
    EXPECT_EQ(Minus(theirs, ours), c.onlyPdftotext);
    EXPECT_EQ(Minus(ours, theirs), c.onlyOurs);
  }
}

// Every text output: the text file, the reader behind PDF to EPUB, HTML and Word.
TEST_F(LineTextTest, KerningNeverSplitsAWordInAnyOutput) {
  const std::string outputs[] = {Text(kKerned), Html(kKerned), WordDocument(kKerned)};
  std::string reader;
  for (const std::string& line : ReaderLines(kKerned)) reader += line + "\n";
  for (std::string text : {outputs[0], outputs[1], outputs[2], reader}) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    ASSERT_NE(text.find("And God said, Let there be light: and there was light."), std::string::npos);
    EXPECT_NE(text.find("she gave me of the tree"), std::string::npos);
    for (const char* split : kSplitWords) EXPECT_EQ(text.find(split), std::string::npos) << split;
  }
}

TEST_F(LineTextTest, RightToLeftTextComesInReadingOrder) {
  EXPECT_EQ(Lines(Text(kBidi)), kBidiLines);
  EXPECT_EQ(ReaderLines(kBidi), kBidiLines);
  // HTML and Word: a paragraph of its own where the direction changes, marked
  // when it reads from right to left.
  const std::string html = Html(kBidi), word = WordDocument(kBidi);
  for (int k : {1, 3, 6}) {
    EXPECT_NE(html.find("<p dir=\"rtl\">" + kBidiLines[k] + "</p>"), std::string::npos) << kBidiLines[k];
    EXPECT_NE(word.find("<w:p><w:pPr><w:bidi/></w:pPr><w:r><w:t xml:space=\"preserve\">" + kBidiLines[k] + "</w:t>"),
              std::string::npos)
        << kBidiLines[k];
  }
  EXPECT_NE(html.find("<p>Mixed " + kBidiLines[5] + "</p>"), std::string::npos);
  EXPECT_NE(word.find("<w:p><w:r><w:t xml:space=\"preserve\">Mixed " + kBidiLines[5] + "</w:t>"), std::string::npos);
}

TEST_F(LineTextTest, RightToLeftLinesReadAsPdftotextReadsThem) {
  if (os::FindProgram("pdftotext").empty()) GTEST_SKIP() << "pdftotext is not installed";
  std::string theirs = Pdftotext(kBidi, dir.path());
  // pdftotext marks its runs with directional embeddings (U+202A-U+202C) and
  // gives the two letters of a lam-alef ligature in reverse.
  for (const char* mark : {"\u202a", "\u202b", "\u202c"})
    for (size_t at; (at = theirs.find(mark)) != std::string::npos;) theirs.erase(at, std::strlen(mark));
  for (size_t at; (at = theirs.find(" ال ")) != std::string::npos;) theirs.replace(at, std::strlen(" ال "), " لا ");
  const std::vector<std::string> lines = Lines(theirs), ours = Lines(Text(kBidi));
  // The Arabic and the Hebrew line; pdftotext orders mixed lines by the page's
  // direction, not the line's.
  ASSERT_EQ(ours.size(), kBidiLines.size());
  for (int k : {1, 3}) EXPECT_NE(std::find(lines.begin(), lines.end(), ours[k]), lines.end()) << ours[k];
}

TEST_F(LineTextTest, ClosingMarksOfRightToLeftLinesStandAtTheirEnd) {
  EXPECT_EQ(Lines(Text(kBidiMarks)), kBidiMarkLines);
  EXPECT_EQ(ReaderLines(kBidiMarks), kBidiMarkLines);
  // HTML and Word join lines into paragraphs.
  const std::string html = Html(kBidiMarks), word = WordDocument(kBidiMarks);
  const std::string htmlText = broken_words::MarkupText(html), wordText = broken_words::MarkupText(word);
  for (const std::string& line : kBidiMarkLines) {
    EXPECT_NE(htmlText.find(line), std::string::npos) << line;
    EXPECT_NE(wordText.find(line), std::string::npos) << line;
  }
  EXPECT_NE(html.find("<p dir=\"rtl\">" + kBidiMarkLines[0]), std::string::npos);
  EXPECT_NE(html.find("<p>" + kBidiMarkLines[11] + "</p>"), std::string::npos);
}

// The text of each reflowed output: the reader's lines as the book joins
// them, the HTML page and the Word document.
struct Reflowed {
  const char* output;
  std::string text;
};

TEST_F(LineTextTest, ReflowedTextJoinsWordsHyphenatedAtLineEndsBetterThanPdftotext) {
  if (os::FindProgram("pdftotext").empty()) GTEST_SKIP() << "pdftotext is not installed";
  struct Case {
    std::string file;
    size_t pdftotextBroken;  // at least: compounds it joins, words it leaves in two across pages
  };
  const Case cases[] = {
      {kHyphens, 14},
      {DocsPdf("lshort-ukr.pdf"), 4},
      {kKerned, 0},
      {Pdf("large-groff.pdf"), 0},
      {Pdf("debian-shared-mime-info-manual.pdf"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The document's words from poppler's layout, which keeps the lines.
    const std::string layout = dir / "layout.txt";
    os::RunProcess({"pdftotext", "-layout", "-enc", "UTF-8", c.file, layout});
    const broken_words::Checker checker(ReadFile(layout));
    const std::vector<std::string> theirs = checker.Broken(Pdftotext(c.file, dir.path()));
    EXPECT_GE(theirs.size(), c.pdftotextBroken);
    std::string reader;
    for (const std::string& line : ReaderLines(c.file)) reader += line + " ";
    const Reflowed outputs[] = {{"reader", reader},
                                {"html", broken_words::MarkupText(Html(c.file))},
                                {"word", broken_words::MarkupText(WordDocument(c.file))}};
    for (const Reflowed& out : outputs) {
      SCOPED_TRACE(out.output);
      const std::vector<std::string> ours = checker.Broken(out.text);
      EXPECT_EQ(ours, std::vector<std::string>());
      if (!theirs.empty()) {
        EXPECT_LT(ours.size(), theirs.size());
      }
    }
  }
}

TEST_F(LineTextTest, HyphenAtALineEndJoinsOrStaysAsTheWordWants) {
  // Words of the narrow groff chapter broken at line ends, as they must read.
  const char* const joined[] = {"God divided the light", "a firmament in the midst", "gathered together unto one",
                                "Anglo-Norman scribes", "Franco-Flemish bindings", "Oxford-Cambridge collated"};
  // Compounds broken at their own hyphen, and what pdftotext makes of them.
  const char* const kept[] = {"the Anglo-Saxon Chronicle", "the well-known Authorized", "the Indo-European roots",
                              "and Greco-Roman sources", "every well-known edition"};
  const Reflowed outputs[] = {{"html", broken_words::MarkupText(Html(kHyphens))},
                              {"word", broken_words::MarkupText(WordDocument(kHyphens))}};
  std::string reader;
  for (const std::string& line : ReaderLines(kHyphens)) reader += line + " ";
  for (const Reflowed& out : {outputs[0], outputs[1], Reflowed{"reader", reader}}) {
    SCOPED_TRACE(out.output);
    std::string text = out.text;
    for (size_t at; (at = text.find("  ")) != std::string::npos;) text.erase(at, 1);
    for (const char* words : joined) EXPECT_NE(text.find(words), std::string::npos) << words;
    for (const char* words : kept) EXPECT_NE(text.find(words), std::string::npos) << words;
    EXPECT_EQ(text.find("- "), std::string::npos);
    EXPECT_EQ(text.find("\xEF\xBF"), std::string::npos);  // no mark is left
  }
  // The text keeps its lines as printed.
  EXPECT_NE(Text(kHyphens).find("God di-\nvided"), std::string::npos);
}

// Lines of a real Arabic book laid out by MuPDF's HTML engine (the MOBI to
// PDF program), which sets them from left to right with the full stop of a
// sentence at their right: each line keeps its closing mark at its end.
TEST_F(LineTextTest, ClosingMarksOfAnArabicBookStayAtTheEndOfItsLines) {
  const std::string ferrule = std::string(CONVERTER_STAGE_DIR) + "/bin/ferrule";
  const std::string book = std::string(CONVERTER_CORPUS_DIR) + "/docs/mobi/hb-ar-apparmor.mobi";
  const std::string file = dir / "arabic.pdf", work = dir / "work";
  std::filesystem::create_directories(work);
  os::RunProcess({ferrule, book, file, work + "/"});
  ASSERT_TRUE(std::filesystem::exists(file));
  // Lines with Arabic letters (U+0600-U+06FF), and those of them that start
  // with a closing mark: . : ! and the Arabic comma, semicolon and question mark.
  auto count = [](const std::string& text, size_t& arabic, size_t& markFirst) {
    arabic = markFirst = 0;
    for (std::string line : Lines(text)) {
      for (const char* mark : {"\u202a", "\u202b", "\u202c"})  // pdftotext's embeddings
        for (size_t at; (at = line.find(mark)) != std::string::npos;) line.erase(at, std::strlen(mark));
      if (std::none_of(line.begin(), line.end(), [](char c) { return c >= '\xD8' && c <= '\xDB'; })) continue;
      ++arabic;
      const size_t first = line.find_first_not_of(' ');
      if (first == std::string::npos) continue;
      const std::string lead = line.substr(first, 2);
      if (std::strchr(".:!", line[first]) || lead == "\u060C" || lead == "\u061B" || lead == "\u061F") ++markFirst;
    }
  };
  size_t arabic = 0, markFirst = 0;
  count(Text(file), arabic, markFirst);
  ASSERT_GT(arabic, 5000u);
  EXPECT_LE(markFirst * 1000, arabic) << markFirst << " of " << arabic;
  if (os::FindProgram("pdftotext").empty()) return;
  size_t theirArabic = 0, theirMarkFirst = 0;
  count(Pdftotext(file, dir.path()), theirArabic, theirMarkFirst);
  EXPECT_LT(markFirst, theirMarkFirst);
}

}  // namespace
