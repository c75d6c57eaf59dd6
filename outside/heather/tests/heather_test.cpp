// The DOCX reader on real documents (corpus and LibreOffice-made) and on
// hand-made packages that hold every element kind or hostile targets.
#include <gtest/gtest.h>

#include <dirent.h>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "common/staged_output.h"
#include "common/utf8.h"
#include "docx_package.h"
#include "docx_service.h"
#include "nettle.h"
#include "test_folder.h"

namespace {

// Both roots come from build-time macros joined by string-literal concatenation; kCorpus ends with
// a slash so a case's file name appends directly.
const std::string kCorpus = CONVERTER_CORPUS_DIR "/docx/";
const std::string kFixtures = HEATHER_FIXTURE_DIR "/";

// A copy of one DocxElement that outlives the malloc'ed original: value holds the image path for
// an image and the text otherwise.
struct Element {
  int kind;
  std::string value;
};


// Every file below a folder, as paths.
void ListFiles(const std::string& dir, std::vector<std::string>* out) {
  // A folder that cannot be opened adds nothing to out; the emptiness checks below rely on this
  // listing.
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string path = dir + "/" + name;
    struct stat st;
    // lstat keeps symbolic links from being followed, so a link is listed as a file; an entry that
    // cannot be stat'ed is left out.
    if (lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode))
      ListFiles(path, out);
    else
      out->push_back(path);
  }
  closedir(d);
}

// Drives the reader only through the C table, as a plain C caller would; the destructor frees the
// table, and FreeDocxService deletes the reader, which closes it.
class Docx {
 public:
  Docx() : service_(CreateDocxService()) {}
  ~Docx() { FreeDocxService(service_); }
  int Open(const std::string& path, const std::string& workDir) {
    return service_->Open(service_->handle, path.c_str(), workDir.c_str());
  }
  // Reads every element; image files are checked while they still exist.
  std::vector<Element> ReadAll() {
    std::vector<Element> all;
    while (DocxElement* e = service_->NextElement(service_->handle)) {
      // One string field serves both kinds, picked by kind before the element's strings are freed
      // below.
      Element copy{e->kind, e->kind == DOCX_ELEMENT_IMAGE ? e->image : e->text};
      if (e->kind == DOCX_ELEMENT_IMAGE) {
        EXPECT_TRUE(IsFile(copy.value)) << copy.value;
        // The bytes are read now because Close, or the reader's destruction, removes the image
        // files.
        bytes.push_back(ReadFile(copy.value));
      }
      free(e->text);
      free(e->image);
      free(e);
      all.push_back(copy);
    }
    return all;
  }
  int Error() { return service_->GetError(service_->handle); }
  // Grows across ReadAll calls, so bytes[i] is the content of the i-th image read by this Docx so
  // far.
  std::vector<std::string> bytes;  // contents of the images, in order
  void Close() { service_->Close(service_->handle); }

 private:
  DocxService* service_;
};

std::vector<std::string> Texts(const std::vector<Element>& elements) {
  std::vector<std::string> texts;
  for (const Element& e : elements)
    if (e.kind == DOCX_ELEMENT_TEXT) texts.push_back(e.value);
  return texts;
}

std::vector<std::string> Images(const std::vector<Element>& elements) {
  std::vector<std::string> images;
  for (const Element& e : elements)
    if (e.kind == DOCX_ELEMENT_IMAGE) images.push_back(e.value);
  return images;
}

// Concatenates the texts only; since a text that starts a paragraph begins with a line feed, a
// search for "\n" plus a string finds a paragraph start.
std::string Joined(const std::vector<Element>& elements) {
  std::string all;
  for (const std::string& t : Texts(elements)) all += t;
  return all;
}

// The elements, in order: a text as it is, an image by its file's extension
// (and the file inside the work folder).
void ExpectElements(const std::vector<std::pair<int, std::string>>& expected, const std::vector<Element>& elements,
                    const std::string& work) {
  // ASSERT ends the check on a size mismatch, so the loop never indexes past elements; the joined
  // text shows what was actually read.
  ASSERT_EQ(expected.size(), elements.size()) << Joined(elements);
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(expected[i].first, elements[i].kind);
    if (expected[i].first == DOCX_ELEMENT_TEXT) {
      EXPECT_EQ(expected[i].second, elements[i].value);
    } else {
      const std::string& path = elements[i].value;
      EXPECT_EQ(expected[i].second, path.substr(path.rfind('.')));
      // A result of 0 means the path starts with the work folder plus a slash, so a sibling folder
      // that merely shares the prefix does not match.
      EXPECT_EQ(0u, path.find(work + "/")) << "image outside the work folder: " << path;
    }
  }
}

