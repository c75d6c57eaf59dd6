#include "docx_package.h"

#include <cstring>
#include <vector>
#include <zip.h>

#include "docx_service.h"
#include "xml_reader.h"

namespace heather {
namespace {

// Relationship parts are small; a larger one is not a real package.
constexpr size_t kMaxRelationshipsSize = 16u << 20;

const char kOfficeDocumentType[] = "/officeDocument";

bool EndsWith(const std::string& text, const char* suffix) {
  size_t n = std::strlen(suffix);
  return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The folder of a part name, "" for a part at the root.
std::string FolderOf(const std::string& part) {
  size_t slash = part.rfind('/');
  return slash == std::string::npos ? std::string() : part.substr(0, slash);
}

}  // namespace

DocxPackage::~DocxPackage() { Close(); }

int DocxPackage::Open(const std::string& path) {
  Close();
  int error = 0;
  archive_ = zip_open(path.c_str(), ZIP_RDONLY, &error);
  return archive_ ? 0 : DOCX_ERR_NOT_ZIP;
}

void DocxPackage::Close() {
  if (archive_) zip_discard(archive_);
  archive_ = nullptr;
}

int64_t DocxPackage::Locate(const std::string& name) const {
  if (!archive_ || name.empty()) return -1;
  zip_int64_t index = zip_name_locate(archive_, name.c_str(), 0);
  // Part names compare without case in a package.
  if (index < 0) index = zip_name_locate(archive_, name.c_str(), ZIP_FL_NOCASE);
  return index;
}

zip_file* DocxPackage::OpenPart(const std::string& name) const {
  int64_t index = Locate(name);
  return index < 0 ? nullptr : zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
}

int64_t DocxPackage::PartSize(const std::string& name) const {
  int64_t index = Locate(name);
  if (index < 0) return -1;
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &st) != 0 ||
      !(st.valid & ZIP_STAT_SIZE))
    return -1;
  return static_cast<int64_t>(st.size);
}

bool DocxPackage::ReadPart(const std::string& name, size_t maxSize, std::string* out) const {
  int64_t size = PartSize(name);
  if (size < 0 || static_cast<uint64_t>(size) > maxSize) return false;
  zip_file* file = OpenPart(name);
  if (!file) return false;
  out->resize(static_cast<size_t>(size));
  zip_int64_t got = size > 0 ? zip_fread(file, &(*out)[0], static_cast<zip_uint64_t>(size)) : 0;
  zip_fclose(file);
  return got == size;
}

std::string DocxPackage::ResolveTarget(const std::string& sourcePart, const std::string& target) {
  std::string raw = target.substr(0, target.find_first_of("#?"));
  if (raw.empty()) return "";
  // A scheme ("http:", "file:", "C:") makes the target something outside the package.
  size_t colon = raw.find(':');
  if (colon != std::string::npos && raw.find('/') > colon) return "";
  std::string decoded;
  decoded.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '%' && i + 2 < raw.size() && HexValue(raw[i + 1]) >= 0 && HexValue(raw[i + 2]) >= 0) {
      c = static_cast<char>(HexValue(raw[i + 1]) * 16 + HexValue(raw[i + 2]));
      i += 2;
    }
    if (c == '\0') return "";
    decoded += c == '\\' ? '/' : c;
  }
  std::vector<std::string> segments;
  if (decoded[0] != '/') {
    std::string folder = FolderOf(sourcePart);
    size_t start = 0;
    while (!folder.empty() && start <= folder.size()) {
      size_t end = folder.find('/', start);
      if (end == std::string::npos) end = folder.size();
      if (end > start) segments.push_back(folder.substr(start, end - start));
      start = end + 1;
    }
  }
  size_t start = 0;
  while (start <= decoded.size()) {
    size_t end = decoded.find('/', start);
    if (end == std::string::npos) end = decoded.size();
    std::string segment = decoded.substr(start, end - start);
    start = end + 1;
    if (segment.empty() || segment == ".") continue;
    if (segment == "..") {
      if (segments.empty()) return "";  // climbs out of the package
      segments.pop_back();
      continue;
    }
    segments.push_back(segment);
  }
  std::string part;
  for (const std::string& segment : segments) {
    if (!part.empty()) part += '/';
    part += segment;
  }
  return part;
}

int DocxPackage::ReadRelationships(const std::string& sourcePart,
                                   std::map<std::string, Relationship>* out) const {
  out->clear();
  std::string relsPart = sourcePart.empty() ? "_rels/.rels" : [&] {
    std::string folder = FolderOf(sourcePart);
    std::string name = sourcePart.substr(folder.empty() ? 0 : folder.size() + 1);
    return (folder.empty() ? std::string() : folder + "/") + "_rels/" + name + ".rels";
  }();
  if (!HasPart(relsPart)) return 0;
  std::string xml;
  if (!ReadPart(relsPart, kMaxRelationshipsSize, &xml)) return DOCX_ERR_XML;
  XmlReader reader;
  if (!reader.OpenMemory(xml.data(), xml.size())) return DOCX_ERR_XML;
  int rc;
  while ((rc = reader.Read()) == 1) {
    if (!reader.IsStartElement() || std::strcmp(reader.LocalName(), "Relationship") != 0) continue;
    std::string id = reader.Attribute("Id");
    if (id.empty()) continue;
    Relationship rel;
    rel.type = reader.Attribute("Type");
    std::string mode = reader.Attribute("TargetMode");
    if (mode != "External") rel.target = ResolveTarget(sourcePart, reader.Attribute("Target"));
    out->emplace(id, rel);
  }
  return rc == 0 ? 0 : DOCX_ERR_XML;
}

std::string DocxPackage::FindMainDocument(int* error) const {
  std::map<std::string, Relationship> rels;
  *error = ReadRelationships("", &rels);
  if (*error) return "";
  for (const auto& entry : rels) {
    const Relationship& rel = entry.second;
    if (EndsWith(rel.type, kOfficeDocumentType) && !rel.target.empty() && HasPart(rel.target))
      return rel.target;
  }
  *error = DOCX_ERR_NO_DOCUMENT;
  return "";
}

}  // namespace heather
