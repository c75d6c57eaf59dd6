/*
 * Builds one EPUB book in a temporary folder of its own. Begin makes that folder, writes
 * container.xml, mimetype and main.css, and starts the OPF and NCX documents with one shared
 * identifier. Text lines gather into paragraphs of the open page (NewPage, AddTextLine, EndPage);
 * images become inline divs, pages of their own or the cover; HTML files are imported as numbered
 * pages. Each saved page passes through AddPageEntries, and one `counter` numbers pages and image
 * ids for all of these adders. Finish rewrites forward links between imported pages, saves
 * content.opf and toc.ncx and packs the folder; DeleteTempDir removes it.
 */
#include "epub_builder.h"

#include "common/files.h"
#include "common/image_type.h"
#include "common/paths.h"
#include "common/staged_output.h"
#include "common/utf8.h"
#include "epub_service.h"
#include "html_encoding.h"
#include "nettle.h"
#include "platform.h"
#include "sedge.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <random>
#include <vector>


namespace {

// Block size for copying and for IsUtf8File's reads; CopyAsUtf8's buffer is the larger of this and
// kEncodingPrescan.
const size_t kCopyBlock = 64 * 1024;

std::string Lower(std::string text) {
  // Each char goes to tolower as an unsigned char, so bytes of 0x80 and above never reach it as
  // negative values.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

enum class ImageFormat { kJpeg, kPng, kGif, kSvg, kOther };

// The real format of an image file, from its first bytes (SVG from its name
// and a leading "<").
ImageFormat ImageFormatOfFile(const char* path, const std::string& ext) {
  unsigned char head[8] = {0};
  FILE* file = std::fopen(path, "rb");
  if (!file) return ImageFormat::kOther;
  // A file shorter than 8 bytes gives a smaller `got`, and only those bytes are sniffed.
  size_t got = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  switch (common::SniffImage(head, got)) {
    case common::ImageType::kJpeg: return ImageFormat::kJpeg;
    case common::ImageType::kPng: return ImageFormat::kPng;
    case common::ImageType::kGif: return ImageFormat::kGif;
    default: break;
  }
  // SVG has no magic number, so it is accepted only under an svg extension, when "<" comes within
  // the 8 bytes read after any whitespace.
  if (ext == "svg") {
    for (size_t i = 0; i < got; ++i) {
      if (head[i] == '<') return ImageFormat::kSvg;
      // Bytes of 0xBB and above are skipped only in the first three places: "\xEF\xBB\xBF<svg"
      // reaches "<" at index 3 and is kSvg.
      if (!std::isspace(head[i]) && !(i < 3 && head[i] >= 0xBB)) break;  // a UTF-8 BOM may come first
    }
  }
  return ImageFormat::kOther;
}

// A file name fit for a book: letters, digits, "_" and "-" in the stem.
std::string SafeStem(const std::string& stem) {
  // The stem is cut at 64 bytes, and each byte of a non-ASCII letter becomes "_": the 5-byte UTF-8
  // stem "café" gives "caf__".
  std::string out;
  for (unsigned char c : stem) {
    if (out.size() >= 64) break;
    // The c < 0x80 test keeps locale-dependent isalnum results for high bytes out of the name.
    out += (std::isalnum(c) || c == '_' || c == '-') && c < 0x80 ? static_cast<char>(c) : '_';
  }
  return out.empty() ? "image" : out;
}

}  // namespace

// DeleteTempDir first closes the OEBPS handle and removes the job folder; then the three documents
// are freed.
EpubBuilder::~EpubBuilder() {
  DeleteTempDir();
  delete opf;
  delete ncx;
  delete openPage;
}

// Every member is reset below, so one builder can make several books in turn; a missing work
// folder gives EPUB_ERR_NOT_FOUND before anything changes.
int EpubBuilder::Begin(const char* workDir, const char* title, const char* author) {
  if (!workDir || !*workDir || !MVIsFileOrDirExists(workDir)) return EPUB_ERR_NOT_FOUND;
  delete opf;
  delete ncx;
  delete openPage;
  opf = ncx = openPage = nullptr;
  counter = prevIndent = prevLen = maxLen = 0;
  pending.clear();
  navCount_ = spineCount_ = 0;
  hasCover_ = false;
  copiedImages_.clear();
  imageNames_.clear();
  manifestHrefs_.clear();
  listedPages_.clear();
  resourceCount_ = 0;
  importedPages_.clear();
  laterTargets_.clear();
  laterPages_.clear();
  laterLinkPrefix_.clear();
  importFailure_ = 0;
  hasContent_ = hasImportedPage_ = false;
  title_ = title ? title : "";
  // The previous book's job folder is removed before a new one is made.
  DeleteTempDir();

  // A folder of this book's own: books of other jobs and other copies of the
  // program in the same work folder never meet; a killed job's folder is
  // removed by a later one.
  tempDir.clear();
  cssPath.clear();
  // An empty name means no folder could be made.
  jobDir_ = common::MakeTemporaryFolder(workDir);
  if (jobDir_.empty()) return EPUB_ERR_SAVE;
  tempDir = jobDir_ + "/epub_temp";
  MVMkdir(tempDir.c_str());
  MVMkdir((tempDir + "/META-INF").c_str());
  MVMkdir((tempDir + "/OEBPS").c_str());
  MVMkdir((tempDir + "/OEBPS/images").c_str());
  // Held open so that each of a long book's pages is one open, write and close.
  pagesFd_ = open((tempDir + "/OEBPS").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

  // On an error Begin returns at once; the half-made folder stays until DeleteTempDir, a later
  // Begin or the destructor removes it.
  int result = WriteContainerXml((tempDir + "/META-INF/container.xml").c_str());
  if (result == 0) result = WriteMimetype();
  if (result != 0) return result;

  // One identifier for both documents.
  std::string identifier = NewBookIdentifier();
  // nothrow new turns a failed allocation into EPUB_ERR_CREATE instead of an exception.
  ncx = new (std::nothrow) EpubDocumentSet;
  if (!ncx) return EPUB_ERR_CREATE;
  result = CreateNcx(ncx, title, identifier.c_str());
  if (result != 0) return result;
  opf = new (std::nothrow) EpubDocumentSet;
  if (!opf) return EPUB_ERR_CREATE;
  result = CreateOpf(opf, title, author, identifier.c_str());
  if (result != 0) return result;

  // Set before WriteMainCss, which writes to it; AppendCss does nothing while it is empty.
  cssPath = tempDir + "/OEBPS/main.css";
  result = WriteMainCss();
  if (result != 0) return result;
  // Listed through AddItem so that manifestHrefs_ holds main.css and AddLinkedFiles never lists it
  // a second time.
  return AddItem("CSS", "main.css");
}

// The page takes the new counter value as its number; an open page not yet ended is discarded
// unsaved, and a failure still uses up the number.
int EpubBuilder::NewPage() {
  ++counter;
  delete openPage;
  openPage = new (std::nothrow) EpubDocumentSet;
  if (!openPage) return EPUB_ERR_CREATE;
  int result = CreateNumberedPage(openPage, counter);
  if (result != 0) {
    delete openPage;
    openPage = nullptr;
  }
  return result;
}

// Writes page-N.html relative to the OEBPS handle that Begin opened, reusing pageBytes_; with no
// handle open it fails with EPUB_ERR_SAVE.
int EpubBuilder::SaveNewPage(EpubDocumentSet& page, int n) {
  if (pagesFd_ < 0) return EPUB_ERR_SAVE;
  char name[32];
  std::snprintf(name, sizeof name, "page-%d.html", n);
  return SavePageAt(&page, pagesFd_, name, pageBytes_) == 0 ? 0 : EPUB_ERR_SAVE;
}

// Safe to call twice: the handle is -1 after the first call.
void EpubBuilder::ClosePagesFolder() {
  if (pagesFd_ >= 0) close(pagesFd_);
  pagesFd_ = -1;
}

// Adds the page's manifest item and NCX nav point and counts a spine entry for Finish.
int EpubBuilder::AddPageEntries(int n) {
  // A page's href is known by its number: a long book keeps a bit a page, not a text.
  int result = AddPageItem(opf, n);
  if (result == 0 && n > 0) {
    // The bit vector grows to n + 1: page 12 makes it at least 13 long and sets bit 12. Numbers of
    // 0 or less are not recorded.
    if (listedPages_.size() <= static_cast<size_t>(n)) listedPages_.resize(static_cast<size_t>(n) + 1);
    listedPages_[static_cast<size_t>(n)] = true;
  }
  // Nav points are numbered 1, 2, 3... in the order pages are added, not by page number.
  if (result == 0) result = AddPageNavPoint(ncx, ++navCount_, n);
  if (result == 0) ++spineCount_;
  return result;
}

bool EpubBuilder::IsListed(const std::string& href) const {
  if (manifestHrefs_.count(href)) return true;
  // 10 is the length of "page-.html", so "page-12.html" (12 chars) gives 2 digits, checked as
  // "page-" + digits + ".html". A leading zero, as in "page-012.html", or more than 9 digits is
  // refused.
  const size_t digits = href.size() - std::min(href.size(), sizeof "page-.html" - 1);
  if (digits == 0 || digits > 9 || href.compare(0, 5, "page-") != 0 || href.compare(5 + digits, 5, ".html") != 0 ||
      href[5] == '0' || href.find_first_not_of("0123456789", 5) != 5 + digits)
    return false;
  size_t n = std::strtoul(href.c_str() + 5, nullptr, 10);
  return n < listedPages_.size() && listedPages_[n];
}

// The href is recorded only once the OPF accepts the item; the caller keeps ids unique.
int EpubBuilder::AddItem(const std::string& id, const std::string& href) {
  int result = AddManifestItem(opf, id.c_str(), href.c_str());
  if (result == 0) manifestHrefs_.insert(href);
  return result;
}

int EpubBuilder::AddLinkedFiles(const std::vector<xmlNodePtr>& elements) {
  // Every img's src and link's href, in document order, found by the walk
  // that saved the page.
  int result = 0;
  std::string href;
  for (auto node = elements.begin(); result == 0 && node != elements.end(); ++node) {
    // An img is checked for src, any other element for href; attributes in a namespace are
    // skipped.
    const char* wanted = std::strcmp(reinterpret_cast<const char*>((*node)->name), "img") == 0 ? "src" : "href";
    for (xmlAttrPtr a = (*node)->properties; result == 0 && a; a = a->next) {
      if (a->ns || std::strcmp(reinterpret_cast<const char*>(a->name), wanted) != 0) continue;
      xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a));
      href.assign(value ? reinterpret_cast<const char*>(value) : "");
      xmlFree(value);
      // Drops any fragment: "style.css#x" becomes "style.css"; without "#" find gives npos and the
      // whole href stays.
      href.resize(std::min(href.size(), href.find('#')));
      // Only files of the book's own folder; never a way out of it.
      if (href.empty() || href[0] == '/' || href.find(':') != std::string::npos || href.find("..") != std::string::npos)
        continue;
      // Files already listed, and hrefs naming no file in OEBPS, get no item; the res_N ids count
      // across the whole book.
      if (IsListed(href) || !MVIsFileExists((tempDir + "/OEBPS/" + href).c_str())) continue;
      result = AddItem("res_" + std::to_string(++resourceCount_), href);
    }
  }
  return result;
}

