#include "xml_base.h"

#include "common/utf8.h"
#include "epub_service.h"
#include "nettle.h"

#include <libxml/HTMLparser.h>
#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xpathInternals.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

const xmlChar* X(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

// The first component of a path, its occurrence number and the rest.
struct PathHead {
  std::string name;
  long occurrence = 1;
  char separator = 0;  // 0 when the path has a single component
  std::string rest;
  bool valid = true;
};

// The separator is chosen once for the whole path: "\\" only when it holds no "/".
char SeparatorOf(const char* path) { return std::strchr(path, '/') ? '/' : '\\'; }

PathHead SplitHead(const char* path, char separator) {
  PathHead head;
  const char* sep = std::strchr(path, separator);
  std::string first = sep ? std::string(path, sep) : std::string(path);
  if (sep) {
    head.separator = *sep;
    head.rest = sep + 1;
  }
  size_t dash = first.rfind('-');
  if (dash != std::string::npos) {
    std::string digits = first.substr(dash + 1);
    bool allDigits = !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos;
    if (allDigits) {
      // Nine digits at most; a longer or zero number names nothing.
      if (digits.size() > 9) {
        head.valid = false;
      } else {
        head.occurrence = std::strtol(digits.c_str(), nullptr, 10);
        if (head.occurrence < 1) head.valid = false;
      }
      first.resize(dash);
    }
  }
  head.name = first;
  return head;
}

bool IsNamed(xmlNodePtr node, const std::string& name) {
  return node->type == XML_ELEMENT_NODE && node->name && name == reinterpret_cast<const char*>(node->name);
}

bool IsElementNamed(xmlNodePtr node, const char* name) {
  return node && node->type == XML_ELEMENT_NODE && node->name && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

bool IsAncestor(xmlNodePtr ancestor, xmlNodePtr node) {
  for (xmlNodePtr p = node ? node->parent : nullptr; p; p = p->parent) {
    if (p == ancestor) return true;
  }
  return false;
}

// The services show no messages: libxml2's reports go nowhere. Each parse
// and XPath evaluation gets this handler of its own, so no thread's global
// handler is touched.
void Quiet(void*, xmlErrorPtr) {}

// The parser's global tables are made once, when the library loads, not
// lazily by whichever worker thread parses first.
struct ParserInit {
  ParserInit() { xmlInitParser(); }
} parserInit;

}  // namespace

XmlAttributeList& XmlAttributeList::Add(const std::string& name, const std::string& value) {
  nodes_.push_back(XmlAttributeNode{name, value, nullptr});
  if (nodes_.size() > 1) nodes_[nodes_.size() - 2].next = &nodes_.back();
  return *this;
}

size_t CleanXmlPrefix(const char* text, size_t size) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  size_t i = 0;
  while (i < size) {
    // Eight printable ASCII bytes at a time: no byte of 0x80 or more, none below 0x20.
    constexpr uint64_t kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
    while (i + 8 <= size) {
      uint64_t word;
      std::memcpy(&word, p + i, sizeof word);
      if (((word | ((word - 0x20 * kOnes) & ~word)) & kHigh) != 0) break;
      i += 8;
    }
    if (i == size) break;
    unsigned char c = p[i];
    if (c < 0x80) {
      if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return i;
      ++i;
      continue;
    }
    // The sequence's length by its lead byte, when it is well formed.
    size_t len = common::Utf8SequenceLength(p + i, size - i);
    if (len == 0) return i;
    if (len == 3 && c == 0xEF && p[i + 1] == 0xBF && p[i + 2] >= 0xBE) return i;
    i += len;
  }
  return size;
}

std::string CleanXmlText(const char* text) {
  static const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD
  std::string out;
  if (!text) return out;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  size_t size = std::strlen(text);
  out.reserve(size);
  for (size_t i = 0;;) {
    size_t kept = CleanXmlPrefix(text + i, size - i);
    out.append(text + i, kept);
    i += kept;
    if (i == size) return out;
    // A control character goes; U+FFFE, U+FFFF or a bad byte becomes U+FFFD.
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    out += kReplacement;
    i += p[i] == 0xEF && i + 2 < size && p[i + 1] == 0xBF && (p[i + 2] & 0xFE) == 0xBE ? 3 : 1;
  }
}

