// First form of the HTML import: the page gets its head and the body of the
// parsed file. The clean-up steps (forms, scripts, comments, tables, linked
// stylesheets and images) replace this file with the full import.
#include "xml_base.h"

#include <libxml/HTMLparser.h>

char* XMLBase::ImportHtml(const char* pagePath, const char* sourceDir, const char* destDir, const char* title) {
  (void)sourceDir;
  (void)destDir;
  if (!doc) return nullptr;
  imagePath.clear();
  XmlAttributeList attributes;
  attributes.Add("xmlns", "http://www.w3.org/1999/xhtml");
  if (AddElement(nullptr, "html", attributes.head()) != 0) return nullptr;
  htmlDocPtr html = htmlReadFile(pagePath, "UTF-8", HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
  if (!html) return nullptr;
  if (xmlNodePtr head = BuildHead(title)) xmlAddChild(root, head);
  if (xmlXPathObjectPtr bodies = XPathFind(html, "//body")) {
    for (xmlNodePtr node = bodies->nodesetval->nodeTab[0]; node; node = node->next) {
      if (xmlNodePtr copy = xmlDocCopyNode(node, doc, 1)) xmlAddChild(root, copy);
    }
    xmlXPathFreeObject(bodies);
  }
  xmlFreeDoc(html);
  NormalizeTree(root);
  return nullptr;
}
