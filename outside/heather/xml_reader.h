// A streaming XML reader over memory or a zip part, parsed without network
// access, external entities or DTDs (a document type declaration is an error:
// package parts never carry one).
#ifndef HEATHER_XML_READER_H
#define HEATHER_XML_READER_H

#include <cstddef>
#include <memory>
#include <string>

#include <libxml/xmlreader.h>

#include "docx_package.h"

namespace heather {

class XmlReader {
 public:
  XmlReader() = default;
  ~XmlReader();
  XmlReader(const XmlReader&) = delete;
  XmlReader& operator=(const XmlReader&) = delete;

  bool OpenMemory(const char* data, size_t size);
  // Reads the part as it is inflated; the reader keeps the part.
  bool OpenZipPart(std::unique_ptr<PartReader> part);
  // Whether reading ended because the part passed its bound.
  bool PartTooLarge() const { return part_ && part_->tooLarge(); }

  // 1 on a node, 0 at the end, -1 on an error.
  int Read();
  // Passes over the current node's subtree; the next Read gives the node after it.
  void SkipSubtree();

  int NodeType() const { return xmlTextReaderNodeType(reader_); }
  bool IsStartElement() const { return NodeType() == XML_READER_TYPE_ELEMENT; }
  bool IsEndElement() const { return NodeType() == XML_READER_TYPE_END_ELEMENT; }
  bool IsEmptyElement() const { return xmlTextReaderIsEmptyElement(reader_) == 1; }
  const char* LocalName() const;
  const char* NamespaceUri() const;
  const char* Value() const;
  std::string Attribute(const char* name) const;
  std::string AttributeNs(const char* localName, const char* namespaceUri) const;

 private:
  static const int kOptions;
  std::unique_ptr<PartReader> part_;
  xmlTextReaderPtr reader_ = nullptr;
  int pending_ = -2;  // result of a SkipSubtree that the next Read hands out
};

}  // namespace heather

#endif