XMLBase::XMLBase() : doc(nullptr), root(nullptr), lastFound(nullptr) {}

XMLBase::~XMLBase() {
  if (doc) xmlFreeDoc(doc);
}

int XMLBase::CreateDocument() {
  if (doc) xmlFreeDoc(doc);
  root = nullptr;
  lastFound = nullptr;
  places_.clear();
  marks_ = 0;
  doc = xmlNewDoc(X("1.0"));
  return doc ? 0 : EPUB_ERR_CREATE;
}

xmlNodePtr XMLBase::FindElement(const char* path) {
  if (!path || !*path) return nullptr;
  if (!places_.empty()) {
    auto kept = places_.find(path);
    if (kept != places_.end()) return kept->second;
  }
  return std::strchr(path, '-') ? FindElementForward(root, path) : FindElementBackward(root, path);
}

void XMLBase::KeepPlace(const char* name) {
  if (xmlNodePtr node = name ? FindElement(name) : nullptr) places_[name] = node;
}

void XMLBase::DropPlacesBelow(xmlNodePtr node) {
  for (auto it = places_.begin(); it != places_.end();)
    it = IsAncestor(node, it->second) ? places_.erase(it) : std::next(it);
}

xmlNodePtr XMLBase::FindElementForward(xmlNodePtr node, const char* path) {
  if (!node || !path || !*path) return nullptr;
  return SearchForward(node, path, SeparatorOf(path));
}

xmlNodePtr XMLBase::SearchForward(xmlNodePtr node, const char* path, char separator) {
  if (!node || !*path) return nullptr;
  PathHead head = SplitHead(path, separator);
  if (!head.valid) return nullptr;
  if (!IsNamed(node, head.name)) {
    for (xmlNodePtr child = node->children; child; child = child->next) {
      if (xmlNodePtr hit = SearchForward(child, path, separator)) return hit;
    }
    return nullptr;
  }
  if (head.occurrence != 1) {
    std::string rewritten = head.name + "-" + std::to_string(head.occurrence - 1);
    if (head.separator) rewritten += head.separator + head.rest;
    for (xmlNodePtr sibling = node->next; sibling; sibling = sibling->next) {
      if (xmlNodePtr hit = SearchForward(sibling, rewritten.c_str(), separator)) return hit;
    }
    return nullptr;
  }
  if (head.separator) {
    for (xmlNodePtr child = node->children; child; child = child->next) {
      if (xmlNodePtr hit = SearchForward(child, head.rest.c_str(), separator)) return hit;
    }
    return nullptr;
  }
  return node;
}

xmlNodePtr XMLBase::FindElementBackward(xmlNodePtr node, const char* path) {
  if (!node || !path || !*path) return nullptr;
  bool single = !std::strchr(path, '/') && !std::strchr(path, '\\');
  if (single && lastFound) {
    xmlNodePtr last = lastFound;
    if (last->next) {
      if (IsElementNamed(last->next, path)) return lastFound = last->next;
    } else if (IsElementNamed(last, path)) {
      return last;
    }
    xmlNodePtr parent = last->parent && last->parent->type == XML_ELEMENT_NODE ? last->parent : nullptr;
    if (parent) {
      if (IsElementNamed(parent, path)) return lastFound = parent;
    } else if (IsElementNamed(last->last, path)) {
      return lastFound = last->last;
    }
  }
  lastFound = nullptr;
  return SearchBackward(node, path, SeparatorOf(path));
}

xmlNodePtr XMLBase::SearchBackward(xmlNodePtr node, const char* path, char separator) {
  if (!node || !*path) return nullptr;
  PathHead head = SplitHead(path, separator);
  if (!head.valid) return nullptr;
  if (!IsNamed(node, head.name)) {
    for (xmlNodePtr child = node->last; child; child = child->prev) {
      if (xmlNodePtr hit = SearchBackward(child, path, separator)) return hit;
    }
    return nullptr;
  }
  if (head.separator) {
    for (xmlNodePtr child = node->last; child; child = child->prev) {
      if (xmlNodePtr hit = SearchBackward(child, head.rest.c_str(), separator)) return hit;
    }
    return nullptr;
  }
  return lastFound = node;
}