// images is an exact count and minTexts a lower bound; each string in contains must occur
// somewhere in the joined text.
struct CorpusCase {
  const char* file;
  size_t images;
  size_t minTexts;
  std::vector<const char*> contains;
  std::vector<const char*> absent;
};

TEST(HeatherCorpus, RealDocumentsGiveParagraphsAndImages) {
  // "\xE2\x80\xA2 " is the bullet-and-space prefix the reader puts before list items, and " | " is
  // the separator it puts between table cells.
  const std::vector<CorpusCase> cases = {
      {"pandoc-book-images-footnotes.docx", 3, 60, {"\xE2\x80\xA2 "}, {}},
      {"libreoffice-book-from-odt.docx", 3, 60, {"\xE2\x80\xA2 When the leaf is neat"}, {}},
      {"libreoffice-report-headings.docx", 0, 70, {}, {}},
      {"libreoffice-multilingual.docx", 0, 30, {" | "}, {}},
      {"pandoc-multilingual.docx", 0, 30, {" | "}, {}},
      {"libreoffice-tables-merged-cells.docx", 0, 10, {"Header spanning three columns", " | "}, {}},
      {"merge-part-1.docx", 1, 10, {"Merge part 1"}, {}},
      {"merge-part-2.docx", 1, 10, {"Merge part 2"}, {}},
  };
  for (const CorpusCase& c : cases) {
    SCOPED_TRACE(c.file);
    // A fresh work folder per case, so images written by one case cannot count for another.
    TempFolder work;
    Docx docx;
    ASSERT_EQ(0, docx.Open(kCorpus + c.file, work.path()));
    std::vector<Element> elements = docx.ReadAll();
    EXPECT_EQ(0, docx.Error());
    EXPECT_EQ(c.images, Images(elements).size());
    EXPECT_GE(Texts(elements).size(), c.minTexts);
    for (const std::string& text : Texts(elements)) {
      // ASSERT rather than EXPECT: an empty text breaks the header's rule that a text is never
      // empty.
      ASSERT_FALSE(text.empty());
      // A text made only of spaces and line feeds counts as blank.
      EXPECT_NE(std::string::npos, text.find_first_not_of(" \n")) << "blank text";
    }
    std::string all = Joined(elements);
    EXPECT_TRUE(common::IsValidUtf8(all));
    for (const char* s : c.contains) EXPECT_NE(std::string::npos, all.find(s)) << s;
  }
}

// Counts the entries of /proc/self/fd, which include "." and ".." and the descriptor opendir
// itself holds; that offset is the same in both counts, so it cancels when they are compared.
int OpenDescriptors() {
  int n = 0;
  if (DIR* fds = opendir("/proc/self/fd")) {
    while (readdir(fds)) ++n;
    closedir(fds);
  }
  return n;
}

// Documents read one after another keep no descriptor open: the lock of each
// one's media folder goes with the folder.
TEST(HeatherCorpus, ManyDocumentsReadInTurnKeepNoDescriptorOpen) {
  TempFolder work;
  // Taken after TempFolder is made, so whatever the folder holds open is in both counts.
  const int before = OpenDescriptors();
  for (int i = 0; i < 20; ++i) {
    // Each Docx is destroyed at the end of its iteration, so each reader is closed before the next
    // one opens.
    Docx docx;
    ASSERT_EQ(0, docx.Open(kCorpus + "merge-part-1.docx", work.path()));
    ASSERT_FALSE(Images(docx.ReadAll()).empty());
  }
  EXPECT_EQ(before, OpenDescriptors());
}

TEST(HeatherCorpus, EmptyDocumentGivesNoElement) {
  TempFolder work;
  Docx docx;
  ASSERT_EQ(0, docx.Open(kCorpus + "libreoffice-empty-document.docx", work.path()));
  // An empty body gives no element at all, not one empty text.
  EXPECT_TRUE(docx.ReadAll().empty());
  EXPECT_EQ(0, docx.Error());
}

