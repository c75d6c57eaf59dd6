// One libxml2 document: elements appended under paths of element names,
// element texts, saving as UTF-8, and the clean-up of imported HTML.
#ifndef LARKSPUR_XML_BASE_H
#define LARKSPUR_XML_BASE_H

#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xpath.h>

#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

// One attribute of a singly linked list; a null list means no attributes.
struct XmlAttributeNode {
  std::string name;
  std::string value;
  XmlAttributeNode* next = nullptr;
};

// Builds an attribute list in order and keeps its nodes alive.
class XmlAttributeList {
 public:
  XmlAttributeList& Add(const std::string& name, const std::string& value);
  XmlAttributeNode* head() { return nodes_.empty() ? nullptr : &nodes_.front(); }

 private:
  std::deque<XmlAttributeNode> nodes_;  // a deque keeps the nodes where they are
};

// Paths: components separated by "/" (or by "\" in a path without "/"); a
// component is an element name, optionally followed by "-" and its occurrence
// number (1 when absent). A path holding "-" is searched forward, any other
// path backward (the element nearest the end of the document).
class XMLBase {
 public:
  XMLBase();
  virtual ~XMLBase();
  XMLBase(const XMLBase&) = delete;
  XMLBase& operator=(const XMLBase&) = delete;

  int CreateDocument();
  // A null parent path makes the element the root.
  int AddElement(const char* parentPath, const char* name, const XmlAttributeNode* attributes);
  // Entity-aware: callers escape "&" in plain text as "&amp;".
  int SetContent(const char* path, const char* text);
  int Save(const char* path);
  // Save(path), with the elements that `wanted` accepts found in the same
  // walk: into `found`, in document order.
  using ElementFilter = bool (*)(xmlNodePtr element);
  int Save(const char* path, ElementFilter wanted, std::vector<xmlNodePtr>* found);
  // Entries that a document takes by the thousand (a long book's manifest
  // items, its navigation points) are kept by the caller as compact records,
  // not as nodes. A mark holds the place of one run of them: it is appended
  // under the element the parent path finds and gets the next mark number (-1
  // when there is no such element). Save(path, write) saves the document as
  // Save(path) does, with `write` handing each mark's run to `out` in its place.
  int AddMark(const char* parentPath);
  bool IsMark(xmlNodePtr node, int number) const;
  // Takes the saved bytes a piece at a time; false stops the save.
  using ByteSink = std::function<bool(const char* bytes, size_t size)>;
  using MarkWriter = std::function<bool(int number, const ByteSink& out)>;
  int Save(const char* path, const MarkWriter& write);
  // The same bytes into `out`, for a small document written in one go.
  int SaveToMemory(std::string& out, const MarkWriter& write);
  // A new `head` (title, meta, stylesheet link), not yet linked into the document.
  xmlNodePtr BuildHead(const char* title);
  void NormalizeTree(xmlNodePtr node);
  void NormalizeText(xmlNodePtr node);

  xmlNodePtr FindElement(const char* path);
  // Makes the element FindElement(name) gives now the one that name finds
  // from here on, without a search: for the elements a document appends its
  // entries to (a package's manifest, a navigation map), so that the last
  // entry of a long book costs what the first did. The name must stay the
  // only element of its name in the document.
  void KeepPlace(const char* name);
  xmlNodePtr FindElementForward(xmlNodePtr node, const char* path);
  xmlNodePtr FindElementBackward(xmlNodePtr node, const char* path);

  // Rebuilds an HTML file as a clean XHTML page in this (empty) document:
  // 0, 401 without a document, or 404 when the file cannot be read or the
  // parser stopped before its end. `imageFolder` (may be null) gets the
  // malloc'ed folder of the last image copied, or null; `hasContent` whether
  // the page holds any text or image.
  int ImportHtml(const char* pagePath, const char* sourceDir, const char* destDir, const char* title,
                 char** imageFolder, bool* hasContent = nullptr);
  // The same for an HTML document parsed already, which it takes over (and
  // frees); null stands for a file that could not be parsed.
  int ImportHtmlDocument(xmlDocPtr html, const char* sourceDir, const char* destDir, const char* title,
                         char** imageFolder, bool* hasContent = nullptr);
  // Frees the CDATA sections and comments of a node and its following siblings; 415 for null.
  int RemoveComments(xmlNodePtr node);
  // Makes the imported page valid XHTML 1.1 (elements, attributes, content
  // models, links; an empty body gets an empty paragraph). True when the page
  // holds text or an image.
  bool CleanXhtml(const char* sourceDir);