int XMLBase::AddElement(const char* parentPath, const char* name, const XmlAttributeNode* attributes) {
  if (!name || !*name) return EPUB_ERR_ARGUMENT;
  xmlNodePtr parent = nullptr;
  if (parentPath) {
    parent = FindElement(parentPath);
    if (!parent) return EPUB_ERR_NO_ELEMENT;
  } else if (!doc) {
    return EPUB_ERR_CREATE;
  }
  xmlNodePtr node = xmlNewDocNode(doc, nullptr, X(name), nullptr);
  if (!node) return EPUB_ERR_CREATE;
  if (parent) {
    xmlAddChild(parent, node);
  } else {
    xmlNodePtr old = xmlDocSetRootElement(doc, node);
    if (old) {
      xmlFreeNode(old);
      lastFound = nullptr;
      places_.clear();
    }
    root = node;
  }
  for (const XmlAttributeNode* a = attributes; a; a = a->next) {
    xmlNewProp(node, X(a->name.c_str()), X(CleanXmlText(a->value.c_str()).c_str()));
  }
  return 0;
}

int XMLBase::SetContent(const char* path, const char* text) {
  if (!path || !*path) return EPUB_ERR_ARGUMENT;
  xmlNodePtr node = FindElement(path);
  if (!node) return EPUB_ERR_NO_ELEMENT;
  // The setter frees the element's children; the cache must not point there.
  if (lastFound != node && IsAncestor(node, lastFound)) lastFound = nullptr;
  DropPlacesBelow(node);
  xmlNodeSetContent(node, X(CleanXmlText(text).c_str()));
  return 0;
}

namespace {

enum class PlainSave { kSaved, kFailed, kNotPlain };

// Writes a document of elements, attributes and texts byte for byte as
// xmlSaveFileEnc(path, doc, "UTF-8") does, in one walk of the tree and
// through one buffer of its own (libxml2's saver makes many small writes,
// each copied twice, the last time by its UTF-8 to UTF-8 encoder). Anything
// else in the tree (comments, entity references, namespace declarations, a
// document type) is left to libxml2: kNotPlain, and the file is to be written again.
class PlainWriter {
 public:
  PlainWriter(int fd, XMLBase::ElementFilter wanted, std::vector<xmlNodePtr>* found)
      : fd_(fd), buffer_(new (std::nothrow) char[kSize]), wanted_(wanted), found_(found) {}
  ~PlainWriter() { delete[] buffer_; }
  PlainWriter(const PlainWriter&) = delete;
  PlainWriter& operator=(const PlainWriter&) = delete;

  PlainSave Write(xmlDocPtr doc) {
    if (!buffer_) return PlainSave::kFailed;
    const char* version = doc->version ? reinterpret_cast<const char*>(doc->version) : "1.0";
    if (doc->intSubset || std::strchr(version, '"')) return PlainSave::kNotPlain;
    Put("<?xml version=\"");
    Put(version);
    Put("\" encoding=\"UTF-8\"");
    if (doc->standalone == 0) Put(" standalone=\"no\"");
    if (doc->standalone == 1) Put(" standalone=\"yes\"");
    Put("?>\n");
    for (xmlNodePtr child = doc->children; child; child = child->next) {
      if (child->type != XML_ELEMENT_NODE) return PlainSave::kNotPlain;
      if (!WriteTree(child)) return PlainSave::kNotPlain;
      Put("\n");
    }
    return Flush() ? PlainSave::kSaved : PlainSave::kFailed;
  }

 private:
  static constexpr size_t kSize = 64 * 1024;

