// The HTML import: the page gets its head and the body of the parsed file,
// loses forms, scripts and comments, flattens layout tables, takes copies of
// the stylesheets and images it links to (only from the source file's own
// folder tree, under generated names), and is cleaned into valid XHTML 1.1.
#include "xml_base.h"

#include <strings.h>

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/files.h"
#include "common/image_type.h"
#include "common/percent.h"
#include "common/utf8.h"
#include "epub_service.h"
#include "nettle.h"
#include "platform.h"

namespace {

const xmlChar* X(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

char LowerAscii(unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); }

// What xmlStrcasecmp(name, lower) == 0 says, for a lower-case `lower`,
// without a call for every node of a long page.
bool EqualsFolded(const xmlChar* name, const char* lower) {
  if (!name) return false;
  for (; *lower; ++name, ++lower)
    if (LowerAscii(*name) != *lower) return false;
  return *name == 0;
}

bool Is(xmlNodePtr node, const char* name) {
  return node && node->type == XML_ELEMENT_NODE && EqualsFolded(node->name, name);
}

std::string Prop(xmlNodePtr node, const char* name) {
  xmlChar* value = xmlGetProp(node, X(name));
  std::string text = value ? reinterpret_cast<const char*>(value) : "";
  xmlFree(value);
  return text;
}

// What Prop gives, into a buffer that the caller keeps for the next one: an
// attribute of one text is read in place, without libxml2's copy.
const std::string& PropInto(xmlNodePtr node, const char* name, std::string& out) {
  xmlAttrPtr a = node->properties;
  while (a && !xmlStrEqual(a->name, X(name))) a = a->next;
  xmlNodePtr value = a ? a->children : nullptr;
  if (value && !value->next && (value->type == XML_TEXT_NODE || value->type == XML_CDATA_SECTION_NODE)) {
    out.assign(value->content ? reinterpret_cast<const char*>(value->content) : "");
  } else {
    xmlChar* text = xmlGetProp(node, X(name));
    out.assign(text ? reinterpret_cast<const char*>(text) : "");
    xmlFree(text);
  }
  return out;
}

// The elements called `name` among `first`, its following siblings and all
// their descendants, in document order.
void Elements(xmlNodePtr first, const char* name, std::vector<xmlNodePtr>* found) {
  if (!first) return;
  for (xmlNodePtr node = first; node; node = NextNode(node, first->parent)) {
    if (node->type == XML_ELEMENT_NODE && (!name || Is(node, name))) found->push_back(node);
  }
}

std::vector<xmlNodePtr> Find(xmlNodePtr root, const char* name) {
  std::vector<xmlNodePtr> found;
  if (root) Elements(root->children, name, &found);
  return found;
}

bool HasElementChild(xmlNodePtr node) {
  for (xmlNodePtr c = node->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE) return true;
  return false;
}

bool HasDescendant(xmlNodePtr node, const char* name) {
  for (xmlNodePtr n = node->children; n; n = NextNode(n, node))
    if (Is(n, name)) return true;
  return false;
}

// Gives a moved subtree its new document without libxml2's recursive walk
// (xmlAddChild would make one for a node of another document); the names
// stay in the dictionary both documents share.
void Adopt(xmlNodePtr tree, xmlDocPtr doc) {
  xmlDocPtr old = tree->doc;
  for (xmlNodePtr n = tree; n; n = NextNode(n, tree)) {
    if (n->type == XML_ELEMENT_NODE) {
      for (xmlAttrPtr a = n->properties; a; a = a->next) {
        if (a->atype == XML_ATTRIBUTE_ID && old) xmlRemoveID(old, a);
        a->doc = doc;
        for (xmlNodePtr t = a->children; t; t = t->next) t->doc = doc;
      }
    }
    n->doc = doc;
  }
}

// The element's direction as XHTML 1.1 has it ("ltr" or "rtl"), or "".
std::string Direction(xmlNodePtr node) {
  std::string dir = Prop(node, "dir");
  for (char& c : dir) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return dir == "ltr" || dir == "rtl" ? dir : "";
}

// A language tag as xml:lang takes it: letters, then parts of letters and digits, up to 8 each.
bool IsLanguageTag(const std::string& tag) {
  size_t part = 0;
  bool first = true;
  for (unsigned char c : tag) {
    if (c == '-') {
      if (part == 0) return false;
      part = 0;
      first = false;
    } else if (isalpha(c) || (isdigit(c) && !first)) {
      if (++part > 8) return false;
    } else {
      return false;
    }
  }
  return part > 0;
}

bool IsLanguageAttribute(xmlAttrPtr a) {
  if (xmlStrEqual(a->name, X("xml:lang"))) return !a->ns;
  if (!xmlStrEqual(a->name, X("lang"))) return false;
  return !a->ns || (a->ns->prefix && xmlStrEqual(a->ns->prefix, X("xml")));
}

// The element's language, from its xml:lang or else its HTML lang, when it
// is a language tag; "".
std::string Language(xmlNodePtr node) {
  std::string xml, html;
  for (xmlAttrPtr a = node->properties; a; a = a->next) {
    if (!IsLanguageAttribute(a)) continue;
    xmlChar* value = xmlNodeListGetString(node->doc, a->children, 1);
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    (a->ns || a->name[0] == 'x' ? xml : html) = text;
  }
  if (IsLanguageTag(xml)) return xml;
  return IsLanguageTag(html) ? html : "";
}

// Puts the direction and language back as XHTML 1.1 writes them.
void SetDirectionAndLanguage(xmlNodePtr node, const std::string& dir, const std::string& lang) {
  if (!dir.empty()) xmlSetProp(node, X("dir"), X(dir.c_str()));
  if (!lang.empty()) xmlNodeSetLang(node, X(lang.c_str()));
}

// Removes every attribute but the direction and the language, which the
// text needs to be read the right way.
void RemoveAttributes(xmlNodePtr node) {
  if (!node->properties) return;
  std::string dir = Direction(node), lang = Language(node);
  while (node->properties) xmlRemoveProp(node->properties);
  SetDirectionAndLanguage(node, dir, lang);
}

void Free(xmlNodePtr node) {
  xmlUnlinkNode(node);
  xmlFreeNode(node);
}

// Puts a node's children in its place and frees it; returns the first child moved (or the next node).
xmlNodePtr Unwrap(xmlNodePtr node) {
  xmlNodePtr first = node->children ? node->children : node->next;
  while (xmlNodePtr child = node->children) {
    xmlUnlinkNode(child);
    xmlAddPrevSibling(node, child);
  }
  Free(node);
  return first;
}

bool HasScheme(const std::string& ref) {
  size_t colon = ref.find(':');
  return colon != std::string::npos && ref.find_first_of("/?#") > colon;
}

// The real path of a reference when it names a file inside the source folder's
// tree (anywhere, when not `confined`), else "".
std::string ContainedFile(const std::string& sourceDir, const std::string& ref, bool confined = true) {
  if (ref.empty() || ref[0] == '/' || ref[0] == '\\' || HasScheme(ref)) return "";
  char* base = realpath(sourceDir.empty() ? "." : sourceDir.c_str(), nullptr);
  if (!base) return "";
  std::string root = base;
  std::free(base);
  char* real = realpath((root + "/" + ref).c_str(), nullptr);
  if (!real) return "";
  std::string path = real;
  std::free(real);
  if (confined && root != "/" && path.compare(0, root.size() + 1, root + "/") != 0) return "";
  return MVIsFileExists(path.c_str()) ? path : "";
}

// The part of a reference before its query or fragment.
std::string FilePart(const std::string& ref) { return ref.substr(0, ref.find_first_of("?#")); }

const char* ImageExtension(const std::string& path) {
  unsigned char head[8] = {};
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return nullptr;
  size_t n = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  common::ImageType type = common::SniffImage(head, n);
  return common::IsBookImage(type) ? common::ImageExtension(type) : nullptr;  // others have no place in an EPUB 2 book
}

// A stylesheet copy without the references it makes (their files are not in the book).
bool CopyStylesheet(const std::string& source, const std::string& destination) {
  std::string css;
  if (!common::ReadWholeFile(source.c_str(), &css)) return false;
  if (!common::IsValidUtf8(css)) css = os::Windows1252ToUtf8(css);
  std::string out;
  for (size_t i = 0; i < css.size();) {
    if (strncasecmp(css.c_str() + i, "url(", 4) == 0) {
      size_t close = css.find(')', i);
      if (close == std::string::npos) break;
      out += "none";
      i = close + 1;
    } else if (strncasecmp(css.c_str() + i, "@import", 7) == 0) {
      size_t end = css.find(';', i);
      if (end == std::string::npos) break;
      i = end + 1;
    } else {
      out += css[i++];
    }
  }
  FILE* f = std::fopen(destination.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  return std::fclose(f) == 0 && ok;
}

// ---- XHTML 1.1 clean-up --------------------------------------------------

enum Model { kBlockOnly, kInlineOnly, kFlow, kList, kDefList, kTable, kRow, kEmpty };

struct Kind {
  bool block;
  Model model;
};

// The tables are looked up by the node's own name, without a string made for it.
const std::map<std::string, Kind, std::less<>>& Kinds() {
  static const std::map<std::string, Kind, std::less<>> kinds = {
      {"body", {true, kBlockOnly}},      {"blockquote", {true, kBlockOnly}},
      {"div", {true, kFlow}},            {"li", {false, kFlow}},
      {"dd", {false, kFlow}},            {"td", {false, kFlow}},
      {"th", {false, kFlow}},            {"p", {true, kInlineOnly}},
      {"h1", {true, kInlineOnly}},       {"h2", {true, kInlineOnly}},
      {"h3", {true, kInlineOnly}},       {"h4", {true, kInlineOnly}},
      {"h5", {true, kInlineOnly}},       {"h6", {true, kInlineOnly}},
      {"pre", {true, kInlineOnly}},      {"address", {true, kInlineOnly}},
      {"dt", {false, kInlineOnly}},      {"caption", {false, kInlineOnly}},
      {"ul", {true, kList}},             {"ol", {true, kList}},
      {"dl", {true, kDefList}},          {"table", {true, kTable}},
      {"tr", {false, kRow}},             {"hr", {true, kEmpty}},
      {"br", {false, kEmpty}},           {"img", {false, kEmpty}},
      {"a", {false, kInlineOnly}},       {"abbr", {false, kInlineOnly}},
      {"acronym", {false, kInlineOnly}}, {"b", {false, kInlineOnly}},
      {"bdo", {false, kInlineOnly}},     {"big", {false, kInlineOnly}},
      {"cite", {false, kInlineOnly}},    {"code", {false, kInlineOnly}},
      {"dfn", {false, kInlineOnly}},     {"em", {false, kInlineOnly}},
      {"i", {false, kInlineOnly}},       {"kbd", {false, kInlineOnly}},
      {"q", {false, kInlineOnly}},       {"samp", {false, kInlineOnly}},
      {"small", {false, kInlineOnly}},   {"span", {false, kInlineOnly}},
      {"strong", {false, kInlineOnly}},  {"sub", {false, kInlineOnly}},
      {"sup", {false, kInlineOnly}},     {"tt", {false, kInlineOnly}},
      {"var", {false, kInlineOnly}},
  };
  return kinds;
}

// HTML 5 and legacy containers that become a div.
const std::set<std::string, std::less<>> kToDiv = {"center", "section", "article", "nav", "header", "footer", "aside",
                                      "main", "figure", "figcaption", "hgroup", "details", "summary",
                                      "dir", "menu", "listing", "xmp", "plaintext", "noframes"};
// Elements that leave with everything in them.
const std::set<std::string, std::less<>> kDrop = {"script", "style", "noscript", "form", "input", "button", "select",
                                     "textarea", "option", "iframe", "frame", "frameset", "object",
                                     "embed", "applet", "param", "video", "audio", "canvas", "svg",
                                     "math", "head", "title", "meta", "link", "base", "xml", "map",
                                     "area", "image", "colgroup", "col", "html"};

bool IsCommonAttribute(std::string_view name) {
  return name == "id" || name == "class" || name == "title" || name == "style" || name == "dir";
}

// Elements that keep only the common attributes (or none), whatever they
// are renamed to; an unknown element goes with all of its attributes.
const std::set<std::string, std::less<>> kPlainElements = {
    "p", "div", "span", "font", "center", "h1", "h2", "h3", "h4", "h5", "h6", "b", "i", "u", "s", "strike",
    "em", "strong", "big", "small", "sub", "sup", "tt", "code", "pre", "br", "hr", "ul", "ol", "li", "dl",
    "dt", "dd"};

// The tables above by a name's length and bytes: an element's name is
// looked up once, without a string made for it or a tree of strings walked.
// Made when the library loads, not in the middle of a page's tree, where
// it would stay behind once the tree is freed.
enum NameFlag : unsigned { kHasKind = 1, kDropped = 2, kBecomesDiv = 4, kPlain = 8 };

struct NameEntry {
  std::string_view name;
  unsigned flags;
  Kind kind;
};

class NameIndex {
 public:
  NameIndex() {
    auto add = [this](std::string_view name, unsigned flag, const Kind* kind) {
      if (name.size() >= byLength_.size()) byLength_.resize(name.size() + 1);
      std::vector<NameEntry>& bucket = byLength_[name.size()];
      auto entry = std::find_if(bucket.begin(), bucket.end(), [&](const NameEntry& e) { return e.name == name; });
      if (entry == bucket.end()) entry = bucket.insert(bucket.end(), NameEntry{name, 0, {false, kFlow}});
      entry->flags |= flag;
      if (kind) entry->kind = *kind;
    };
    for (const auto& [name, kind] : Kinds()) add(name, kHasKind, &kind);
    for (const std::string& name : kDrop) add(name, kDropped, nullptr);
    for (const std::string& name : kToDiv) add(name, kBecomesDiv, nullptr);
    for (const std::string& name : kPlainElements) add(name, kPlain, nullptr);
    // Unwrapped wherever they are, by name.
    for (const char* name : {"thead", "tbody", "tfoot"}) add(name, 0, nullptr);
    div_ = Find("div");
  }
  // Names longer than this are in no table.
  size_t Longest() const { return byLength_.size() - 1; }
  // The entry of a name as it is (case counts); null for a name of no table.
  const NameEntry* Find(std::string_view name) const {
    if (name.empty() || name.size() >= byLength_.size()) return nullptr;
    for (const NameEntry& e : byLength_[name.size()])
      if (e.name[0] == name[0] && e.name == name) return &e;
    return nullptr;
  }
  const NameEntry* Find(const xmlChar* name) const {
    if (!name) return nullptr;
    size_t size = 0;
    while (name[size] && size < byLength_.size()) ++size;
    return Find(std::string_view(reinterpret_cast<const char*>(name), size));
  }
  const NameEntry* Div() const { return div_; }

 private:
  std::vector<std::vector<NameEntry>> byLength_;
  const NameEntry* div_ = nullptr;
};

const NameIndex kNames;

bool IsNcName(const std::string& id) {
  if (id.empty()) return false;
  unsigned char c = id[0];
  if (!(isalpha(c) || c == '_' || c >= 0x80)) return false;
  for (unsigned char d : id)
    if (!(isalnum(d) || d == '_' || d == '-' || d == '.' || d >= 0x80)) return false;
  return true;
}

bool IsLength(const std::string& v) {
  if (v.empty()) return false;
  size_t i = 0;
  while (i < v.size() && isdigit((unsigned char)v[i])) ++i;
  return i > 0 && (i == v.size() || (i + 1 == v.size() && v[i] == '%'));
}

bool IsWhitespace(xmlNodePtr node) {
  if (node->type != XML_TEXT_NODE) return false;
  for (const xmlChar* p = node->content; p && *p; ++p)
    if (!isspace(*p)) return false;
  return true;
}

bool IsBlock(xmlNodePtr node) {
  if (node->type != XML_ELEMENT_NODE) return false;
  const NameEntry* entry = kNames.Find(node->name);
  return entry && (entry->flags & kHasKind) && entry->kind.block;
}

Model ModelOf(xmlNodePtr node) {
  const NameEntry* entry = kNames.Find(node->name);
  return entry && (entry->flags & kHasKind) ? entry->kind.model : kFlow;
}

void Rename(xmlNodePtr node, const char* name) {
  xmlNodeSetName(node, X(name));
  node->ns = nullptr;
}

// Wraps each run of children that `fits` rejects into a new element `wrapper`.
template <typename Fits>
void WrapRuns(xmlNodePtr parent, const char* wrapper, Fits fits) {
  xmlNodePtr run = nullptr;
  for (xmlNodePtr child = parent->children; child;) {
    xmlNodePtr next = child->next;
    if (fits(child) || (IsWhitespace(child) && !run)) {
      run = nullptr;
    } else {
      if (!run) {
        run = xmlNewDocNode(parent->doc, nullptr, X(wrapper), nullptr);
        xmlAddPrevSibling(child, run);
      }
      xmlUnlinkNode(child);
      xmlAddChild(run, child);
    }
    child = next;
  }
}

struct Cleaner {
  std::set<std::string> ids;
  std::vector<xmlNodePtr> fragmentLinks;
  const std::map<std::string, std::string>* pages = nullptr;
  std::vector<std::string>* laterTargets = nullptr;
  std::string laterLinkPrefix;
  std::string sourceDir;
  // Kept from one attribute to the next.
  std::string key, valueBuffer;

  void Attributes(xmlNodePtr node) {
    const std::string_view name = reinterpret_cast<const char*>(node->name);
    if (!node->properties) {
      // Most elements of a long book: nothing to read, keep or carry over.
      if (name == "img") xmlNewProp(node, X("alt"), X(""));
      return;
    }
    if (name == "a" && !xmlHasProp(node, X("id"))) {
      const std::string& anchor = PropInto(node, "name", valueBuffer);
      if (IsNcName(anchor)) xmlNewProp(node, X("id"), X(anchor.c_str()));
    }
    const std::string dir = Direction(node), lang = Language(node);
    for (xmlAttrPtr a = node->properties; a;) {
      xmlAttrPtr next = a->next;
      key.assign(reinterpret_cast<const char*>(a->name));
      // Read only for the attributes whose value decides.
      const std::string& value =
          name == "img" || name == "td" || name == "th" || name == "blockquote" || name == "q" || key == "id"
              ? PropInto(node, key.c_str(), valueBuffer)
              : valueBuffer.erase();
      bool keep = a->ns == nullptr && IsCommonAttribute(key) && key != "dir";
      if (name == "a" && key == "href") keep = true;
      if (name == "img" && (key == "src" || key == "alt")) keep = true;
      if (name == "img" && (key == "width" || key == "height")) keep = IsLength(value);
      if ((name == "td" || name == "th") && (key == "rowspan" || key == "colspan"))
        keep = IsLength(value) && value.back() != '%';
      if ((name == "blockquote" || name == "q") && key == "cite") keep = !value.empty() && value.find(' ') == std::string::npos;
      if (key == "id") keep = IsNcName(value) && ids.insert(value).second;
      if (!keep) xmlRemoveProp(a);
      a = next;
    }
    // A line break takes neither in XHTML 1.1.
    if (name != "br") SetDirectionAndLanguage(node, dir, lang);
    if (name == "img" && !xmlHasProp(node, X("alt"))) xmlNewProp(node, X("alt"), X(""));
  }

  // Local links go to the new page names; others that cannot be followed lose their href.
  void Link(xmlNodePtr a) {
    if (!xmlHasProp(a, X("href"))) return;
    std::string href = Prop(a, "href");
    if (href.compare(0, 7, "http://") == 0 || href.compare(0, 8, "https://") == 0 || href.compare(0, 7, "mailto:") == 0) {
      if (href.find_first_of(" \"<>\\^`{|}") != std::string::npos) xmlUnsetProp(a, X("href"));
      return;
    }
    if (!href.empty() && href[0] == '#') {
      fragmentLinks.push_back(a);
      return;
    }
    // A link copies nothing, so it may point at any page of the book.
    std::string file = ContainedFile(sourceDir, common::PercentDecode(FilePart(href)), false);
    if (pages && !file.empty()) {
      auto page = pages->find(file);
      if (page != pages->end()) {
        xmlSetProp(a, X("href"), X(page->second.c_str()));  // ids of another page may have changed
        return;
      }
    }
    if (laterTargets && !file.empty()) {  // the file may be imported after this page
      std::string marker = laterLinkPrefix + std::to_string(laterTargets->size());
      laterTargets->push_back(file);
      xmlSetProp(a, X("href"), X(marker.c_str()));
      return;
    }
    xmlUnsetProp(a, X("href"));
  }

  // Makes `top`'s subtree fit XHTML 1.1: unknown elements go or are unwrapped,
  // attributes are whitelisted, and every element below `top` holds what its
  // model allows once its own children are done. The elements being worked
  // on are a stack of their own, not C frames: a file may nest as deep as it likes.
  void Clean(xmlNodePtr top) {
    struct Frame {
      xmlNodePtr node;
      bool inLink, inPre;
      xmlNodePtr child;  // the next child to clean
    };
    std::vector<Frame> frames{{top, false, false, top->children}};
    while (!frames.empty()) {
      xmlNodePtr child = frames.back().child;
      if (!child) {
        xmlNodePtr done = frames.back().node;
        frames.pop_back();
        if (!frames.empty()) frames.back().child = Fit(done);
        continue;
      }
      xmlNodePtr node = frames.back().node;
      const bool inLink = frames.back().inLink, inPre = frames.back().inPre;
      xmlNodePtr& next = frames.back().child;
      if (child->type == XML_TEXT_NODE) {
        next = child->next;
        continue;
      }
      if (child->type != XML_ELEMENT_NODE) {
        next = child->next;
        Free(child);
        continue;
      }
      const char* raw = reinterpret_cast<const char*>(child->name);
      if (child->ns || std::strchr(raw, ':')) {
        // Word's and Kindle's own elements (o:p, st1:place, mbp:pagebreak): their text stays.
        next = Unwrap(child);
        continue;
      }
      // The name in lower case; a name longer than every table's is none of theirs.
      char lowered[32];
      size_t length = 0;
      while (raw[length] && length <= kNames.Longest() && length + 1 < sizeof lowered) {
        lowered[length] = LowerAscii(static_cast<unsigned char>(raw[length]));
        ++length;
      }
      lowered[length] = 0;
      const NameEntry* entry = raw[length] ? nullptr : kNames.Find(std::string_view(lowered, length));
      std::string_view name = entry ? entry->name : std::string_view();
      if ((entry && (entry->flags & kDropped)) || (name == "img" && (inPre || !xmlHasProp(child, X("src"))))) {
        next = child->next;
        Free(child);
        continue;
      }
      if (entry && (entry->flags & kBecomesDiv)) entry = kNames.Div();
      name = entry ? entry->name : std::string_view();
      // Parts of lists and tables found outside them.
      auto inTable = [&] { return Is(node, "table") || Is(node, "thead") || Is(node, "tbody") || Is(node, "tfoot"); };
      if ((name == "li" && !(Is(node, "ul") || Is(node, "ol"))) ||
          ((name == "dd" || name == "dt") && !Is(node, "dl")) ||
          ((name == "td" || name == "th") && !inTable() && !Is(node, "tr")) || (name == "tr" && !inTable()) ||
          (name == "caption" && !Is(node, "table")))
        entry = kNames.Div();
      name = entry ? entry->name : std::string_view();
      if (name == "thead" || name == "tbody" || name == "tfoot") {
        next = Unwrap(child);
        continue;
      }
      if (!entry || !(entry->flags & kHasKind) || (name == "a" && inLink) ||
          (inPre && (name == "big" || name == "small" || name == "sub" || name == "sup"))) {
        next = Unwrap(child);  // font, u, s, strike, blink and any unknown element
        continue;
      }
      if (name == "bdo" && Direction(child).empty()) {
        next = Unwrap(child);  // an override needs its direction
        continue;
      }
      // The tables' names end in a zero byte: they are the maps' keys.
      if (name != raw) Rename(child, name.data());
      Attributes(child);
      if (name == "a") Link(child);
      next = nullptr;  // set by Fit once the child's own children are done
      frames.push_back({child, inLink || name == "a", inPre || name == "pre", child->children});
    }
  }

  // Unwraps a cleaned element. Its children are clean already, so the caller
  // goes on after them (a second visit would drop their ids as duplicates), and
  // a link that goes is no longer one to check.
  xmlNodePtr GiveWay(xmlNodePtr node, xmlNodePtr next) {
    fragmentLinks.erase(std::remove(fragmentLinks.begin(), fragmentLinks.end(), node), fragmentLinks.end());
    Unwrap(node);
    return next;
  }

  // Enforces the content model of one cleaned element; returns the node to go on with.
  xmlNodePtr Fit(xmlNodePtr node) {
    xmlNodePtr next = node->next;
    switch (ModelOf(node)) {
      case kBlockOnly:
        WrapRuns(node, "p", [](xmlNodePtr c) { return IsBlock(c); });
        // A block of blocks must hold one: an empty quotation holds an empty paragraph.
        if (!HasElementChild(node)) xmlAddChild(node, xmlNewDocNode(node->doc, nullptr, X("p"), nullptr));
        break;
      case kInlineOnly: {
        bool hasBlock = false;
        for (xmlNodePtr c = node->children; c; c = c->next) hasBlock = hasBlock || IsBlock(c);
        if (!hasBlock) break;
        // A block inside: a block element becomes a div, an inline one gives way.
        if (IsBlock(node) || Is(node, "dt") || Is(node, "caption")) {
          Rename(node, Is(node, "dt") || Is(node, "caption") ? "span" : "div");
          if (Is(node, "span")) return GiveWay(node, next);
        } else {
          return GiveWay(node, next);
        }
        break;
      }
      case kList:
        WrapRuns(node, "li", [](xmlNodePtr c) { return Is(c, "li"); });
        if (!node->children || !HasDescendant(node, "li")) {
          Free(node);
          return next;
        }
        break;
      case kDefList:
        WrapRuns(node, "dd", [](xmlNodePtr c) { return Is(c, "dt") || Is(c, "dd"); });
        if (!HasElementChild(node)) {
          Free(node);
          return next;
        }
        break;
      case kRow:
        WrapRuns(node, "td", [](xmlNodePtr c) { return Is(c, "td") || Is(c, "th"); });
        if (!HasElementChild(node)) xmlAddChild(node, xmlNewDocNode(node->doc, nullptr, X("td"), nullptr));
        break;
      case kTable: {
        // caption?, tr+: cells straight in the table get a row; anything else leaves the table.
        WrapRuns(node, "tr", [](xmlNodePtr c) { return !(Is(c, "td") || Is(c, "th")); });
        xmlNodePtr caption = nullptr;
        bool hasRow = false;
        for (xmlNodePtr c = node->children; c;) {
          xmlNodePtr following = c->next;
          if (Is(c, "tr")) {
            if (!HasElementChild(c)) xmlAddChild(c, xmlNewDocNode(node->doc, nullptr, X("td"), nullptr));
            hasRow = true;
          } else if (Is(c, "caption") && !caption) {
            caption = c;
          } else if (!IsWhitespace(c)) {
            xmlUnlinkNode(c);
            xmlAddPrevSibling(node, c);
          }
          c = following;
        }
        if (caption && caption != node->children) {
          xmlUnlinkNode(caption);
          if (node->children) xmlAddPrevSibling(node->children, caption);
          else xmlAddChild(node, caption);
        }
        if (!hasRow) {
          if (caption) Rename(caption, "p");
          Rename(node, "div");
        }
        break;
      }
      default:
        break;
    }
    return next;
  }
};

// Text must be XML characters; a page parsed as HTML may hold control bytes.
// True when the subtree holds text that is not only white space, or an image.
bool CleanTexts(xmlNodePtr top) {
  bool content = false;
  for (xmlNodePtr node = top; node; node = NextNode(node, top)) {
    if (node->type == XML_TEXT_NODE && node->content) {
      const char* text = reinterpret_cast<const char*>(node->content);
      size_t size = std::strlen(text);
      if (CleanXmlPrefix(text, size) < size) xmlNodeSetContent(node, X(CleanXmlText(text).c_str()));
      for (const xmlChar* p = node->content; !content && p && *p; ++p) content = !isspace(*p);
    } else if (Is(node, "img")) {
      content = true;
    }
  }
  return content;
}

}  // namespace

bool ImportDropsAttribute(const xmlChar* element, const xmlChar* name, const xmlChar* value) {
  if (!element || !name || !value) return false;
  const char* key = reinterpret_cast<const char*>(name);
  const NameEntry* entry = kNames.Find(element);
  if (IsCommonAttribute(key) || std::strcmp(key, "lang") == 0 || !entry || !(entry->flags & kPlain)) return false;
  // What could make the saved and read document differ is kept for the
  // round trip to see (AsSavedAndRead).
  if (std::strcmp(key, "href") == 0 || std::strcmp(key, "src") == 0 || std::strcmp(key, "action") == 0)
    return false;
  const char* text = reinterpret_cast<const char*>(value);
  return !htmlIsBooleanAttr(name) && !std::strchr(text, '&') && !std::strchr(key, ':') &&
         common::IsValidUtf8(key, std::strlen(key)) && common::IsValidUtf8(text, std::strlen(text));
}

int XMLBase::RemoveComments(xmlNodePtr node) {
  if (!node) return EPUB_ERR_NO_ELEMENT;
  const xmlNode* top = node->parent;
  for (xmlNodePtr n = node; n;) {
    bool comment = xmlStrEqual(n->name, X("comment"));
    if (n->type == XML_CDATA_SECTION_NODE || (n->type == XML_COMMENT_NODE && comment)) {
      xmlNodePtr next = NextNode(n, top, false);
      Free(n);
      n = next;
    } else {
      n = NextNode(n, top, !comment);
    }
  }
  return 0;
}

bool XMLBase::CleanXhtml(const char* sourceDir) {
  lastFound = nullptr;
  places_.clear();
  // One body in the page, after the head.
  xmlNodePtr body = nullptr;
  for (xmlNodePtr n = root->children; n;) {
    xmlNodePtr next = n->next;
    if (Is(n, "head")) {
      // keep
    } else if (Is(n, "body") && !body) {
      body = n;
    } else if (body || n->type == XML_ELEMENT_NODE || n->type == XML_TEXT_NODE) {
      if (!body) {
        body = xmlNewDocNode(doc, nullptr, X("body"), nullptr);
        xmlAddNextSibling(n, body);
        next = body->next;
      }
      xmlUnlinkNode(n);
      if (Is(n, "body")) {
        xmlNodePtr moved = n->children;
        while (moved) {
          xmlNodePtr after = moved->next;
          xmlUnlinkNode(moved);
          xmlAddChild(body, moved);
          moved = after;
        }
        xmlFreeNode(n);
      } else {
        xmlAddChild(body, n);
      }
    } else {
      Free(n);
    }
    n = next;
  }
  if (!body) body = xmlNewChild(root, nullptr, X("body"), nullptr);
  RemoveAttributes(body);
  Cleaner cleaner;
  cleaner.pages = pageNames;
  if (!laterLinkPrefix.empty()) cleaner.laterTargets = laterTargets;
  cleaner.laterLinkPrefix = laterLinkPrefix;
  cleaner.sourceDir = sourceDir ? sourceDir : "";
  cleaner.Clean(body);
  cleaner.Fit(body);
  for (xmlNodePtr a : cleaner.fragmentLinks) {
    std::string href = Prop(a, "href");
    if (!cleaner.ids.count(href.substr(1))) xmlUnsetProp(a, X("href"));
  }
  // Fit gave a body without blocks (a frameset, an empty file) an empty paragraph.
  return CleanTexts(body);
}

namespace {

// The attributes that the import, or the parser itself (a meta's charset),
// reads or keeps on some element; every other one the page drops.
const std::set<std::string> kReadAttributes = {
    "id",     "class",  "title", "style",   "dir",     "lang",       "xml:lang", "href",    "name",
    "src",    "alt",    "width", "height",  "rowspan", "colspan",    "cite",     "border",  "rel",
    "type",   "shapes", "v:shapes", "http-equiv", "content", "charset"};

// More attributes than this on one tag are thinned before the parse.
const size_t kCrowdedTag = 64;

bool IsBlankByte(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsLetterByte(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsNameByte(char c) {
  return IsLetterByte(c) || (c >= '0' && c <= '9') || c == ':' || c == '-' || c == '_' || c == '.';
}

// The parser's name at `at` (lower case), as long as its name buffer takes
// it whole; "" when there is none or it is too long.
std::string NameAt(const std::string& html, size_t& at) {
  size_t start = at;
  while (at < html.size() && IsNameByte(html[at])) ++at;
  if (at - start >= 100) return "";
  std::string name = html.substr(start, at - start);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

}  // namespace

bool ThinCrowdedTags(const std::string& html, std::string* out) {
  // The parser compares every attribute of a tag with those before it and
  // appends it at the end of a list it walks: a tag of many attributes costs
  // their square. A tag of more than a few keeps only the first of each name
  // the page can read; the rest of the file goes as it is. Tags are found as
  // the parser finds them: not in comments, a script's or a style's text, or
  // processing instructions; at anything this reading does not follow the
  // same way, the rest of the file stays as it is.
  const size_t n = html.size();
  size_t copied = 0;  // html before this is in `out`
  bool changed = false;
  auto startsWith = [&](size_t at, const char* text) {
    return html.compare(at, std::strlen(text), text) == 0;
  };
  // The parser reads a zero byte otherwise.
  size_t i = std::memchr(html.data(), '\0', n) ? n : 0;
  while (i < n) {
    if (html[i] != '<') {
      size_t next = html.find('<', i);
      i = next == std::string::npos ? n : next;
      continue;
    }
    if (startsWith(i, "<!--")) {
      size_t end = html.find("-->", i + 4);
      if (end == std::string::npos) break;
      i = end + 3;
      continue;
    }
    if (i + 1 < n && (html[i + 1] == '!' || html[i + 1] == '?')) {
      // A document type or a processing instruction, up to its '>'.
      size_t j = i + 2;
      bool doctype = html[i + 1] == '!' && strncasecmp(html.c_str() + j, "doctype", 7) == 0;
      if (!doctype && (html[i + 1] == '!' || j >= n || !IsLetterByte(html[j]))) break;
      // A document type's quoted literals may hold a '>'.
      size_t end = j;
      while (end < n && html[end] != '>') {
        if (doctype && (html[end] == '"' || html[end] == '\'')) end = html.find(html[end], end + 1);
        if (end == std::string::npos) break;
        ++end;
      }
      if (end >= n) break;
      i = end + 1;
      continue;
    }
    if (i + 1 < n && html[i + 1] == '/') {
      size_t j = i + 2;
      if (j >= n || !IsLetterByte(html[j]) || NameAt(html, j).empty()) break;
      while (j < n && IsBlankByte(html[j])) ++j;
      if (j >= n || html[j] != '>') break;
      i = j + 1;
      continue;
    }
    if (i + 1 >= n || !IsLetterByte(html[i + 1])) {
      ++i;  // a '<' of the text
      continue;
    }
    // A start tag: its name, then attributes of a name, and '=' and a value
    // quoted or not.
    size_t j = i + 1;
    std::string tag = NameAt(html, j);
    if (tag.empty()) break;
    struct Attribute {
      size_t start, end;
      std::string name;
    };
    std::vector<Attribute> attributes;
    bool closed = false, empty = false, plain = true;
    while (plain) {
      while (j < n && IsBlankByte(html[j])) ++j;
      if (j >= n || html[j] == '\0') {
        plain = false;
      } else if (html[j] == '>') {
        closed = true;
        break;
      } else if (html[j] == '/' && j + 1 < n && html[j + 1] == '>') {
        closed = empty = true;
        break;
      } else if (!IsLetterByte(html[j]) && html[j] != '_' && html[j] != ':' && html[j] != '.') {
        plain = false;
      } else {
        Attribute a{j, j, NameAt(html, j)};
        a.end = j;
        if (a.name.empty()) break;
        size_t k = j;
        while (k < n && IsBlankByte(html[k])) ++k;
        if (k < n && html[k] == '=') {
          ++k;
          while (k < n && IsBlankByte(html[k])) ++k;
          if (k < n && (html[k] == '"' || html[k] == '\'')) {
            size_t quote = html.find(html[k], k + 1);
            if (quote == std::string::npos || std::memchr(html.data() + k, '\0', quote - k)) break;
            k = quote + 1;
          } else {
            size_t start = k;
            while (k < n && !IsBlankByte(html[k]) && html[k] != '>' && html[k] != '\0') ++k;
            if (k == start) break;
          }
          a.end = j = k;
        }
        attributes.push_back(std::move(a));
      }
    }
    if (!closed) break;
    const size_t tagEnd = j;  // at the '>' or the '/' of "/>"
    if (attributes.size() > kCrowdedTag) {
      out->append(html, copied, attributes.front().start - copied);
      std::set<std::string> seen;
      bool first = true;
      for (const Attribute& a : attributes) {
        if (!kReadAttributes.count(a.name) || !seen.insert(a.name).second) continue;
        if (!first) out->push_back(' ');
        out->append(html, a.start, a.end - a.start);
        first = false;
      }
      copied = attributes.back().end;
      changed = true;
    }
    i = tagEnd + (empty ? 2 : 1);
    if (!empty && (tag == "script" || tag == "style")) {
      // Its text runs to the first "</" and a letter.
      size_t end = i;
      while ((end = html.find("</", end)) != std::string::npos && (end + 2 >= n || !IsLetterByte(html[end + 2]))) end += 2;
      if (end == std::string::npos) break;
      i = end;
    }
  }
  if (changed) out->append(html, copied, std::string::npos);
  return changed;
}

int XMLBase::ImportHtml(const char* pagePath, const char* sourceDir, const char* destDir, const char* title,
                        char** imageFolder, bool* hasContent) {
  const int options = HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;
  xmlDocPtr html = nullptr;
  if (doc) {
    // A file with a tag of many attributes is parsed thinned; any other as it is.
    std::string bytes, thinned;
    if (pagePath && common::ReadWholeFile(pagePath, &bytes) && ThinCrowdedTags(bytes, &thinned)) {
      std::string().swap(bytes);
      html = ReadHtmlMemory(thinned.data(), thinned.size(), "UTF-8", options);
    } else {
      std::string().swap(bytes);
      html = ReadHtmlFile(pagePath, "UTF-8", options);
    }
  }
  return ImportHtmlDocument(html, sourceDir, destDir, title, imageFolder, hasContent);
}

int XMLBase::ImportHtmlDocument(xmlDocPtr html, const char* sourceDir, const char* destDir, const char* title,
                                char** imageFolder, bool* hasContent) {
  if (imageFolder) *imageFolder = nullptr;
  if (hasContent) *hasContent = false;
  if (!doc) {
    if (html) xmlFreeDoc(html);
    return EPUB_ERR_CREATE;
  }
  imagePath.clear();
  XmlAttributeList attributes;
  attributes.Add("xmlns", "http://www.w3.org/1999/xhtml");
  if (int result = AddElement(nullptr, "html", attributes.head())) {
    if (html) xmlFreeDoc(html);
    return result;
  }
  if (!html) return EPUB_ERR_OPEN;
  xmlNodePtr head = BuildHead(title);
  if (head) xmlAddChild(root, head);
  // The direction and language that the html element gives the whole page.
  for (xmlNodePtr node = html->children; node; node = node->next) {
    if (!Is(node, "html")) continue;
    SetDirectionAndLanguage(root, Direction(node), Language(node));
    break;
  }
  // The stylesheets that the source head links to come along with the body.
  // One walk finds them ("//head/link") and the first body ("//body").
  std::vector<xmlNodePtr> links;
  xmlNodePtr body = nullptr;
  const xmlNode* top = reinterpret_cast<xmlNodePtr>(html);
  for (xmlNodePtr node = html->children; node; node = NextNode(node, top)) {
    if (node->type != XML_ELEMENT_NODE || node->ns) continue;
    if (!body && xmlStrEqual(node->name, X("body"))) body = node;
    xmlNodePtr parent = node->parent;
    if (xmlStrEqual(node->name, X("link")) && parent && parent->type == XML_ELEMENT_NODE && !parent->ns &&
        xmlStrEqual(parent->name, X("head")))
      if (xmlNodePtr copy = xmlDocCopyNode(node, doc, 1)) links.push_back(copy);
  }
  if (body) {
    // The body moves over rather than being copied, so the book is never held
    // twice; its names stay in the parsed file's dictionary, which the page
    // then shares.
    bool move = !doc->dict || doc->dict == html->dict;
    if (move && !doc->dict && html->dict) {
      doc->dict = html->dict;
      xmlDictReference(doc->dict);
    }
    for (xmlNodePtr node = body; node;) {
      xmlNodePtr next = node->next;
      if (move) {
        xmlUnlinkNode(node);
        Adopt(node, doc);
        xmlAddChild(root, node);
      } else if (xmlNodePtr copy = xmlDocCopyNode(node, doc, 1)) {
        xmlAddChild(root, copy);
      }
      node = next;
    }
  }
  xmlFreeDoc(html);
  lastFound = nullptr;
  places_.clear();

  // One walk of the page in document order: every form, input and script
  // goes with all it holds; comments and CDATA sections go, but for those in
  // an element called "comment"; the texts have their legacy punctuation
  // mapped; and the elements of the next steps are found. The steps free
  // only the links and images found here and add no text, and a cell that a
  // table's step renames is no cell for the last.
  std::vector<xmlNodePtr> divs, cities, places, tables, cells, imgs;
  bool linkHolds = false;  // a link element with children, which go with it
  {
    xmlNodePtr inComment = nullptr;  // the outermost element called "comment" the walk is in
    bool inHead = false;             // in the page's own head, whose links stay
    auto after = [&](xmlNodePtr n, bool enter) -> xmlNodePtr {
      if (enter && n->type == XML_ELEMENT_NODE && n->children) {
        if (!inComment && xmlStrEqual(n->name, X("comment"))) inComment = n;
        return n->children;
      }
      for (; n != root; n = n->parent) {
        if (n == inComment) inComment = nullptr;
        if (n->next) return n->next;
        if (n->parent == root) return nullptr;
      }
      return nullptr;
    };
    for (xmlNodePtr node = root->children; node;) {
      if (node->parent == root) inHead = node == head;
      bool drop = false;
      if (node->type == XML_ELEMENT_NODE) {
        const xmlChar* name = node->name;
        if (EqualsFolded(name, "form") || EqualsFolded(name, "input") || EqualsFolded(name, "script")) {
          drop = true;
        } else if (std::vector<xmlNodePtr>* list = EqualsFolded(name, "div")     ? &divs
                                                   : EqualsFolded(name, "city")  ? &cities
                                                   : EqualsFolded(name, "place") ? &places
                                                   : EqualsFolded(name, "table") ? &tables
                                                   : EqualsFolded(name, "td")    ? &cells
                                                   : EqualsFolded(name, "img")   ? &imgs
                                                                                 : nullptr) {
          list->push_back(node);
        } else if (!inHead && EqualsFolded(name, "link")) {
          links.push_back(node);
          linkHolds = linkHolds || node->children;
        }
      } else if (node->type == XML_CDATA_SECTION_NODE ||
                 (node->type == XML_COMMENT_NODE && xmlStrEqual(node->name, X("comment")))) {
        drop = !inComment;
      }
      if (!drop) NormalizeText(node);
      xmlNodePtr next = after(node, !drop);
      if (drop) Free(node);
      node = next;
    }
  }
  for (xmlNodePtr div : divs) RemoveAttributes(div);
  for (xmlNodePtr node : cities) {
    RemoveAttributes(node);
    xmlNodeSetName(node, X("p"));
  }
  for (xmlNodePtr node : places) {
    RemoveAttributes(node);
    xmlNodeSetName(node, X("div"));
  }
  for (xmlNodePtr table : tables) {
    if (!xmlHasProp(table, X("border")) || Prop(table, "border") != "0") continue;
    RemoveAttributes(table);
    xmlNodeSetName(table, X("div"));
    for (const char* cell : {"td", "tr"}) {
      for (xmlNodePtr node : Find(table, cell)) {
        RemoveAttributes(node);
        xmlNodeSetName(node, X("div"));
      }
    }
  }
  for (xmlNodePtr td : cells) {
    if (!Is(td, "td")) continue;
    xmlUnsetProp(td, X("style"));
    xmlUnsetProp(td, X("width"));
  }

  std::string source = sourceDir ? sourceDir : "";
  std::string dest = destDir ? destDir : "";
  if (!dest.empty() && dest.back() != '/') dest += '/';
  std::string prefix = title && *title ? title : "page";
  int copies = 0;
  auto newName = [&](const char* extension) { return prefix + "_" + std::to_string(++copies) + "." + extension; };

  // Stylesheets: copied from inside the source tree, linked from the head.
  for (xmlNodePtr link : links) xmlUnlinkNode(link);
  for (xmlNodePtr link : links) {
    std::string rel = Prop(link, "rel");
    for (char& c : rel) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    std::string file = ContainedFile(source, common::PercentDecode(FilePart(Prop(link, "href"))));
    std::string name = newName("css");
    if (head && rel.find("stylesheet") != std::string::npos && rel.find("alternate") == std::string::npos &&
        file.size() > 4 && strcasecmp(file.c_str() + file.size() - 4, ".css") == 0 &&
        CopyStylesheet(file, dest + name)) {
      xmlNodePtr kept = xmlNewChild(head, nullptr, X("link"), nullptr);
      xmlNewProp(kept, X("rel"), X("stylesheet"));
      xmlNewProp(kept, X("type"), X("text/css"));
      xmlNewProp(kept, X("href"), X(name.c_str()));
    }
    xmlFreeNode(link);
  }

  std::map<std::string, std::string> copied;  // real source path -> name of its copy
  if (linkHolds) imgs = Find(root, "img");  // without those that went with a link
  for (xmlNodePtr img : imgs) {
    xmlUnsetProp(img, X("v:shapes"));
    if (xmlAttrPtr shapes = xmlHasProp(img, X("shapes"))) xmlRemoveProp(shapes);
    if (!xmlHasProp(img, X("src"))) continue;
    std::string src = common::PercentDecode(FilePart(Prop(img, "src")));
    std::string file = ContainedFile(source, src);
    if (file.empty()) {
      // The older form of the reference: apostrophes stood for spaces.
      std::string spaced = src;
      for (char& c : spaced)
        if (c == '\'') c = ' ';
      file = ContainedFile(source, spaced);
    }
    auto known = copied.find(file);
    if (!file.empty() && known != copied.end()) {
      xmlSetProp(img, X("src"), X(known->second.c_str()));  // one copy for every use
      continue;
    }
    const char* extension = file.empty() ? nullptr : ImageExtension(file);
    std::string name = extension ? newName(extension) : "";
    if (!extension || common::CopyFileTo(file.c_str(), (dest + name).c_str()) != common::CopyResult::kCopied) {
      Free(img);  // a picture that is not in the book cannot be shown
      continue;
    }
    xmlSetProp(img, X("src"), X(name.c_str()));
    copied[file] = name;
    imagePath = file;
  }

  bool content = CleanXhtml(sourceDir);
  if (hasContent) *hasContent = content;
  if (imageFolder && !imagePath.empty()) {
    *imageFolder = strdup(imagePath.substr(0, imagePath.rfind('/')).c_str());
    if (!*imageFolder) return EPUB_ERR_CREATE;
  }
  return 0;
}