// The last pending paragraph is written and the page saved as page-counter; the page object is
// freed whatever the outcome.
int EpubBuilder::EndPage() {
  if (!openPage) return EPUB_ERR_NO_PAGE;
  int result = WriteParagraph(openPage, pending.c_str());
  if (result == 0) result = SaveNewPage(*openPage, counter);
  delete openPage;
  openPage = nullptr;
  if (result == 0) result = AddPageEntries(counter);
  // Only after success are the paragraph state reset, so the next page's heuristics start fresh;
  // on failure `pending` keeps its text.
  if (result == 0) {
    pending.clear();
    maxLen = prevLen = prevIndent = 0;
    hasContent_ = true;
  }
  return result;
}

// IsNewParagraph decides: 0 appends the line to `pending`, 1 writes `pending` as a paragraph and
// starts a new one with this line. Joined lines stay apart because the line's last line feed
// becomes a space.
int EpubBuilder::AddTextLine(const char* utf8Line) {
  std::string text;
  int result = IsNewParagraph(utf8Line, text);
  if (result == EPUB_ERR_EMPTY_LINE) return result;
  if (result == 0) {
    pending += text;
    return 0;
  }
  if (!openPage) return EPUB_ERR_NO_PAGE_FOR_TEXT;
  // A new paragraph needs an open page to write the previous one into.
  result = WriteParagraph(openPage, pending.c_str());
  if (result == 0) pending = text;
  return result;
}

