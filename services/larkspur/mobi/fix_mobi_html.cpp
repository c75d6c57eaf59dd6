#include "fix_mobi_html.h"

#include <cerrno>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <string_view>
#include <map>
#include <string>
#include <vector>

#include <strings.h>

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/tree.h>

#include "common/utf8.h"
#include "epub_service.h"
#include "nettle.h"
#include "platform.h"
#include "xml_base.h"

namespace {

// The elements the fixes look at, in document order.
struct Found {
  std::vector<xmlNodePtr> imgs, images, htmls;
};

// The elements called img, image or html, in one walk; `which` picks the
// lists filled. The first letter is looked at first: most names start otherwise.
enum : int { kImgs = 1, kImages = 2, kHtmls = 4 };
void Collect(xmlDocPtr doc, int which, Found* found) {
  for (xmlNodePtr node = doc->children; node; node = NextNode(node, reinterpret_cast<xmlNodePtr>(doc))) {
    if (node->type != XML_ELEMENT_NODE || !node->name) continue;
    const int first = node->name[0] | 0x20;
    if (first == 'i') {
      if ((which & kImgs) && xmlStrcasecmp(node->name, BAD_CAST "img") == 0) found->imgs.push_back(node);
      else if ((which & kImages) && xmlStrcasecmp(node->name, BAD_CAST "image") == 0) found->images.push_back(node);
    } else if (first == 'h' && (which & kHtmls) && xmlStrcasecmp(node->name, BAD_CAST "html") == 0) {
      found->htmls.push_back(node);
    }
  }
}

// Entry n of the list for a recindex text, or null when there is none.
const std::string* ImageEntry(const xmlChar* recindex, const std::vector<std::string>& images) {
  const char* text = reinterpret_cast<const char*>(recindex);
  char* end = nullptr;
  errno = 0;
  long n = std::strtol(text, &end, 10);
  if (end == text || errno != 0 || n <= 0 || static_cast<unsigned long>(n) >= images.size() ||
      images[n].empty())
    return nullptr;
  return &images[n];
}

// Entry n of the list for a KF8 reference "kindle:embed:NNNN?mime=...",
// whose number is base 32 (digits, then A to V), or null when there is none.
const std::string* EmbedEntry(const xmlChar* src, const std::vector<std::string>& images) {
  static const char kPrefix[] = "kindle:embed:";
  const char* text = reinterpret_cast<const char*>(src);
  if (strncasecmp(text, kPrefix, sizeof kPrefix - 1) != 0) return nullptr;
  size_t n = 0;
  const char* p = text + sizeof kPrefix - 1;
  for (; *p && *p != '?' && *p != '#'; ++p) {
    const int c = std::toupper(static_cast<unsigned char>(*p));
    const int digit = std::isdigit(c) ? c - '0' : c >= 'A' && c <= 'V' ? c - 'A' + 10 : -1;
    if (digit < 0 || n >= images.size()) return nullptr;
    n = n * 32 + size_t(digit);
  }
  if (p == text + sizeof kPrefix - 1 || n == 0 || n >= images.size() || images[n].empty()) return nullptr;
  return &images[n];
}

void ReplaceWithImg(xmlNodePtr node, const std::string& src) {
  xmlNodePtr img = xmlNewDocNode(node->doc, nullptr, BAD_CAST "img", nullptr);
  xmlNewProp(img, BAD_CAST "src", BAD_CAST src.c_str());
  xmlReplaceNode(node, img);
  xmlFreeNode(node);
}

void Drop(xmlNodePtr node) {
  xmlUnlinkNode(node);
  xmlFreeNode(node);
}

// Whether a text is UTF-8 (text that is not makes the saved file legacy
// 8-bit as a whole) and, with `controls`, holds no control character but
// tab and line feed. Most texts are ASCII: one pass over them.
bool Utf8(const xmlChar* text, bool controls = false) {
  if (!text) return true;
  const xmlChar* p = text;
  for (; *p && *p < 0x80; ++p)
    if (controls && *p < 0x20 && *p != '\t' && *p != '\n') return false;
  if (!*p) return true;
  const char* rest = reinterpret_cast<const char*>(p);
  if (!common::IsValidUtf8(rest, std::strlen(rest))) return false;
  for (; controls && *p; ++p)
    if (*p < 0x20 && *p != '\t' && *p != '\n') return false;
  return true;
}

bool IsText(const xmlNode* node) { return node && node->type == XML_TEXT_NODE; }

// A URI attribute that the HTML writer would give out %-escaped or trimmed.
bool WrittenEscaped(const xmlChar* value) {
  static const char kKept[] = "-_.!~*'()#%+,/:;=?@";
  for (const xmlChar* p = value; *p; ++p)
    if (!std::isalnum(*p) && !std::strchr(kKept, *p)) return true;
  return false;
}

// Whether the tree holds something that saving it as HTML and parsing that
// again would not give back as it is, beyond the writer's line breaks and
// the joining of neighbouring texts: then only the real round trip tells.
bool NeedsRoundTrip(xmlDocPtr doc) {
  int bodies = 0;
  for (xmlNodePtr node = doc->children; node; node = NextNode(node, reinterpret_cast<xmlNodePtr>(doc))) {
    switch (node->type) {
      case XML_DTD_NODE:
        continue;
      case XML_COMMENT_NODE:
        if (!Utf8(node->content)) return true;
        continue;
      case XML_TEXT_NODE:
        if (!node->content || !*node->content || !xmlStrEqual(node->name, BAD_CAST "text") ||
            !Utf8(node->content, true))
          return true;
        continue;
      case XML_ELEMENT_NODE:
        break;
      default:
        return true;
    }
    if (node->ns || node->nsDef || !node->name || !Utf8(node->name)) return true;
    const char* name = reinterpret_cast<const char*>(node->name);
    // The names below by their first letter first: most elements are none of them.
    switch (name[0]) {
      case 'b':  // what follows the body is parsed again in another place
        if (std::strcmp(name, "body") == 0 && (node->next || ++bodies > 1)) return true;
        break;
      case 'l':
        if (!node->children && std::strcmp(name, "li") == 0) return true;  // written without its end tag
        if (std::strcmp(name, "listing") == 0 && IsText(node->children) && node->children->content[0] == '\n')
          return true;
        break;
      case 'p':
      case 't':
        if ((std::strcmp(name, "pre") == 0 || std::strcmp(name, "textarea") == 0) && IsText(node->children) &&
            node->children->content[0] == '\n')
          return true;
        break;
      default:
        break;
    }
    for (xmlAttrPtr a = node->properties; a; a = a->next) {
      if (a->ns || htmlIsBooleanAttr(a->name)) return true;
      xmlNodePtr value = a->children;
      if (!value) continue;
      if (!IsText(value) || value->next || !value->content || !Utf8(value->content) || !Utf8(a->name)) return true;
      if (std::strchr(reinterpret_cast<const char*>(value->content), '&')) return true;
      const char* key = reinterpret_cast<const char*>(a->name);
      bool uri = false;
      switch (key[0]) {
        case 'h': uri = std::strcmp(key, "href") == 0; break;
        case 's': uri = std::strcmp(key, "src") == 0; break;
        case 'a': uri = std::strcmp(key, "action") == 0; break;
        case 'n': uri = std::strcmp(key, "name") == 0 && std::strcmp(name, "a") == 0; break;
        default: break;
      }
      if (uri && WrittenEscaped(value->content)) return true;
    }
  }
  return false;
}

// One of thousands in a long book: they all hold the one "\n" of the
// document's dictionary, which the tree's functions know not to free.
xmlNodePtr LineBreak(xmlDocPtr doc) {
  const xmlChar* shared = doc->dict ? xmlDictLookup(doc->dict, BAD_CAST "\n", 1) : nullptr;
  if (!shared) return xmlNewDocText(doc, BAD_CAST "\n");
  xmlNodePtr text = xmlNewDocText(doc, nullptr);
  if (text) text->content = const_cast<xmlChar*>(shared);
  return text;
}

// The line breaks that the HTML writer puts around block elements, which
// the parser then keeps as texts, and neighbouring texts joined. One walk:
// a block looks only at whether its first and last children and its next
// sibling are texts, which the joining of texts does not change, and the
// breaks never go beside a text.
void AddWrittenBreaks(xmlDocPtr doc) {
  if (!doc->dict) doc->dict = xmlDictCreate();  // the HTML parser gives its documents none
  // Each name's look-up (a walk of libxml2's whole table of elements) is
  // made once, not once for every element; the names of a parsed document
  // are its dictionary's, so most are found again by their address.
  std::vector<std::pair<const xmlChar*, bool>> seen;
  std::map<std::string, bool, std::less<>> blocks;
  auto isBlock = [&](const xmlChar* name) {
    for (const auto& s : seen)
      if (s.first == name) return s.second;
    const char* key = reinterpret_cast<const char*>(name);
    auto known = blocks.find(key);
    bool block;
    if (known != blocks.end()) {
      block = known->second;
    } else {
      const htmlElemDesc* info = htmlTagLookup(name);
      block = info && !info->isinline;
      blocks.emplace(key, block);
    }
    if (seen.size() < 64) seen.emplace_back(name, block);
    return block;
  };
  const xmlNode* top = reinterpret_cast<xmlNodePtr>(doc);
  for (xmlNodePtr node = doc->children; node; node = NextNode(node, top)) {
    while (IsText(node) && IsText(node->next)) {
      xmlNodePtr second = node->next;
      xmlNodeAddContent(node, second->content);
      Drop(second);
    }
    if (node->type != XML_ELEMENT_NODE || !isBlock(node->name)) continue;
    xmlNodePtr first = node->children, last = node->last, next = node->next, parent = node->parent;
    if (first && first != last && node->name[0] != 'p') {
      if (!IsText(first)) xmlAddPrevSibling(first, LineBreak(doc));
      if (!IsText(last)) xmlAddNextSibling(last, LineBreak(doc));
    }
    if (next && !IsText(next) && parent && parent->type == XML_ELEMENT_NODE && parent->name[0] != 'p')
      xmlAddNextSibling(node, LineBreak(doc));
  }
}

}  // namespace