TEST(HeatherErrors, BrokenInputGivesClearCodes) {
  TempFolder work;
  // A missing file, a folder given as the document, a missing work folder and an empty path all
  // give DOCX_ERR_ARGUMENT; a truncated zip counts as not a zip.
  const struct {
    std::string path;
    std::string workDir;
    int code;
  } cases[] = {
      {kCorpus + "not-a-zip.docx", work.path(), DOCX_ERR_NOT_ZIP},
      {kFixtures + "truncated-zip.docx", work.path(), DOCX_ERR_NOT_ZIP},
      {kCorpus + "corrupt-no-document-xml.docx", work.path(), DOCX_ERR_NO_DOCUMENT},
      {kCorpus + "missing.docx", work.path(), DOCX_ERR_ARGUMENT},
      {kCorpus, work.path(), DOCX_ERR_ARGUMENT},
      {kCorpus + "merge-part-1.docx", work.path() + "/missing", DOCX_ERR_ARGUMENT},
      {"", work.path(), DOCX_ERR_ARGUMENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Docx docx;
    EXPECT_EQ(c.code, docx.Open(c.path, c.workDir));
    // After a failed Open, NextElement gives null at once.
    EXPECT_TRUE(docx.ReadAll().empty());
  }
  std::vector<std::string> left;
  // None of the failed opens may leave any file in the work folder.
  ListFiles(work.path(), &left);
  EXPECT_TRUE(left.empty());
  DocxService* service = CreateDocxService();
  // The slots check the handle themselves: a null handle gives DOCX_ERR_ARGUMENT from Open and
  // null from NextElement, and FreeDocxService ignores a null table.
  EXPECT_EQ(DOCX_ERR_ARGUMENT, service->Open(nullptr, "x", "y"));
  EXPECT_EQ(nullptr, service->NextElement(nullptr));
  FreeDocxService(service);
  FreeDocxService(nullptr);
}

TEST(HeatherErrors, BrokenMainPartEndsTheStreamWithAnError) {
  for (const char* name : {"truncated-part.docx", "dtd-entity.docx"}) {
    SCOPED_TRACE(name);
    TempFolder work;
    Docx docx;
    // Open succeeds for both; the broken main part shows only while elements are read, through
    // GetError.
    ASSERT_EQ(0, docx.Open(kFixtures + name, work.path()));
    std::vector<Element> elements = docx.ReadAll();
    EXPECT_EQ(DOCX_ERR_XML, docx.Error());
    // The external entity is never read.
    EXPECT_EQ(std::string::npos, Joined(elements).find("root:"));
  }
}

// Parts that inflate past their bound are refused with a code; what was read
// before stays within the bound.
TEST(HeatherErrors, PartsThatInflatePastTheirBoundAreRefused) {
  // open is the expected result of Open: the bound of the relationship part is already hit in
  // Open, while the other parts fail later, during the element stream.
  const struct {
    std::string path;
    int open;
  } cases[] = {
      {kFixtures + "bomb-document.docx", 0},
      {kFixtures + "bomb-image.docx", 0},
      {kFixtures + "bomb-relationships.docx", DOCX_ERR_TOO_LARGE},
      {CONVERTER_CORPUS_DIR "/hostile/docx-bomb-1gb.docx", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    TempFolder work;
    DocxService* service = CreateDocxService();
    ASSERT_EQ(c.open, service->Open(service->handle, c.path.c_str(), work.path().c_str()));
    uint64_t bytes = 0;
    while (DocxElement* e = service->NextElement(service->handle)) {
      bytes += e->text ? std::strlen(e->text) : 0;
      free(e->text);
      free(e->image);
      free(e);
    }
    // When Open already failed, GetError stays 0 because the stream never started; otherwise the
    // stream must end with DOCX_ERR_TOO_LARGE.
    EXPECT_EQ(c.open ? 0 : DOCX_ERR_TOO_LARGE, service->GetError(service->handle));
    // The summed text lengths must stay within kMaxPartSize, so a part that passes its bound
    // cannot deliver more than that before it is refused.
    EXPECT_LE(bytes, heather::kMaxPartSize);
    service->Close(service->handle);
    FreeDocxService(service);
    std::vector<std::string> left;
    ListFiles(work.path(), &left);
    // Whether Open failed or not, Close followed by FreeDocxService must leave the work folder
    // empty.
    EXPECT_TRUE(left.empty());
  }
  // The real documents of the corpus stay well inside their bounds.
  for (const char* name : {"pandoc-book-images-footnotes.docx", "libreoffice-report-headings.docx"}) {
    SCOPED_TRACE(name);
    TempFolder work;
    Docx docx;
    ASSERT_EQ(0, docx.Open(kCorpus + name, work.path()));
    EXPECT_FALSE(docx.ReadAll().empty());
    EXPECT_EQ(0, docx.Error());
  }
}

TEST(HeatherElements, EveryKindOfContent) {
  TempFolder work;
  Docx docx;
  ASSERT_EQ(0, docx.Open(kFixtures + "features.docx", work.path()));
  std::vector<Element> elements = docx.ReadAll();
  ASSERT_EQ(0, docx.Error());
  const std::string bullet = "\xE2\x80\xA2 ";
  const std::vector<std::pair<int, std::string>> expected = {
      {DOCX_ELEMENT_TEXT, "\nFirst paragraph & more after tab"},
      {DOCX_ELEMENT_TEXT, "\nLine one\n"},  // a line break ends the element
      {DOCX_ELEMENT_TEXT, "line two"},
      {DOCX_ELEMENT_TEXT, "\nKept inserted"},
      {DOCX_ELEMENT_TEXT, "\nPage 7"},
      {DOCX_ELEMENT_TEXT, "\n" + bullet + "Bullet one"},
      {DOCX_ELEMENT_TEXT, "\n" + bullet + "Bullet two"},
      {DOCX_ELEMENT_TEXT, "\nNot a list"},
      {DOCX_ELEMENT_TEXT, "\nA1 | B1 more B1 | C1"},
      {DOCX_ELEMENT_IMAGE, ".gif"},  // an image of a table follows its row
      {DOCX_ELEMENT_TEXT, "\nA2 |  | C2"},
      {DOCX_ELEMENT_TEXT, "\nBefore image"},
      {DOCX_ELEMENT_IMAGE, ".png"},
      {DOCX_ELEMENT_TEXT, "\nafter image"},
      {DOCX_ELEMENT_IMAGE, ".png"},  // the same picture again, under a name of its own
      {DOCX_ELEMENT_IMAGE, ".jpg"},  // the fallback picture is not repeated
      {DOCX_ELEMENT_IMAGE, ".gif"},  // VML picture
      {DOCX_ELEMENT_TEXT, "\nLast paragraph"},  // the EMF before it is left out
  };
  ExpectElements(expected, elements, work.path());
  ASSERT_FALSE(HasFatalFailure());
  std::vector<std::string> images = Images(elements);
  // The duplicate placement is checked by content: distinct paths, equal bytes.
  EXPECT_NE(images[1], images[2]);
  EXPECT_EQ(docx.bytes[1], docx.bytes[2]);
  // Closing removes what the document wrote.
  docx.Close();
  std::vector<std::string> left;
  ListFiles(work.path(), &left);
  EXPECT_TRUE(left.empty());
}

// The notes follow the body as paragraphs, in their parts' order, each
// starting with the mark the body shows where it refers to it.
TEST(HeatherElements, FootnotesAndEndnotesFollowTheBody) {
  TempFolder work;
  Docx docx;
  ASSERT_EQ(0, docx.Open(kFixtures + "notes.docx", work.path()));
  std::vector<Element> elements = docx.ReadAll();
  ASSERT_EQ(0, docx.Error());
  // The order follows the notes parts, not the numbers: note [2] comes before [1] in its part but
  // keeps the number the body gave it, and the endnote's part is read after the footnotes.
  const std::vector<std::pair<int, std::string>> expected = {
      {DOCX_ELEMENT_TEXT, "\nBody one[1] and on[i]"},
      {DOCX_ELEMENT_TEXT, "\nBody two[2]*"},  // a mark of the author's own stands alone
      {DOCX_ELEMENT_TEXT, "\n[2] Second note."},
      {DOCX_ELEMENT_TEXT, "\n[1] First note"},
      {DOCX_ELEMENT_TEXT, "\nin two paragraphs"},
      {DOCX_ELEMENT_IMAGE, ".png"},  // named by the notes part's relationships
      {DOCX_ELEMENT_TEXT, "\n* Custom marked note."},
      {DOCX_ELEMENT_TEXT, "\n[4] Never referred to."},
      {DOCX_ELEMENT_TEXT, "\n[i] An endnote."},
  };
  ExpectElements(expected, elements, work.path());
  ASSERT_FALSE(HasFatalFailure());
}

TEST(HeatherCorpus, FootnotesOfARealDocumentAreRead) {
  TempFolder work;
  Docx docx;
  ASSERT_EQ(0, docx.Open(kCorpus + "pandoc-book-images-footnotes.docx", work.path()));
  std::vector<std::string> texts = Texts(docx.ReadAll());
  ASSERT_EQ(0, docx.Error());
  const char* const notes[] = {
      "Quietly, the blossom waters a hardy rose.",
      "A damp cabbage prunes the mulch and the shed.",
      "When the pond is early, the pond prunes the spade.",
      "Every trellis shades the crooked apple, and the meadow prunes every morning.",
      "Every blossom gathers the early cabbage, and the bee gathers after the rain.",
  };
  // At least five texts, so texts.size() - 5 cannot wrap around below zero.
  ASSERT_GE(texts.size(), 5u);
  // The last five paragraphs are the notes, numbered as the body refers to them.
  const std::string all = [&] {
    std::string joined;
    for (const std::string& t : texts) joined += t;
    return joined;
  }();
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(notes[i]);
    // For i = 0 the mark is "[1]", and the expected paragraph is texts[texts.size() - 5], the
    // fifth text from the end.
    const std::string mark = "[" + std::to_string(i + 1) + "]";
    EXPECT_EQ("\n" + mark + " " + notes[i], texts[texts.size() - 5 + i]);
    // The mark's first occurrence must come before the note's own paragraph start, that is, in the
    // body.
    EXPECT_LT(all.find(mark), all.find("\n" + mark + " ")) << "the body shows the mark first";
  }
}

TEST(HeatherElements, ImageShownTwiceByLibreOffice) {
  // An absent fixture skips the test instead of failing it.
  if (!IsFile(kFixtures + "lo-image-twice.docx")) GTEST_SKIP() << "LibreOffice is not installed";
  TempFolder work;
  Docx docx;
  ASSERT_EQ(0, docx.Open(kFixtures + "lo-image-twice.docx", work.path()));
  std::vector<Element> elements = docx.ReadAll();
  std::vector<std::string> images = Images(elements);
  // Three images: the first two are one picture shown twice, with distinct paths and equal bytes;
  // the third is a different picture.
  ASSERT_EQ(3u, images.size());
  EXPECT_NE(images[0], images[1]);
  EXPECT_EQ(docx.bytes[0], docx.bytes[1]);
  EXPECT_NE(docx.bytes[0], docx.bytes[2]);
  std::string all = Joined(elements);
  // The escaped UTF-8 checks that multibyte text passes through unchanged.
  EXPECT_NE(std::string::npos, all.find("Caf\xC3\xA9 na\xC3\xAFve \xCE\xB1\xCE\xB2\xCE\xB3"));
  EXPECT_NE(std::string::npos, all.find("\n\xE2\x80\xA2 First item"));
  EXPECT_NE(std::string::npos, all.find("\nCell one | Cell two"));
}

// Both documents stay open at once in one work folder; no image file name of one may equal a name
// of the other, and each first image must still exist afterwards.
TEST(HeatherElements, SameMediaNameInTwoDocumentsNeverCollides) {
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {kCorpus + "merge-part-1.docx", kCorpus + "merge-part-2.docx"},
      {kFixtures + "lo-image-twice.docx", kFixtures + "lo-same-media.docx"},
  };
  for (const auto& pair : pairs) {
    // A pair whose second fixture is absent is skipped without a trace.
    if (!IsFile(pair.second)) continue;
    SCOPED_TRACE(pair.first);
    TempFolder work;
    Docx first, second;
    ASSERT_EQ(0, first.Open(pair.first, work.path()));
    ASSERT_EQ(0, second.Open(pair.second, work.path()));
    std::vector<std::string> a = Images(first.ReadAll());
    std::vector<std::string> b = Images(second.ReadAll());
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    // Compares only the last path component, the file's name inside its media folder.
    auto name = [](const std::string& p) { return p.substr(p.rfind('/') + 1); };
    for (const std::string& x : a)
      for (const std::string& y : b) EXPECT_NE(name(x), name(y));
    EXPECT_TRUE(IsFile(a[0]));
    EXPECT_TRUE(IsFile(b[0]));
  }
}

