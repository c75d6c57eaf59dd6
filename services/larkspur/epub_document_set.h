// The documents of an EPUB folder: container.xml, mimetype, main.css, the
// package document, the navigation document, the pages and the cover page.
#ifndef LARKSPUR_EPUB_DOCUMENT_SET_H
#define LARKSPUR_EPUB_DOCUMENT_SET_H

#include "xml_base.h"

#include <string>
#include <vector>

// Entries that one element of a document takes by the thousand, kept out of
// the document as packed texts (each field ends in a zero byte) where a mark
// holds their place (XMLBase::AddMark): a long book then costs a few dozen
// bytes a page instead of a subtree of nodes, and a page's paragraphs cost
// no nodes at all.
struct EntryRun {
  // Fields: id href type / idref / playOrder n src / text / src.
  enum Kind { kItem, kItemref, kNavPoint, kParagraph, kImageDiv };
  Kind kind;
  std::string fields;
  // Pages N..M (page-N.html) that follow each other take one entry of one
  // field, "\x01N-M" ("\x01P:N-M" for navigation points from play order P),
  // which the next page extends in place while it is the run's last entry:
  // where M starts, where the entry ends, M and the next play order.
  size_t rangeTail = 0;
  size_t rangeEnd = 0;
  int rangeLast = 0;
  int rangeNextOrder = 0;
};

// One of the three documents is used by each set: the builder keeps a set for
// the package document, one for the navigation document and one per page.
struct EpubDocumentSet {
  EpubDocumentSet() = default;
  ~EpubDocumentSet();
  EpubDocumentSet(const EpubDocumentSet&) = delete;
  EpubDocumentSet& operator=(const EpubDocumentSet&) = delete;

  XMLBase* opf = nullptr;
  XMLBase* ncx = nullptr;
  XMLBase* page = nullptr;
  // The runs of each document, by mark number: the package's manifest and
  // spine entries, the navigation map's points, a page's paragraphs and images.
  std::vector<EntryRun> opfRuns;
  std::vector<EntryRun> ncxRuns;
  std::vector<EntryRun> pageRuns;
  // A numbered page holding runs alone needs no document: it is written
  // around its runs as the saver writes a page of that title, and gets its
  // document only when something else goes into it.
  bool plainPage = false;
  std::string pageTitle;
};

// The 20 bytes of mimetype and the text of main.css.
extern const char kMimetypeText[];
std::string MainCssText();

// "&" as "&amp;", for texts handed to the entity-aware content setter.
std::string EscapeAmpersands(const char* text);
// The manifest media type of a file name, from its lower-cased extension;
// "" for a name without extension.
std::string MediaTypeOf(const std::string& href);

int WriteContainerXml(const char* path);
int WriteMimetypeFile(const char* path);
int WriteMainCssFile(const char* path);

// `identifier` is the book's one identifier, shared by both documents.
int CreateOpf(EpubDocumentSet* set, const char* title, const char* author, const char* identifier);
int CreateNcx(EpubDocumentSet* set, const char* title, const char* identifier);
int CreatePage(EpubDocumentSet* set, const char* title);
// The same for a page whose title is its number, saved as CreatePage's.
int CreateNumberedPage(EpubDocumentSet* set, int n);

int AddManifestItem(EpubDocumentSet* opfSet, const char* id, const char* href);
// playOrder counts the navigation points 1, 2, 3...; the label is N.
int AddNavPoint(EpubDocumentSet* ncxSet, int playOrder, int n, const char* href);
// The same for the page file page-N.html (id page-N): a long book's pages
// cost no memory a page.
int AddPageItem(EpubDocumentSet* opfSet, int n);
int AddPageNavPoint(EpubDocumentSet* ncxSet, int playOrder, int n);
int WriteParagraph(EpubDocumentSet* pageSet, const char* text);
int WriteImageDiv(EpubDocumentSet* pageSet, const char* src);
int WriteSvgCover(EpubDocumentSet* pageSet, const char* src);
int AddCoverEntries(EpubDocumentSet* opfSet, const char* coverHref, const char* imageHref);
// Replaces the title in the package and the navigation documents.
int SetBookTitle(EpubDocumentSet* opfSet, EpubDocumentSet* ncxSet, const char* title);

int SavePage(EpubDocumentSet* pageSet, const char* path);
// The same as the file `name` of the folder open as `folderFd`, laid out in
// `bytes` (a buffer the caller keeps from page to page) and written in one go.
int SavePageAt(EpubDocumentSet* pageSet, int folderFd, const char* name, std::string& bytes);
int SaveNcx(EpubDocumentSet* ncxSet, const char* path);
int SaveOpf(EpubDocumentSet* opfSet, const char* path);

#endif