  bool WriteTree(xmlNodePtr top) {
    for (xmlNodePtr node = top;;) {
      if (node->type == XML_ELEMENT_NODE) {
        if (!node->name || node->nsDef) return false;
        if (wanted_ && wanted_(node)) found_->push_back(node);
        Put("<");
        PutName(node->ns, node->name);
        for (xmlAttrPtr a = node->properties; a; a = a->next) {
          if (!a->name) return false;
          Put(" ");
          PutName(a->ns, a->name);
          Put("=\"");
          for (xmlNodePtr text = a->children; text; text = text->next) {
            if (text->type != XML_TEXT_NODE) return false;
            if (text->content) PutEscaped(text->content, "\n\r\t\"<>&");
          }
          Put("\"");
        }
        if (node->children) {
          Put(">");
          node = node->children;
          continue;
        }
        Put("/>");
      } else if (node->type == XML_TEXT_NODE) {
        if (node->content) {
          if (node->name == xmlStringTextNoenc) Put(reinterpret_cast<const char*>(node->content));
          else PutEscaped(node->content, "<>&\r");
        }
      } else {
        return false;
      }
      // On to the next node, closing the elements left on the way up.
      for (;;) {
        if (node == top) return true;
        if (node->next) {
          node = node->next;
          break;
        }
        node = node->parent;
        Put("</");
        PutName(node->ns, node->name);
        Put(">");
      }
    }
  }

  void PutName(xmlNsPtr ns, const xmlChar* name) {
    if (ns && ns->prefix) {
      Put(reinterpret_cast<const char*>(ns->prefix));
      Put(":");
    }
    Put(reinterpret_cast<const char*>(name));
  }

  // The text with each of `special` as libxml2's saver escapes it.
  void PutEscaped(const xmlChar* content, const char* special) {
    const char* text = reinterpret_cast<const char*>(content);
    for (;;) {
      size_t plain = std::strcspn(text, special);
      Put(text, plain);
      text += plain;
      switch (*text) {
        case 0: return;
        case '<': Put("&lt;"); break;
        case '>': Put("&gt;"); break;
        case '&': Put("&amp;"); break;
        case '"': Put("&quot;"); break;
        case '\r': Put("&#13;"); break;
        case '\n': Put("&#10;"); break;
        case '\t': Put("&#9;"); break;
        default: break;
      }
      ++text;
    }
  }

  void Put(const char* text) { Put(text, std::strlen(text)); }
  void Put(const char* bytes, size_t size) {
    while (size > 0) {
      if (used_ == kSize && !Flush()) return;
      size_t n = std::min(size, kSize - used_);
      std::memcpy(buffer_ + used_, bytes, n);
      used_ += n;
      bytes += n;
      size -= n;
    }
  }
  bool Flush() {
    for (size_t done = 0; ok_ && done < used_;) {
      ssize_t n = ::write(fd_, buffer_ + done, used_ - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) ok_ = false;
      else done += static_cast<size_t>(n);
    }
    used_ = 0;
    return ok_;
  }

  int fd_;
  char* buffer_;
  XMLBase::ElementFilter wanted_;
  std::vector<xmlNodePtr>* found_;
  size_t used_ = 0;
  bool ok_ = true;
};

PlainSave SavePlain(xmlDocPtr doc, const char* path, XMLBase::ElementFilter wanted = nullptr,
                    std::vector<xmlNodePtr>* found = nullptr) {
  // The paths libxml2 reads as something else (standard output, a URI that
  // it unescapes) and compressed output stay with it.
  if (std::strcmp(path, "-") == 0 || std::strchr(path, '%') || std::strncmp(path, "file:", 5) == 0)
    return PlainSave::kNotPlain;
  if (doc->compression < 0) doc->compression = xmlGetCompressMode();
  if (doc->compression > 0) return PlainSave::kNotPlain;
  int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return PlainSave::kFailed;
  PlainSave result = PlainWriter(fd, wanted, found).Write(doc);
  if (::close(fd) != 0 && result == PlainSave::kSaved) result = PlainSave::kFailed;
  return result;
}

}  // namespace

int XMLBase::Save(const char* path) { return Save(path, nullptr, nullptr); }

