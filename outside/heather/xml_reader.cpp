#include "xml_reader.h"

namespace heather {
namespace {

const char* Text(const xmlChar* text) { return text ? reinterpret_cast<const char*>(text) : ""; }

std::string TakeText(xmlChar* text) {
  std::string result = text ? reinterpret_cast<const char*>(text) : "";
  xmlFree(text);
  return result;
}

int ReadPart(void* context, char* buffer, int length) {
  int64_t got = static_cast<PartReader*>(context)->Read(buffer, static_cast<size_t>(length));
  return got < 0 ? -1 : static_cast<int>(got);
}

// The part belongs to the XmlReader.
int KeepPart(void*) { return 0; }

// The reader's errors are answered by codes; nothing goes to the console.
void Quiet(void*, xmlErrorPtr) {}

// The parser's global tables are made once, when the library loads, not
// lazily by whichever worker thread reads first.
struct ParserInit {
  ParserInit() { xmlInitParser(); }
} parserInit;

}  // namespace

// No XML_PARSE_NOENT or XML_PARSE_DTDLOAD: entities stay unexpanded and no DTD is fetched.
const int XmlReader::kOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

XmlReader::~XmlReader() {
  if (reader_) xmlFreeTextReader(reader_);
}

bool XmlReader::OpenMemory(const char* data, size_t size) {
  reader_ = xmlReaderForMemory(data, static_cast<int>(size), "part.xml", nullptr, kOptions);
  if (reader_) xmlTextReaderSetStructuredErrorHandler(reader_, Quiet, nullptr);
  return reader_ != nullptr;
}

bool XmlReader::OpenZipPart(std::unique_ptr<PartReader> part) {
  if (!part) return false;
  part_ = std::move(part);
  reader_ = xmlReaderForIO(ReadPart, KeepPart, part_.get(), "part.xml", nullptr, kOptions);
  if (!reader_) return false;
  xmlTextReaderSetStructuredErrorHandler(reader_, Quiet, nullptr);
  return true;
}

int XmlReader::Read() {
  int rc;
  if (pending_ != -2) {
    rc = pending_;
    pending_ = -2;
  } else {
    rc = xmlTextReaderRead(reader_);
  }
  if (rc == 1 && NodeType() == XML_READER_TYPE_DOCUMENT_TYPE) return -1;
  return rc;
}

void XmlReader::SkipSubtree() { pending_ = xmlTextReaderNext(reader_); }

const char* XmlReader::LocalName() const { return Text(xmlTextReaderConstLocalName(reader_)); }
const char* XmlReader::NamespaceUri() const { return Text(xmlTextReaderConstNamespaceUri(reader_)); }
const char* XmlReader::Value() const { return Text(xmlTextReaderConstValue(reader_)); }

std::string XmlReader::Attribute(const char* name) const {
  return TakeText(xmlTextReaderGetAttribute(reader_, reinterpret_cast<const xmlChar*>(name)));
}

std::string XmlReader::AttributeNs(const char* localName, const char* namespaceUri) const {
  return TakeText(xmlTextReaderGetAttributeNs(reader_, reinterpret_cast<const xmlChar*>(localName),
                                              reinterpret_cast<const xmlChar*>(namespaceUri)));
}

}  // namespace heather