int EpubBuilder::CopyImage(const char* imagePath, bool share, std::string& href, bool& known) {
  std::string name, folder;
  SplitPath(imagePath, name, folder);
  size_t dot = name.rfind('.');
  std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  // The extension is compared lower-cased; a missing dot gives an empty extension.
  std::string ext = dot == std::string::npos ? "" : Lower(name.substr(dot + 1));
  ImageFormat format = ImageFormatOfFile(imagePath, ext);
  switch (format) {
    case ImageFormat::kJpeg:
      // The sniffed format decides the extension: a JPEG keeps .jpeg or .jpg, a PNG named
      // "pic.jpg" is stored as "pic.png".
      if (ext != "jpg" && ext != "jpeg") ext = "jpg";
      break;
    case ImageFormat::kPng: ext = "png"; break;
    case ImageFormat::kGif: ext = "gif"; break;
    case ImageFormat::kSvg: ext = "svg"; break;
    case ImageFormat::kOther: return 1;  // BMP, TIFF, WMF, EMF... have no place in an EPUB 2 book
  }

  // The same file again shares its copy; another file of the same name gets a name of its own.
  char* real = realpath(imagePath, nullptr);
  std::string source = real ? real : imagePath;
  std::free(real);
  // realpath makes two spellings of one file one key; when it fails the path as given is the key.
  auto copied = copiedImages_.find(source);
  known = false;
  if (share && copied != copiedImages_.end()) {
    href = copied->second;
    known = true;
    return 0;
  }
  stem = SafeStem(stem);
  std::string fileName = stem + "." + ext;
  // Names are compared lower-cased, so "Cover.png" after "cover.png" becomes "Cover_2.png", then
  // "Cover_3.png".
  for (int k = 2; imageNames_.count(Lower(fileName)); ++k) fileName = stem + "_" + std::to_string(k) + "." + ext;
  int result = CopyFileInto(imagePath, (tempDir + "/OEBPS/images/" + fileName).c_str());
  if (result != 0) return result;
  imageNames_.insert(Lower(fileName));
  href = "images/" + fileName;
  copiedImages_[source] = href;
  return 0;
}

