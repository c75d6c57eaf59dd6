// Assembles one EPUB 2 book in the folder epub_temp inside a temporary folder
// of its own under a work folder, and packs it with sedge.
#ifndef LARKSPUR_EPUB_BUILDER_H
#define LARKSPUR_EPUB_BUILDER_H

#include "epub_document_set.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class EpubBuilder {
 public:
  EpubBuilder() = default;
  ~EpubBuilder();
  EpubBuilder(const EpubBuilder&) = delete;
  EpubBuilder& operator=(const EpubBuilder&) = delete;

  int Begin(const char* workDir, const char* title, const char* author);
  int NewPage();
  int EndPage();
  int AddTextLine(const char* utf8Line);
  int AddInlineImage(const char* imagePath);
  int AddImagePage(const char* imagePath);
  int AddCover(const char* imagePath);
  // Imports an HTML file as a page of its own: 0, 402 (no such file), 409
  // (no book begun), 404 (cannot be read or parsed whole) or 413 (cannot be
  // written). `imageFolder` (may be null) gets the malloc'ed folder of the
  // last image the file referenced, or null. A failed import leaves nothing
  // of the page in the book, and Finish then fails with its code.
  int AddHtmlFile(const char* htmlPath, char** imageFolder = nullptr);
  // The same for an HTML document parsed already (null: parse htmlPath),
  // which it takes over; `htmlPath` is the file it stands for (its folder
  // holds the files it refers to).
  int AddHtmlDocument(xmlDocPtr html, const char* htmlPath, char** imageFolder = nullptr);
  // An HTML file that must stand on its own: 0, the codes of AddHtmlFile, or
  // 409 when it holds nothing to read. A refused file leaves no page and
  // Finish does not fail for it.
  int ImportHtmlFile(const char* htmlPath);
  int Finish(const char* outputEpub);
  // Removes the book's folder (also done by Begin and the destructor).
  int DeleteTempDir();
  void AppendCss(const char* rule);
  int WriteMainCss();
  int WriteMimetype();

  // 1 starts a new paragraph, 0 continues it, 407 for an empty line; `text`
  // gets the line's text ("&" escaped, form feeds and the last line feed as spaces).
  int IsNewParagraph(const char* line, std::string& text);

  const std::string& TempDir() const { return tempDir; }

  EpubDocumentSet* opf = nullptr;
  EpubDocumentSet* ncx = nullptr;
  std::string tempDir;
  std::string cssPath;
  EpubDocumentSet* openPage = nullptr;
  int counter = 0;
  std::string pending;
  int prevIndent = 0;
  int prevLen = 0;
  int maxLen = 0;

 private:
  // Copies an image into OEBPS/images under a name of its own; `href` gets
  // "images/" + that name. With `share`, a file copied before gives its href
  // again and `known` is set. 0 on success, 1 when the format has no place in
  // a book (the image is left out), else an error code.
  int CopyImage(const char* imagePath, bool share, std::string& href, bool& known);
  int SaveNewPage(EpubDocumentSet& page, int n);
  void ClosePagesFolder();
  // A manifest item, once per href.
  int AddItem(const std::string& id, const std::string& href);
  bool IsListed(const std::string& href) const;
  // Manifest items for the files of OEBPS that an imported page refers to
  // (its img and link elements, in document order).
  int AddLinkedFiles(const std::vector<xmlNodePtr>& elements);
  int AddPageEntries(int n);
  int ImportPage(const char* htmlPath, xmlDocPtr parsed, int n, char** imageFolder, bool needContent = false);
  // Points the links to pages imported after the page that holds them at
  // their page files; links to files never imported lose their href.
  int SettleLaterLinks();

  std::string jobDir_;  // ours, in the work folder; holds epub_temp
  std::string title_;
  int navCount_ = 0;
  int spineCount_ = 0;
  bool hasCover_ = false;
  std::map<std::string, std::string> copiedImages_;  // real source path -> href
  std::set<std::string> imageNames_;                 // lower-cased names in OEBPS/images
  std::set<std::string> manifestHrefs_;             // manifest hrefs other than the pages'
  std::vector<bool> listedPages_;                    // N -> page-N.html is in the manifest
  int resourceCount_ = 0;
  std::map<std::string, std::string> importedPages_; // real path of an imported HTML file -> page file
  std::vector<std::string> laterTargets_;             // real paths that imported pages link to ahead
  std::vector<std::string> laterPages_;               // page files holding such links
  std::string laterLinkPrefix_;
  int importFailure_ = 0;        // the first import that failed: the book is not whole
  bool hasContent_ = false;      // a page with text (or a text page) or an image
  bool hasImportedPage_ = false;
  int pagesFd_ = -1;             // OEBPS, open while the book is made
  std::string pageBytes_;        // a page laid out, its buffer kept from page to page
};

// File helpers of the library.
int CopyFileInto(const char* source, const char* destination);
void SplitPath(const char* path, std::string& name, std::string& folder);
int IsUtf8(const char* bytes, int n);
// Legacy 8-bit text (windows-1252) to UTF-8; ends at the first zero byte.
std::string AnsiToUtf8(const char* bytes, int n);
// Whether a whole file is UTF-8: a byte-order mark, or every byte valid UTF-8.
bool IsUtf8File(const char* path);
// A random RFC 4122 version 4 UUID as "urn:uuid:...".
std::string NewBookIdentifier();

#endif
