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

// The elements called `name` (and, with `other`, those called `other` into
// `others`) in document order, in one walk.
void Collect(xmlDocPtr doc, const char* name, std::vector<xmlNodePtr>* found, const char* other = nullptr,
             std::vector<xmlNodePtr>* others = nullptr) {
  for (xmlNodePtr node = doc->children; node; node = NextNode(node, reinterpret_cast<xmlNodePtr>(doc))) {
    if (node->type != XML_ELEMENT_NODE) continue;
    if (xmlStrcasecmp(node->name, BAD_CAST name) == 0) found->push_back(node);
    else if (other && xmlStrcasecmp(node->name, BAD_CAST other) == 0) others->push_back(node);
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

// Text that is not UTF-8 makes the saved file legacy 8-bit as a whole.
bool Utf8(const xmlChar* text) {
  return !text || common::IsValidUtf8(reinterpret_cast<const char*>(text), std::strlen(reinterpret_cast<const char*>(text)));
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
      case XML_TEXT_NODE: {
        if (!node->content || !*node->content || !xmlStrEqual(node->name, BAD_CAST "text") || !Utf8(node->content))
          return true;
        for (const xmlChar* p = node->content; *p; ++p)
          if (*p < 0x20 && *p != '\t' && *p != '\n') return true;
        continue;
      }
      case XML_ELEMENT_NODE:
        break;
      default:
        return true;
    }
    if (node->ns || node->nsDef || !node->name || !Utf8(node->name)) return true;
    const char* name = reinterpret_cast<const char*>(node->name);
    // What follows the body is parsed again in another place.
    if (std::strcmp(name, "body") == 0 && (node->next || ++bodies > 1)) return true;
    if (!node->children && std::strcmp(name, "li") == 0) return true;  // written without its end tag
    if ((std::strcmp(name, "pre") == 0 || std::strcmp(name, "textarea") == 0 || std::strcmp(name, "listing") == 0) &&
        IsText(node->children) && node->children->content[0] == '\n')
      return true;
    for (xmlAttrPtr a = node->properties; a; a = a->next) {
      if (a->ns || htmlIsBooleanAttr(a->name)) return true;
      xmlNodePtr value = a->children;
      if (!value) continue;
      if (!IsText(value) || value->next || !value->content || !Utf8(value->content) || !Utf8(a->name)) return true;
      if (std::strchr(reinterpret_cast<const char*>(value->content), '&')) return true;
      const char* key = reinterpret_cast<const char*>(a->name);
      bool uri = std::strcmp(key, "href") == 0 || std::strcmp(key, "src") == 0 || std::strcmp(key, "action") == 0 ||
                 (std::strcmp(key, "name") == 0 && std::strcmp(name, "a") == 0);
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
// the parser then keeps as texts, and neighbouring texts joined.
void AddWrittenBreaks(xmlDocPtr doc) {
  if (!doc->dict) doc->dict = xmlDictCreate();  // the HTML parser gives its documents none
  const xmlNode* top = reinterpret_cast<xmlNodePtr>(doc);
  for (xmlNodePtr node = doc->children; node; node = NextNode(node, top)) {
    while (IsText(node) && IsText(node->next)) {
      xmlNodePtr second = node->next;
      xmlNodeAddContent(node, second->content);
      Drop(second);
    }
  }
  // Each name's look-up (a walk of libxml2's whole table of elements) is
  // made once, not once for every element.
  std::map<std::string, bool, std::less<>> blocks;
  auto isBlock = [&](const xmlChar* name) {
    const char* key = reinterpret_cast<const char*>(name);
    auto known = blocks.find(key);
    if (known != blocks.end()) return known->second;
    const htmlElemDesc* info = htmlTagLookup(name);
    const bool block = info && !info->isinline;
    blocks.emplace(key, block);
    return block;
  };
  for (xmlNodePtr node = doc->children; node; node = NextNode(node, top)) {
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
  // The image elements are found in the same walk as the img elements,
  // which the parser leaves empty; an img that holds something (and might
  // hold an image element) has them found again once the imgs are done.
  std::vector<xmlNodePtr> found, imageElements;
  Collect(doc, "img", &found, "image", &imageElements);
  bool imgsHoldNothing = true;
  for (xmlNodePtr img : found) imgsHoldNothing = imgsHoldNothing && !img->children;
  for (xmlNodePtr img : found) {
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
    imageElements.clear();
    Collect(doc, "image", &imageElements);
  }
  if (!imageElements.empty()) {
    if (!images[0].empty()) {
      ReplaceWithImg(imageElements[0], images[0]);
      images[0].clear();
    } else {
      Drop(imageElements[0]);
    }
  }
  found.clear();
  Collect(doc, "html", &found);
  // Later html elements may nest; only the outermost of them is freed.
  std::vector<xmlNodePtr> extra;
  for (size_t i = 1; i < found.size(); ++i) {
    bool inside = false;
    for (xmlNodePtr p = found[i]->parent; p && !inside; p = p->parent)
      for (xmlNodePtr e : extra)
        if (p == e) inside = true;
    if (!inside) extra.push_back(found[i]);
  }
  for (xmlNodePtr e : extra) Drop(e);
}