// The image goes into the open page after the text gathered so far.
int EpubBuilder::AddInlineImage(const char* imagePath) {
  if (!MVIsFileExists(imagePath)) return EPUB_ERR_NOT_FOUND;
  if (!openPage) return EPUB_ERR_NO_PAGE;
  std::string href;
  bool known = false;
  int result = CopyImage(imagePath, true, href, known);
  // 1 means a format with no place in the book: the image is left out and the call succeeds with
  // the page untouched.
  if (result == 1) return 0;
  if (result != 0) return result;
  // Flushes the pending paragraph so the image follows it; prevLen and prevIndent are reset so the
  // next line is not judged against text before the image (maxLen is kept).
  result = WriteParagraph(openPage, pending.c_str());
  pending.clear();
  prevLen = prevIndent = 0;
  if (result != 0) return result;
  // The counter gives the id image_N a number no page or other image uses; a shared copy already
  // has its item and gets none.
  int n = ++counter;
  result = WriteImageDiv(openPage, href.c_str());
  if (result == 0 && !known) result = AddItem("image_" + std::to_string(n), href);
  if (result == 0) hasContent_ = true;
  return result;
}

// Makes a saved page holding only the image, numbered from the counter; the open text page, if
// any, is not touched.
int EpubBuilder::AddImagePage(const char* imagePath) {
  if (!MVIsFileExists(imagePath)) return EPUB_ERR_NOT_FOUND;
  std::string href;
  bool known = false;
  int result = CopyImage(imagePath, true, href, known);
  if (result == 1) return 0;
  if (result != 0) return result;
  int n = ++counter;
  EpubDocumentSet page;
  result = CreateNumberedPage(&page, n);
  if (result == 0) result = WriteImageDiv(&page, href.c_str());
  if (result == 0) result = SaveNewPage(page, n);
  if (result == 0 && !known) result = AddItem("image_" + std::to_string(n), href);
  if (result == 0) result = AddPageEntries(n);
  if (result == 0) hasContent_ = true;
  return result;
}

int EpubBuilder::AddCover(const char* imagePath) {
  if (!MVIsFileExists(imagePath)) return EPUB_ERR_NOT_FOUND;
  if (hasCover_) return 0;  // one cover per book: its ids are fixed
  std::string href;
  bool known = false;
  // A copy of its own: the cover's manifest item is the only one for its href.
  int result = CopyImage(imagePath, false, href, known);
  if (result == 1) return 0;
  if (result != 0) return result;
  EpubDocumentSet page;
  // Saved by full path as cover.html rather than through the OEBPS handle used for numbered pages.
  result = CreatePage(&page, "cover");
  if (result == 0) result = WriteSvgCover(&page, href.c_str());
  if (result == 0 && SavePage(&page, (tempDir + "/OEBPS/cover.html").c_str()) != 0) result = EPUB_ERR_SAVE;
  if (result == 0) result = AddCoverEntries(opf, "cover.html", href.c_str());
  // Both hrefs were listed by AddCoverEntries, so they are recorded here to keep AddLinkedFiles
  // from listing them again.
  if (result == 0) manifestHrefs_.insert({href, "cover.html"});
  if (result == 0) {
    hasCover_ = hasContent_ = true;
    // The cover counts as a page to open on in Finish's spine check.
    ++spineCount_;
  }
  return result;
}