  xmlDocPtr doc;
  xmlNodePtr root;
  std::string imagePath;
  // Cache of the backward search. Code that frees nodes of the document
  // clears it.
  xmlNodePtr lastFound;
  // Real source paths of the book's imported pages and their page file names, for local links.
  const std::map<std::string, std::string>* pageNames = nullptr;
  // Links to book files not imported yet: the target's real path is appended
  // here and the href becomes laterLinkPrefix + its index, for the builder to
  // settle when the book is finished.
  std::vector<std::string>* laterTargets = nullptr;
  std::string laterLinkPrefix;

 private:
  xmlNodePtr SearchForward(xmlNodePtr node, const char* path, char separator);
  xmlNodePtr SearchBackward(xmlNodePtr node, const char* path, char separator);
  // Forgets the kept places below `node` (their nodes are to be freed).
  void DropPlacesBelow(xmlNodePtr node);
  // Hands the saved document to `out`, its runs in place of its marks.
  int SaveRuns(const MarkWriter& write, const ByteSink& out);

  std::map<std::string, xmlNodePtr> places_;
  int marks_ = 0;
};

// The node after `node` in document order among the descendants of `top`:
// its first child when `enter` and it is an element, else the next node that
// is not below it; null at the end of `top`'s subtree. A walk over the
// siblings from a node on passes their parent as `top`. No recursion, so a
// tree as deep as a hostile file makes it needs no deep stack.
xmlNodePtr NextNode(xmlNodePtr node, const xmlNode* top, bool enter = true);

// Whether a parse leaves out the attribute `name` (value `value`, null when
// it has none) of the element `element`: it is never made.
using AttributeFilter = bool (*)(const xmlChar* element, const xmlChar* name, const xmlChar* value);

// An HTML file parsed with libxml2's nesting and size limits lifted and its
// reports silenced for this parse alone; null when the file cannot be read
// or the parser stopped before the end (a shortened document is no document).
xmlDocPtr ReadHtmlFile(const char* path, const char* encoding, int options);
// The same for HTML that `read` hands over piece by piece, as a file is
// read (the parser holds only the piece it is at, never the whole), without
// the attributes that `leaveOut` (may be null) names.
xmlDocPtr ReadHtmlStream(xmlInputReadCallback read, void* source, const char* encoding, int options,
                         AttributeFilter leaveOut = nullptr);
// The same for HTML in memory, without a copy of it.
xmlDocPtr ReadHtmlMemory(const char* data, size_t size, const char* encoding, int options,
                         AttributeFilter leaveOut = nullptr);

// Whether the HTML import drops the attribute whatever the rest of the page
// holds, and the document, saved and read again, would be the same without
// it: a parse for the import need not make it.
bool ImportDropsAttribute(const xmlChar* element, const xmlChar* name, const xmlChar* value);

// The HTML with every start tag of more than a few attributes cut to the
// first of each name that the import reads (the parser keeps the first of a
// name, and the page drops the others): true, and the text in `out`, when a
// tag was cut. Tags are found where the parser finds them; from anything
// read otherwise on, the text stays as it is.
bool ThinCrowdedTags(const std::string& html, std::string* out);

// The node set of an XPath expression, only when it is not empty; the caller
// frees it with xmlXPathFreeObject.
xmlXPathObjectPtr XPathFind(xmlDocPtr doc, const char* expression);

// Text fit for an XML document: invalid UTF-8 becomes U+FFFD and control
// characters other than tab, line feed and carriage return are dropped.
std::string CleanXmlText(const char* text);
// Length of the longest prefix of the text that CleanXmlText keeps as it is.
size_t CleanXmlPrefix(const char* text, size_t size);

#endif