int XMLBase::Save(const char* path, ElementFilter wanted, std::vector<xmlNodePtr>* found) {
  if (!path || !*path) return EPUB_ERR_ARGUMENT;
  if (!doc) return EPUB_ERR_NO_DOCUMENT;
  if (!found) wanted = nullptr;
  if (found) found->clear();
  switch (SavePlain(doc, path, wanted, found)) {
    case PlainSave::kSaved: return 0;
    case PlainSave::kFailed: return EPUB_ERR_SAVE;
    case PlainSave::kNotPlain: break;
  }
  if (wanted) {
    // libxml2 saves this one: its elements are found by a walk of their own.
    found->clear();
    const xmlNode* top = reinterpret_cast<xmlNodePtr>(doc);
    for (xmlNodePtr node = doc->children; node; node = NextNode(node, top))
      if (node->type == XML_ELEMENT_NODE && wanted(node)) found->push_back(node);
  }
  return xmlSaveFileEnc(path, doc, "UTF-8") < 0 ? EPUB_ERR_SAVE : 0;
}

// A processing instruction: text and attribute values escape "<", so "<?"
// in the saved document starts either the declaration or a mark.
const char kMarkName[] = "larkspur-run";

int XMLBase::AddMark(const char* parentPath) {
  xmlNodePtr parent = FindElement(parentPath);
  if (!parent) return -1;
  int number = marks_;
  xmlNodePtr mark = xmlNewDocPI(doc, X(kMarkName), X(std::to_string(number).c_str()));
  if (!mark) return -1;
  xmlAddChild(parent, mark);
  ++marks_;
  return number;
}

bool XMLBase::IsMark(xmlNodePtr node, int number) const {
  return node && node->type == XML_PI_NODE && node->name && std::strcmp(reinterpret_cast<const char*>(node->name), kMarkName) == 0 &&
         node->content && std::to_string(number) == reinterpret_cast<const char*>(node->content);
}

int XMLBase::SaveRuns(const MarkWriter& write, const ByteSink& out) {
  // The document without its runs is small: it is laid out in memory by the
  // same saver, and the runs are written where their marks stand.
  xmlChar* laid = nullptr;
  int size = 0;
  xmlDocDumpFormatMemoryEnc(doc, &laid, &size, "UTF-8", 0);
  if (!laid) return EPUB_ERR_SAVE;
  const char* text = reinterpret_cast<const char*>(laid);
  const char* const end = text + size;
  const std::string opening = std::string("<?") + kMarkName + " ";
  bool ok = true;
  for (const char* hit; ok && (hit = std::search(text, end, opening.begin(), opening.end())) != end;) {
    const char* digits = hit + opening.size();
    const char* close = std::strstr(digits, "?>");
    if (!close) break;
    ok = out(text, static_cast<size_t>(hit - text)) && write(std::atoi(digits), out);
    text = close + 2;
  }
  ok = ok && out(text, static_cast<size_t>(end - text));
  xmlFree(laid);
  return ok ? 0 : EPUB_ERR_SAVE;
}

int XMLBase::Save(const char* path, const MarkWriter& write) {
  if (!path || !*path) return EPUB_ERR_ARGUMENT;
  if (!doc) return EPUB_ERR_NO_DOCUMENT;
  if (marks_ == 0) return Save(path);
  FILE* file = std::fopen(path, "wb");
  if (!file) return EPUB_ERR_SAVE;
  int result = SaveRuns(write, [file](const char* bytes, size_t size) {
    return std::fwrite(bytes, 1, size, file) == size;
  });
  if (std::fclose(file) != 0 && result == 0) result = EPUB_ERR_SAVE;
  if (result != 0) std::remove(path);
  return result;
}

int XMLBase::SaveToMemory(std::string& out, const MarkWriter& write) {
  out.clear();
  if (!doc) return EPUB_ERR_NO_DOCUMENT;
  return SaveRuns(write, [&out](const char* bytes, size_t size) {
    out.append(bytes, size);
    return true;
  });
}