namespace {

// The HTML file as the page file, in UTF-8: 0, 404, 413 or 420 (not text in
// the encoding it has or declares).
int CopyAsUtf8(const char* htmlPath, const std::string& pagePath) {
  // Returns EPUB_ERR_OPEN when the source cannot be opened and EPUB_ERR_SAVE when the page file
  // cannot be made; every later failure removes the partial page file.
  FILE* in = std::fopen(htmlPath, "rb");
  if (!in) return EPUB_ERR_OPEN;
  FILE* out = std::fopen(pagePath.c_str(), "wb");
  if (!out) {
    std::fclose(in);
    return EPUB_ERR_SAVE;
  }
  std::vector<char> block(std::max(kCopyBlock, kEncodingPrescan));
  size_t head = std::fread(block.data(), 1, kEncodingPrescan, in);
  // The encoding is decided from the first kEncodingPrescan bytes; an empty name means none was
  // found and the file is copied below as UTF-8 or windows-1252.
  PageEncoding encoding = DetectPageEncoding(block.data(), head);
  if (!encoding.name.empty()) {
    size_t bad = 0;
    int result = std::fseek(in, static_cast<long>(encoding.markSize), SEEK_SET) == 0
                     ? TranscodePage(in, out, encoding, &bad)
                     : EPUB_ERR_OPEN;
    // A declaration that the bytes do not follow, in a file that is UTF-8
    // throughout, is wrong: the file is read as if it declared nothing.
    bool misdeclared = (result == 0 || result == EPUB_ERR_ENCODING) && bad > 0 && encoding.markSize == 0 &&
                       encoding.from != PageEncoding::From::kUtf16Layout && IsUtf8File(htmlPath);
    // With a named encoding the file is transcoded after any byte-order mark (markSize bytes); a
    // failing close of the output turns success into EPUB_ERR_SAVE.
    if (std::fclose(out) != 0 && result == 0) result = EPUB_ERR_SAVE;
    // A misdeclared file reopens the page file, emptying it, for the plain copy below.
    out = misdeclared ? std::fopen(pagePath.c_str(), "wb") : nullptr;
    // Every case except a misdeclared file that could be reopened and rewound ends here with the
    // transcode's result.
    if (!misdeclared || !out || std::fseek(in, 0, SEEK_SET) != 0) {
      std::fclose(in);
      if (out) std::fclose(out);
      if (misdeclared) result = EPUB_ERR_SAVE;
      // A failed result deletes the partial output.
      if (result != 0) std::remove(pagePath.c_str());
      return result;
    }
  } else if (std::fseek(in, 0, SEEK_SET) != 0) {
    std::fclose(in);
    std::fclose(out);
    std::remove(pagePath.c_str());
    return EPUB_ERR_OPEN;
  }
  // The file is UTF-8 or legacy 8-bit as a whole, so a character split by a
  // block boundary is never re-encoded.
  bool utf8 = IsUtf8File(htmlPath);
  bool written = true;
  size_t got;
  // The prescan needed the larger buffer; copying uses kCopyBlock-sized blocks.
  block.resize(kCopyBlock);
  while (written && (got = std::fread(block.data(), 1, block.size(), in)) > 0) {
    if (utf8) {
      written = std::fwrite(block.data(), 1, got, out) == got;
    } else {
      // Windows-1252 is one byte per character, so blocks convert independently; a zero byte ends
      // that block's text in AnsiToUtf8 and the rest of the block is dropped.
      std::string text = AnsiToUtf8(block.data(), static_cast<int>(got));
      written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    }
  }
  // A read error gives EPUB_ERR_OPEN, a write or close error EPUB_ERR_SAVE; both remove the page
  // file.
  bool read = !std::ferror(in);
  std::fclose(in);
  written = std::fclose(out) == 0 && written;
  if (!read || !written) {
    std::remove(pagePath.c_str());
    return read ? EPUB_ERR_SAVE : EPUB_ERR_OPEN;
  }
  return 0;
}

// The elements whose files an imported page needs in the book: img (src) and link (href).
bool IsLinkingElement(xmlNodePtr node) {
  const char* name = reinterpret_cast<const char*>(node->name);
  return name && (std::strcmp(name, "img") == 0 || std::strcmp(name, "link") == 0);
}

// Deleter so a parsed document is freed on every early return until it is handed on.
struct DocFree {
  void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};

}  // namespace

// A null document makes ImportPage copy and parse the file itself.
int EpubBuilder::AddHtmlFile(const char* htmlPath, char** imageFolder) {
  return AddHtmlDocument(nullptr, htmlPath, imageFolder);
}

// The document is owned from the first line, then released into ImportPage, which owns it in turn.
int EpubBuilder::AddHtmlDocument(xmlDocPtr html, const char* htmlPath, char** imageFolder) {
  std::unique_ptr<xmlDoc, DocFree> owned(html);
  if (imageFolder) *imageFolder = nullptr;
  // The number is taken before the import, so a failed import leaves a gap in the page numbers.
  int n = ++counter;
  int result;
  try {
    result = ImportPage(htmlPath, owned.release(), n, imageFolder);
  } catch (const std::bad_alloc&) {
    result = EPUB_ERR_CREATE;
  }
  // Only the first failure is kept; Finish returns it and makes no book.
  if (result != 0 && importFailure_ == 0) importFailure_ = result;
  return result;
}

// needContent refuses a file with nothing to read; its failure is not stored in importFailure_, so
// Finish goes on without it.
int EpubBuilder::ImportHtmlFile(const char* htmlPath) {
  return ImportPage(htmlPath, nullptr, ++counter, nullptr, true);
}