TEST(HeatherHostile, TargetsOutsideThePackageAreSkipped) {
  TempFolder root;
  // The work folder sits inside root, so a file written outside work but under root still shows up
  // in the listing below.
  std::string work = root.path() + "/work";
  MVMkdir(work.c_str());
  Docx docx;
  ASSERT_EQ(0, docx.Open(kFixtures + "hostile.docx", work));
  std::vector<Element> elements = docx.ReadAll();
  EXPECT_EQ(0, docx.Error());
  // Only "media/ok.png" and "../content/media/ok.png" name a part of the package.
  ASSERT_EQ(2u, Images(elements).size());
  // Both targets resolve to the same part, so the two images carry identical bytes, which begin
  // with the PNG signature.
  EXPECT_EQ(docx.bytes[0], docx.bytes[1]);
  EXPECT_EQ(0, docx.bytes[0].compare(0, 4, "\x89PNG"));
  EXPECT_EQ(12u, Texts(elements).size());
  std::vector<std::string> written, all;
  ListFiles(root.path(), &all);
  // The temporary folder's own mark is no file the package wrote.
  for (const std::string& path : all)
    if (path.substr(path.rfind('/') + 1) != ".cvmark") written.push_back(path);
  // Exactly two files were written: the two images.
  EXPECT_EQ(2u, written.size());
  for (const std::string& path : written) {
    EXPECT_EQ(0u, path.find(work + "/")) << path;
    // The substr takes the first component under work, the media folder; for work + "/abc/x.png"
    // it gives "abc", which common::IsTemporaryName must accept.
    EXPECT_TRUE(common::IsTemporaryName(path.substr(work.size() + 1, path.find('/', work.size() + 1) - work.size() - 1)))
        << path;
  }
}