int FixMobiHtml(const char* path, const char* encoding, std::vector<std::string>& images) {
  if (!MVIsFileExists(path)) return EPUB_ERR_NOT_FOUND;
  if (images.empty()) return 0;
  xmlDocPtr doc = ReadHtmlFile(path, encoding, kMobiHtmlOptions);
  if (!doc) return EPUB_ERR_OPEN;
  FixMobiDocument(doc, images);
  int saved = htmlSaveFileEnc(path, doc, "UTF-8");
  xmlFreeDoc(doc);
  return saved < 0 ? EPUB_ERR_MOBI_HTML : 0;
}

xmlDocPtr AsSavedAndRead(xmlDocPtr doc) {
  if (!NeedsRoundTrip(doc)) {
    AddWrittenBreaks(doc);
    return doc;
  }
  // As htmlSaveFileEnc writes it: UTF-8 as the document holds it, meta charset set.
  htmlSetMetaEncoding(doc, BAD_CAST "UTF-8");
  xmlOutputBufferPtr out = xmlAllocOutputBuffer(nullptr);
  if (out) htmlDocContentDumpFormatOutput(out, doc, "UTF-8", 1);
  xmlFreeDoc(doc);
  if (!out) return nullptr;
  std::string_view saved(reinterpret_cast<const char*>(xmlOutputBufferGetContent(out)), xmlOutputBufferGetSize(out));
  // The import reads a file that is not UTF-8 throughout as windows-1252.
  std::string legacy;
  if (saved.compare(0, 3, "\xEF\xBB\xBF") != 0 && !common::IsValidUtf8(saved)) {
    legacy = os::Windows1252ToUtf8(saved.data(), saved.size());
    saved = legacy;
  }
  xmlDocPtr read = ReadHtmlMemory(saved.data(), saved.size(), "UTF-8",
                                  HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
  xmlOutputBufferClose(out);
  return read;
}

void FixMobiDocument(xmlDocPtr doc, std::vector<std::string>& images) {
  if (images.empty()) return;
  // The image and html elements are found in the same walk as the img
  // elements, which the parser leaves empty; when what is freed below may
  // have held some of them, they are found again.
  Found found;
  Collect(doc, kImgs | kImages | kHtmls, &found);
  bool imgsHoldNothing = true;
  for (xmlNodePtr img : found.imgs) imgsHoldNothing = imgsHoldNothing && !img->children;
  for (xmlNodePtr img : found.imgs) {
    xmlChar* recindex = xmlGetProp(img, BAD_CAST "recindex");
    const std::string* src = nullptr;
    if (recindex) {
      src = ImageEntry(recindex, images);
    } else {
      // A KF8 part names its images by number in the src.
      xmlChar* embed = xmlGetProp(img, BAD_CAST "src");
      bool kf8 = embed && strncasecmp(reinterpret_cast<const char*>(embed), "kindle:", 7) == 0;
      if (kf8) src = EmbedEntry(embed, images);
      xmlFree(embed);
      if (!kf8) continue;
    }
    xmlFree(recindex);
    // A recindex that names no written image drops the reference.
    if (src) ReplaceWithImg(img, *src);
    else Drop(img);
  }
  if (!imgsHoldNothing) {
    found.images.clear();
    Collect(doc, kImages, &found);
  }
  bool htmlsKept = imgsHoldNothing;
  if (!found.images.empty()) {
    htmlsKept = htmlsKept && !found.images[0]->children;
    if (!images[0].empty()) {
      ReplaceWithImg(found.images[0], images[0]);
      images[0].clear();
    } else {
      Drop(found.images[0]);
    }
  }
  if (!htmlsKept) {
    found.htmls.clear();
    Collect(doc, kHtmls, &found);
  }
  const std::vector<xmlNodePtr>& htmls = found.htmls;
  // Later html elements may nest; only the outermost of them is freed.
  std::vector<xmlNodePtr> extra;
  for (size_t i = 1; i < htmls.size(); ++i) {
    bool inside = false;
    for (xmlNodePtr p = htmls[i]->parent; p && !inside; p = p->parent)
      for (xmlNodePtr e : extra)
        if (p == e) inside = true;
    if (!inside) extra.push_back(htmls[i]);
  }
  for (xmlNodePtr e : extra) Drop(e);
}