xmlNodePtr XMLBase::BuildHead(const char* title) {
  std::string text = CleanXmlText(title);
  xmlNodePtr head = xmlNewDocNode(doc, nullptr, X("head"), nullptr);
  if (!head) return nullptr;
  xmlNodePtr titleNode = xmlNewDocNode(doc, nullptr, X("title"), nullptr);
  xmlAddChild(head, titleNode);
  xmlAddChild(titleNode, xmlNewDocText(doc, X(text.c_str())));

  char* now = MVGetLocalCurrentTime("%Y%m%d%H%M%S", 16);
  std::string resource = "urn:uuid:id_" + text + (now ? now : "");
  std::free(now);
  // XHTML 1.1 knows meta's `content`, not `value`.
  xmlNodePtr meta = xmlNewDocNode(doc, nullptr, X("meta"), nullptr);
  xmlAddChild(head, meta);
  xmlNewProp(meta, X("name"), X("Adept.resource"));
  xmlNewProp(meta, X("content"), X(resource.c_str()));

  xmlNodePtr link = xmlNewDocNode(doc, nullptr, X("link"), nullptr);
  xmlAddChild(head, link);
  xmlNewProp(link, X("rel"), X("stylesheet"));
  xmlNewProp(link, X("type"), X("text/css"));
  xmlNewProp(link, X("href"), X("main.css"));
  return head;
}

void XMLBase::NormalizeTree(xmlNodePtr node) {
  for (xmlNodePtr n = node; n; n = NextNode(n, node)) {
    bool container = n->type == XML_ELEMENT_NODE || n->type == XML_DOCUMENT_NODE ||
                     n->type == XML_HTML_DOCUMENT_NODE || n->type == XML_DOCUMENT_FRAG_NODE;
    if (!container || !n->children) NormalizeText(n);
  }
}

void XMLBase::NormalizeText(xmlNodePtr node) {
  if (!node) return;
  // Only these nodes hold text of their own (an empty element has none).
  if (node->type != XML_TEXT_NODE && node->type != XML_CDATA_SECTION_NODE && node->type != XML_COMMENT_NODE) return;
  if (!node->content) return;
  // Most texts hold none of the bytes below: no copy for them.
  if (!std::strpbrk(reinterpret_cast<const char*>(node->content), "\x92\x93\x94\x97\xA0\xC2\xE7")) return;
  std::string text = reinterpret_cast<const char*>(node->content);
  auto mapped = [](unsigned char c) -> char {
    switch (c) {
      case 0x92: return '\'';
      case 0x93:
      case 0x94: return '"';
      case 0x97: return '-';
      case 0xA0: return ' ';
      default: return 0;
    }
  };
  bool changed = false;
  const size_t size = text.size();
  for (size_t i = 0; i < size; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (char m = mapped(c); m && (i == 0 || static_cast<unsigned char>(text[i - 1]) < 0x80)) {
      text[i] = m;
      changed = true;
    } else if (c == 0xC2 && i + 1 < size && mapped(static_cast<unsigned char>(text[i + 1]))) {
      text[i] = ' ';
      text[i + 1] = mapped(static_cast<unsigned char>(text[i + 1]));
      changed = true;
    } else if (c == 0xE7 && i + 2 < size && static_cast<unsigned char>(text[i + 1]) == 0x89 &&
               static_cast<unsigned char>(text[i + 2]) == 0x8B) {
      text.replace(i, 3, "   ");
      changed = true;
    }
  }
  if (changed) xmlNodeSetContent(node, X(text.c_str()));
}

xmlNodePtr NextNode(xmlNodePtr node, const xmlNode* top, bool enter) {
  if (enter && node->children &&
      (node->type == XML_ELEMENT_NODE || node->type == XML_DOCUMENT_NODE ||
       node->type == XML_HTML_DOCUMENT_NODE || node->type == XML_DOCUMENT_FRAG_NODE))
    return node->children;
  for (; node && node != top; node = node->parent) {
    if (node->next) return node->next;
    if (node->parent == top) return nullptr;
  }
  return nullptr;
}