int EpubBuilder::ImportPage(const char* htmlPath, xmlDocPtr parsed, int n, char** imageFolder, bool needContent) {
  std::unique_ptr<xmlDoc, DocFree> owned(parsed);
  // `owned` frees a parsed document on the early returns below.
  if (!htmlPath || (!parsed && !MVIsFileExists(htmlPath))) return EPUB_ERR_NOT_FOUND;
  if (tempDir.empty() || !opf || !ncx) return EPUB_ERR_NO_PAGE;
  std::string pageName = "page-" + std::to_string(n);
  std::string pagePath = tempDir + "/OEBPS/" + pageName + ".html";
  if (!parsed) {
    // An unparsed file is first copied as UTF-8 to the page path, and that copy is what ImportHtml
    // reads.
    if (int copied = CopyAsUtf8(htmlPath, pagePath)) return copied;
  }

  std::string name, folder;
  SplitPath(htmlPath, name, folder);
  // A bare file name resolves its linked files against the current folder.
  if (folder.empty()) folder = ".";
  XMLBase xml;
  if (xml.CreateDocument() != 0) {
    std::remove(pagePath.c_str());
    return EPUB_ERR_CREATE;
  }
  // Links to this file from this page and later ones go to the new page; a
  // failed import gives the file back to the page it had before, if any.
  std::string real;
  // A parsed document has no file of its own: its place in its folder stands in.
  if (char* path = realpath(parsed ? folder.c_str() : htmlPath, nullptr)) {
    // A parsed document's key is its folder's real path plus its name, since the file itself need
    // not exist; when realpath fails the key stays empty and no mapping is made.
    real = parsed ? std::string(path) + "/" + name : std::string(path);
    std::free(path);
  }
  // The old mapping is kept for rollback: a.html imported as page-3, then failing as page-7, maps
  // back to page-3.html.
  auto known = importedPages_.find(real);
  std::string previous = known != importedPages_.end() ? known->second : "";
  if (!real.empty()) importedPages_[real] = pageName + ".html";
  xml.pageNames = &importedPages_;
  // A marker no page text can hold, so settling later links never touches text.
  if (laterLinkPrefix_.empty()) laterLinkPrefix_ = "later-" + NewBookIdentifier().substr(9) + "-";
  // The prefix is made once a book: substr(9) drops "urn:uuid:", giving "later-" + the UUID + "-".
  xml.laterTargets = &laterTargets_;
  xml.laterLinkPrefix = laterLinkPrefix_;
  // Targets past this size belong to this import and are dropped if it fails.
  size_t laterBefore = laterTargets_.size();
  char* images = nullptr;
  bool content = false;
  const std::string dest = tempDir + "/OEBPS/";
  int result = parsed ? xml.ImportHtmlDocument(owned.release(), folder.c_str(), dest.c_str(), pageName.c_str(),
                                               &images, &content)
                      : xml.ImportHtml(pagePath.c_str(), folder.c_str(), dest.c_str(), pageName.c_str(), &images,
                                       &content);
  // Only ImportHtmlFile asks for content; an empty file then fails with EPUB_ERR_NO_PAGE.
  if (result == 0 && needContent && !content) result = EPUB_ERR_NO_PAGE;
  // The stylesheets and images the import copied belong in the manifest too.
  std::vector<xmlNodePtr> linking;
  // Save writes the page and collects its img and link elements for the manifest.
  if (result == 0) result = xml.Save(pagePath.c_str(), IsLinkingElement, &linking);
  if (result == 0) result = AddLinkedFiles(linking);
  if (result == 0) result = AddPageEntries(n);
  // Rollback: the page file, the images string, this import's later targets and the path mapping
  // return to how they were.
  if (result != 0) {
    std::remove(pagePath.c_str());
    std::free(images);
    laterTargets_.resize(laterBefore);
    if (!real.empty()) {
      if (previous.empty()) importedPages_.erase(real);
      else importedPages_[real] = previous;
    }
    return result;
  }
  // Only pages that added targets get rewritten by SettleLaterLinks.
  if (laterTargets_.size() > laterBefore) laterPages_.push_back(pagePath);
  hasImportedPage_ = true;
  hasContent_ = hasContent_ || content;
  // The image folder goes to the caller, who frees it, or is freed here.
  if (imageFolder) *imageFolder = images;
  else std::free(images);
  return 0;
}

// Checks run in order: arguments, begun book, a failed import, no spine entry, imported pages
// without content, missing output folder.
int EpubBuilder::Finish(const char* outputEpub) {
  if (!outputEpub || !*outputEpub) return EPUB_ERR_ARGUMENT;
  if (!opf || !ncx) return EPUB_ERR_NO_PAGE;
  if (importFailure_ != 0) return importFailure_;  // a book without one of its files is no book
  if (spineCount_ == 0) return EPUB_ERR_NO_PAGE;  // a book needs a page to open on
  // Imported files that held nothing to read make no book (a text page
  // counts even when empty, as an empty text file makes one).
  if (hasImportedPage_ && !hasContent_) return EPUB_ERR_NO_PAGE;
  // An output name with no folder part skips the check.
  std::string folder = common::FolderOf(outputEpub);
  if (!folder.empty() && !MVIsFileOrDirExists(folder.c_str())) return EPUB_ERR_OUTPUT_DIR;
  // Title from the file name: "/out/My Book.epub" gives "My Book"; ".epub" keeps its dot (dot at
  // 0); a name ending in "/" gives "Untitled".
  if (title_.empty()) {
    // A book needs a title: the output file's name stands in.
    std::string name, parent;
    SplitPath(outputEpub, name, parent);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    title_ = name.empty() ? "Untitled" : name;
    int result = SetBookTitle(opf, ncx, title_.c_str());
    if (result != 0) return result;
  }
  // Links are settled before the documents are saved and the folder packed; the job folder is left
  // for DeleteTempDir.
  int result = SettleLaterLinks();
  if (result == 0) result = SaveOpf(opf, (tempDir + "/OEBPS/content.opf").c_str());
  if (result == 0) result = SaveNcx(ncx, (tempDir + "/OEBPS/toc.ncx").c_str());
  if (result != 0) return result;
  return MV_CreateEpubFromDir(tempDir.c_str(), outputEpub);
}

