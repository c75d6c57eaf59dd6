#include "fix_mobi_html.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/tree.h>

#include "epub_service.h"
#include "nettle.h"
#include "xml_base.h"

namespace {

void Collect(xmlDocPtr doc, const char* name, std::vector<xmlNodePtr>* found) {
  for (xmlNodePtr node = doc->children; node; node = NextNode(node, reinterpret_cast<xmlNodePtr>(doc)))
    if (node->type == XML_ELEMENT_NODE && xmlStrcasecmp(node->name, BAD_CAST name) == 0) found->push_back(node);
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

}  // namespace

int FixMobiHtml(const char* path, const char* encoding, std::vector<std::string>& images) {
  if (!MVIsFileExists(path)) return EPUB_ERR_NOT_FOUND;
  if (images.empty()) return 0;
  xmlDocPtr doc = ReadHtmlFile(path, encoding,
                               HTML_PARSE_NOBLANKS | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
  if (!doc) return EPUB_ERR_OPEN;
  std::vector<xmlNodePtr> found;
  Collect(doc, "img", &found);
  for (xmlNodePtr img : found) {
    xmlChar* recindex = xmlGetProp(img, BAD_CAST "recindex");
    if (!recindex) continue;
    const std::string* src = ImageEntry(recindex, images);
    xmlFree(recindex);
    // A recindex that names no written image drops the reference.
    if (src) ReplaceWithImg(img, *src);
    else Drop(img);
  }
  found.clear();
  Collect(doc, "image", &found);
  if (!found.empty()) {
    if (!images[0].empty()) {
      ReplaceWithImg(found[0], images[0]);
      images[0].clear();
    } else {
      Drop(found[0]);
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
  int saved = htmlSaveFileEnc(path, doc, "UTF-8");
  xmlFreeDoc(doc);
  return saved < 0 ? EPUB_ERR_MOBI_HTML : 0;
}