namespace {

// The parse's own state for the element handler below (the context's _private).
struct Leaving {
  AttributeFilter leaveOut;
  std::vector<const xmlChar*> kept;
};

// The parser owns the attribute texts and frees them after the call, so
// the handler passes on a list of the kept ones only (all of them when
// there is no memory for the list: nothing may leave a C callback).
void StartElementLeaving(void* ctx, const xmlChar* name, const xmlChar** atts) {
  auto* context = static_cast<htmlParserCtxtPtr>(ctx);
  auto* leaving = static_cast<Leaving*>(context->_private);
  if (atts && atts[0]) {
    try {
      std::vector<const xmlChar*>& kept = leaving->kept;
      kept.clear();
      for (size_t i = 0; atts[i]; i += 2) {
        if (leaving->leaveOut(name, atts[i], atts[i + 1])) continue;
        kept.push_back(atts[i]);
        kept.push_back(atts[i + 1]);
      }
      kept.push_back(nullptr);
      kept.push_back(nullptr);
      atts = kept.data();
    } catch (const std::bad_alloc&) {
    }
  }
  xmlSAX2StartElement(ctx, name, atts);
}

// The HTML parser's options turn off its dictionary for the tree's names,
// so every element and attribute would get a copy of its name: the document
// is given the parser's dictionary once it starts, and its names and short
// texts are the dictionary's, as an XML parser's are.
void StartDocumentWithNames(void* ctx) {
  xmlSAX2StartDocument(ctx);
  auto* context = static_cast<htmlParserCtxtPtr>(ctx);
  xmlDocPtr doc = context->myDoc;
  if (doc && !doc->dict && context->dict) {
    doc->dict = context->dict;
    xmlDictReference(doc->dict);
    context->dictNames = 1;
  }
}

template <typename Read>
xmlDocPtr ReadHtml(Read read, AttributeFilter leaveOut = nullptr) {
  htmlParserCtxtPtr context = htmlNewParserCtxt();
  if (!context) return nullptr;
  context->sax->serror = Quiet;  // the file's own load reports too, before the options apply
  context->sax->startDocument = StartDocumentWithNames;
  Leaving leaving{leaveOut, {}};
  if (leaveOut) {
    context->_private = &leaving;
    context->sax->startElement = StartElementLeaving;
  }
  xmlDocPtr doc = read(context);
  // A parser that stopped (too deep, out of memory, broken input stream)
  // leaves the rest of the file unread.
  if (doc && context->disableSAX) {
    xmlFreeDoc(doc);
    doc = nullptr;
  }
  htmlFreeParserCtxt(context);
  return doc;
}

}  // namespace

xmlDocPtr ReadHtmlFile(const char* path, const char* encoding, int options) {
  if (!path) return nullptr;
  return ReadHtml([&](htmlParserCtxtPtr context) {
    return htmlCtxtReadFile(context, path, encoding, options | XML_PARSE_HUGE);
  });
}

xmlDocPtr ReadHtmlStream(xmlInputReadCallback read, void* source, const char* encoding, int options,
                         AttributeFilter leaveOut) {
  if (!read) return nullptr;
  return ReadHtml(
      [&](htmlParserCtxtPtr context) {
        return htmlCtxtReadIO(context, read, nullptr, source, nullptr, encoding, options | XML_PARSE_HUGE);
      },
      leaveOut);
}

xmlDocPtr ReadHtmlMemory(const char* data, size_t size, const char* encoding, int options,
                         AttributeFilter leaveOut) {
  if (!data) return nullptr;
  struct Source {
    const char* at;
    size_t left;
    static int Read(void* self, char* buffer, int length) {
      auto* source = static_cast<Source*>(self);
      size_t n = std::min(source->left, static_cast<size_t>(length > 0 ? length : 0));
      std::memcpy(buffer, source->at, n);
      source->at += n;
      source->left -= n;
      return static_cast<int>(n);
    }
  } source{data, size};
  return ReadHtmlStream(Source::Read, &source, encoding, options, leaveOut);
}

xmlXPathObjectPtr XPathFind(xmlDocPtr doc, const char* expression) {
  if (!doc || !expression) return nullptr;
  xmlXPathContextPtr context = xmlXPathNewContext(doc);
  if (!context) return nullptr;
  context->error = Quiet;
  xmlXPathObjectPtr result = xmlXPathEvalExpression(X(expression), context);
  xmlXPathFreeContext(context);
  if (result && (result->type != XPATH_NODESET || xmlXPathNodeSetIsEmpty(result->nodesetval))) {
    xmlXPathFreeObject(result);
    return nullptr;
  }
  return result;
}