// Rewrites each page in laterPages_ whole; on success the list is emptied, so a second Finish does
// not redo it.
int EpubBuilder::SettleLaterLinks() {
  const std::string marker = " href=\"" + laterLinkPrefix_;
  for (const std::string& path : laterPages_) {
    std::string text;
    if (!common::ReadWholeFile(path.c_str(), &text)) return EPUB_ERR_OPEN;

    std::string settled;
    settled.reserve(text.size());
    size_t pos = 0;
    // Each hit is a marker followed by an index up to the closing quote.
    for (size_t hit; (hit = text.find(marker, pos)) != std::string::npos;) {
      size_t number = hit + marker.size();
      size_t end = text.find('"', number);
      // A marker with no closing quote stops the scan; the rest is copied unchanged.
      if (end == std::string::npos) break;
      settled.append(text, pos, hit - pos);
      // The index reads laterTargets_. An imported target becomes ` href="page-N.html"`; otherwise
      // nothing is appended and the attribute is gone.
      size_t index = std::strtoul(text.substr(number, end - number).c_str(), nullptr, 10);
      if (index < laterTargets_.size()) {
        auto page = importedPages_.find(laterTargets_[index]);
        if (page != importedPages_.end()) settled += " href=\"" + page->second + "\"";
      }
      pos = end + 1;
    }
    settled.append(text, pos, std::string::npos);

    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return EPUB_ERR_SAVE;
    bool ok = std::fwrite(settled.data(), 1, settled.size(), file) == settled.size();
    if (std::fclose(file) != 0 || !ok) return EPUB_ERR_SAVE;
  }
  laterPages_.clear();
  return 0;
}

// The OEBPS handle is closed before the tree is removed.
int EpubBuilder::DeleteTempDir() {
  ClosePagesFolder();
  if (jobDir_.empty()) return 0;
  // jobDir_ is cleared even when removal fails, so the folder is not tried again; the failure
  // shows only as -1.
  const bool removed = common::RemoveTree(jobDir_);
  jobDir_.clear();
  return removed ? 0 : -1;
}

// The rule is appended as given, with no separator; a missing path or unopenable file makes this a
// silent no-op.
void EpubBuilder::AppendCss(const char* rule) {
  if (!rule || cssPath.empty()) return;
  FILE* file = std::fopen(cssPath.c_str(), "ab");
  if (!file) return;
  std::fwrite(rule, 1, std::strlen(rule), file);
  std::fclose(file);
}

int EpubBuilder::WriteMainCss() { return WriteMainCssFile(cssPath.c_str()); }

int EpubBuilder::WriteMimetype() { return WriteMimetypeFile((tempDir + "/mimetype").c_str()); }

int EpubBuilder::IsNewParagraph(const char* line, std::string& text) {
  text.clear();
  if (!line || !*line) return EPUB_ERR_EMPTY_LINE;
  const auto* p = reinterpret_cast<const unsigned char*>(line);
  const size_t size = std::strlen(line);
  // A line starting with a line feed counts as marked.
  bool marker = p[0] == '\n';
  int indent = 0;
  size_t i = 0;
  // Leading spaces and either of the two three-byte marker sequences count one indent unit each;
  // the marker sequences also set `marker`.
  while (i < size) {
    if (p[i] == ' ') {
      ++i;
    } else if (i + 2 < size && p[i] == 0xE2 && p[i + 1] == 0x80 && p[i + 2] == 0xA2) {
      i += 3;
      marker = true;
    } else if (i + 2 < size && p[i] == 0xEF && p[i + 1] == 0x81 && p[i + 2] == 0xAE) {
      i += 3;
      marker = true;
    } else {
      break;
    }
    ++indent;
  }

  int result;
  // Indent dropping from nonzero to 0 continues the paragraph (4 then 0 gives 0); any other change
  // starts one (0 then 2 gives 1).
  if (indent != prevIndent) {
    if (prevIndent != 0 && indent == 0) {
      prevIndent = 0;
      result = 0;
    } else {
      prevIndent = indent;
      result = 1;
    }
  } else if (marker) {
    result = 1;
  } else if (std::strstr(line + i, "   ") && std::strstr(line + i, "   ")[3] != '\0') {
    // Three spaces inside the text with more text after them start a paragraph.
    result = 1;
  } else {
    // ⌊0.8 × maxLen⌋ ≥ prevLen: the line after a short line starts a paragraph.
    result = maxLen > 0 && (static_cast<long long>(maxLen) * 4) / 5 >= prevLen ? 1 : 0;
  }
  // Lengths include indent and line feed, capped at INT_MAX. With maxLen 100, a previous line of
  // 80 gives 400/5 = 80 ≥ 80, a new paragraph; 81 continues; on the first line maxLen is 0, so it
  // continues.
  int length = size > INT_MAX ? INT_MAX : static_cast<int>(size);
  maxLen = std::max(maxLen, length);
  prevLen = length;

  const char* lastFeed = std::strrchr(line, '\n');
  text.reserve(size + 8);
  // "&" becomes "&amp;"; bytes 0x18 and 0x0C and the last line feed become spaces; all other bytes
  // are copied as they are.
  for (const char* c = line; *c; ++c) {
    if (*c == '&') {
      text += "&amp;";
    } else if (*c == 0x18 || *c == 0x0C || c == lastFeed) {
      text += ' ';
    } else {
      text += *c;
    }
  }
  return result;
}