// A target resolves against the source part's folder. A leading slash makes it package-absolute,
// and dot segments, doubled slashes, backslashes, percent escapes and fragments are normalized. A
// target that climbs above the package root, carries a scheme or drive, encodes a NUL or is empty
// gives "".
TEST(HeatherPackage, ResolveTargetStaysInsideThePackage) {
  const struct {
    const char* source;
    const char* target;
    const char* part;
  } cases[] = {
      {"word/document.xml", "media/image1.png", "word/media/image1.png"},
      {"word/document.xml", "/word/media/a.png", "word/media/a.png"},
      {"word/document.xml", "../word/./media//a.png", "word/media/a.png"},
      {"word/document.xml", "media/image%201.png", "word/media/image 1.png"},
      {"word/document.xml", "media\\a.png", "word/media/a.png"},
      {"word/document.xml", "media/a.png#frag", "word/media/a.png"},
      {"", "word/document.xml", "word/document.xml"},
      {"word/document.xml", "../../a.png", ""},
      {"word/document.xml", "%2e%2e/%2e%2e/a.png", ""},
      {"word/document.xml", "..\\..\\a.png", ""},
      {"word/document.xml", "file:///etc/passwd", ""},
      {"word/document.xml", "http://host/a.png", ""},
      {"word/document.xml", "C:/a.png", ""},
      {"word/document.xml", "a%00.png", ""},
      {"word/document.xml", "", ""},
  };
  // Tracing "../word/./media//a.png" from word/document.xml: the base is word/, ".." climbs to the
  // root, "." and the empty segment drop, leaving word/media/a.png; an empty source resolves from
  // the root.
  for (const auto& c : cases)
    EXPECT_EQ(c.part, heather::DocxPackage::ResolveTarget(c.source, c.target)) << c.target;
}

}  // namespace