// A folder as destination receives the file under the source's name; a new file needs an existing
// folder, else EPUB_ERR_OUTPUT_DIR.
int CopyFileInto(const char* source, const char* destination) {
  if (!source || !*source || !destination || !*destination || !MVIsFileExists(source)) return EPUB_ERR_NOT_FOUND;
  std::string target = destination;
  if (common::IsFolder(destination)) {
    std::string name, folder;
    SplitPath(source, name, folder);
    target += "/" + name;
  } else if (!MVIsFileOrDirExists(destination)) {
    std::string folder = common::FolderOf(destination);
    if (!folder.empty() && !MVIsFileOrDirExists(folder.c_str())) return EPUB_ERR_OUTPUT_DIR;
  }
  switch (common::CopyFileTo(source, target.c_str())) {
    case common::CopyResult::kCopied: return 0;
    case common::CopyResult::kNoSource: return EPUB_ERR_NOT_FOUND;
    case common::CopyResult::kWriteFailed: return EPUB_ERR_SAVE;
    case common::CopyResult::kOpenFailed:
    case common::CopyResult::kReadFailed: break;
  }
  // Failures to open or read the source both give EPUB_ERR_OPEN.
  return EPUB_ERR_OPEN;
}

void SplitPath(const char* path, std::string& name, std::string& folder) {
  if (!path || !*path) return;
  // The last "/" wins, and "\\" is used only when there is no "/": "a\\b/c.png" gives "c.png" in
  // "a\\b".
  const char* cut = std::strrchr(path, '/');
  if (!cut) cut = std::strrchr(path, '\\');
  if (!cut) {
    name = path;
    folder.clear();
    return;
  }
  name = cut + 1;
  // "/x.png" gives an empty folder; a null or empty path leaves both outputs unchanged.
  folder.assign(path, cut);
}

int IsUtf8(const char* bytes, int n) {
  if (!bytes || n <= 0) return 0;
  const auto* end = bytes + n;
  // 1 only with some byte of 0x80 or above and valid UTF-8 throughout: plain ASCII gives 0.
  bool high = std::find_if(bytes, end, [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) != end;
  return high && common::IsValidUtf8(bytes, static_cast<size_t>(n), common::Utf8Check::kLeadBytes) ? 1 : 0;
}

std::string AnsiToUtf8(const char* bytes, int n) {
  if (!bytes || n <= 0) return std::string();
  // The text ends at the first zero byte, if any.
  const void* zero = std::memchr(bytes, 0, static_cast<size_t>(n));
  size_t size = zero ? static_cast<size_t>(static_cast<const char*>(zero) - bytes) : static_cast<size_t>(n);
  return os::Windows1252ToUtf8(bytes, size);
}

bool IsUtf8File(const char* path) {
  FILE* file = path ? std::fopen(path, "rb") : nullptr;
  if (!file) return false;
  std::vector<char> data(kCopyBlock + 4);
  size_t carry = 0;
  bool first = true;
  bool valid = true;
  size_t got;
  // A byte-order mark at the start of the first block decides at once; later blocks are not
  // checked for one.
  while (valid && (got = std::fread(data.data() + carry, 1, kCopyBlock, file)) > 0) {
    size_t size = carry + got;
    if (first && size >= 3 && std::memcmp(data.data(), "\xEF\xBB\xBF", 3) == 0) {
      std::fclose(file);
      return true;
    }
    first = false;
    // Check up to the start of a sequence the block boundary may split; the
    // rest waits for the next block.
    size_t cut = common::Utf8SafeCut(data.data(), size, size - 1);
    // The tail after `cut` moves to the front and the next read appends to it, so a sequence split
    // by the block boundary is checked whole; the last tail is checked after the loop.
    valid = common::IsValidUtf8(data.data(), cut);
    carry = size - cut;
    std::memmove(data.data(), data.data() + cut, carry);
  }
  valid = valid && !std::ferror(file) && common::IsValidUtf8(data.data(), carry);
  std::fclose(file);
  return valid;
}

std::string NewBookIdentifier() {
  std::random_device device;
  unsigned char b[16];
  // Four 32-bit draws fill the 16 bytes.
  for (int i = 0; i < 16; i += 4) {
    unsigned value = device();
    std::memcpy(b + i, &value, 4);
  }
  // The fixed bits mark a version 4 UUID; the text is "urn:uuid:" plus 36 characters, the
  // 9-character prefix ImportPage cuts off.
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  char text[64];
  std::snprintf(text, sizeof text,
                "urn:uuid:%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return text;
}
