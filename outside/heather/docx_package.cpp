/*
 * Opens a DOCX file read-only as a zip archive and finds its parts by name, trying an exact match
 * first and then one that ignores case. Parts are streamed through PartReader, which stops once a
 * part inflates past a bound set from its compressed size. ReadPart builds on this to read a whole
 * part within a caller's limit. Relationship parts are parsed into maps keyed by id, with each
 * target resolved to a part name inside the package, and FindMainDocument starts from the
 * package's own relationships. Open must succeed before any other call.
 */
#include "docx_package.h"

#include <algorithm>
#include <cstring>
#include <vector>
#include <zip.h>

#include "common/paths.h"
#include "common/percent.h"
#include "docx_service.h"
#include "xml_reader.h"

namespace heather {
namespace {

// Relationship parts are small; a larger one is not a real package.
constexpr size_t kMaxRelationshipsSize = 16u << 20;

// Matched as the end of a relationship's type URI, so any type URI ending in this segment is
// accepted.
const char kOfficeDocumentType[] = "/officeDocument";

bool EndsWith(const std::string& text, const char* suffix) {
  size_t n = std::strlen(suffix);
  return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

}  // namespace

DocxPackage::~DocxPackage() { Close(); }

int DocxPackage::Open(const std::string& path) {
  Close();
  int error = 0;
  archive_ = zip_open(path.c_str(), ZIP_RDONLY, &error);
  // The libzip error code is dropped; every open failure reports DOCX_ERR_NOT_ZIP.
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

PartReader::~PartReader() {
  if (file_) zip_fclose(file_);
}

int64_t PartReader::Read(void* buffer, size_t size) {
  if (tooLarge_) return -1;
  // One byte past the bound is enough to know.
  uint64_t room = limit_ - done_ + 1;
  zip_int64_t got = zip_fread(file_, buffer, static_cast<zip_uint64_t>(std::min<uint64_t>(size, room)));
  if (got < 0) return -1;
  done_ += static_cast<uint64_t>(got);
  if (done_ > limit_) {
    tooLarge_ = true;
    return -1;
  }
  return got;
}

std::unique_ptr<PartReader> DocxPackage::OpenPart(const std::string& name) const {
  int64_t index = Locate(name);
  if (index < 0) return nullptr;
  zip_stat_t st;
  zip_stat_init(&st);
  uint64_t compressed = 0;
  if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &st) == 0 && (st.valid & ZIP_STAT_COMP_SIZE))
    compressed = st.comp_size;
  // Comparing against kMaxPartSize / kMaxInflateRatio keeps compressed * kMaxInflateRatio from
  // overflowing. A 10 KiB entry gets the 1 MiB floor, and a 2 MiB entry gets the 128 MiB cap. An
  // entry with no stated compressed size counts as 0 and gets the floor.
  uint64_t limit = compressed >= kMaxPartSize / kMaxInflateRatio
                       ? kMaxPartSize
                       : std::max(kRatioFloor, compressed * kMaxInflateRatio);
  zip_file* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
  if (!file) return nullptr;
  return std::make_unique<PartReader>(file, limit);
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

int DocxPackage::ReadPart(const std::string& name, size_t maxSize, std::string* out) const {
  out->clear();
  int64_t size = PartSize(name);
  if (size < 0) return DOCX_ERR_XML;
  if (static_cast<uint64_t>(size) > maxSize) return DOCX_ERR_TOO_LARGE;
  std::unique_ptr<PartReader> part = OpenPart(name);
  if (!part) return DOCX_ERR_XML;
  // The stated size is only a first guess: the part is read to its end.
  out->reserve(static_cast<size_t>(size));
  char buffer[65536];
  int64_t got;
  while ((got = part->Read(buffer, sizeof buffer)) > 0) {
    // The inflated data may run past the stated size, so maxSize is checked again on every chunk.
    if (out->size() + static_cast<size_t>(got) > maxSize) return DOCX_ERR_TOO_LARGE;
    out->append(buffer, static_cast<size_t>(got));
  }
  if (part->tooLarge()) return DOCX_ERR_TOO_LARGE;
  // Read returns 0 at the end and -1 when the part is damaged.
  return got == 0 ? 0 : DOCX_ERR_XML;
}

std::string DocxPackage::ResolveTarget(const std::string& sourcePart, const std::string& target) {
  std::string raw = target.substr(0, target.find_first_of("#?"));
  if (raw.empty()) return "";
  // A scheme ("http:", "file:", "C:") makes the target something outside the package.
  size_t colon = raw.find(':');
  // A colon before the first slash, or with no slash at all, marks a scheme. "C:/x" is rejected,
  // while "a/b:c" is kept.
  if (colon != std::string::npos && raw.find('/') > colon) return "";
  // Decoding before splitting means an encoded slash or ".." is handled like a literal one.
  std::string decoded = common::PercentDecode(raw);
  for (char& c : decoded) {
    if (c == '\0') return "";
    if (c == '\\') c = '/';
  }
  std::vector<std::string> segments;
  // A relative target starts from the source part's folder; a leading slash starts from the root.
  if (decoded[0] != '/') {
    std::string folder = common::FolderOf(sourcePart);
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
      // For example, source "word/document.xml" with target "../../x": the first ".." empties
      // [word], and the second returns "".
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
  // For example, "word/document.xml" maps to "word/_rels/document.xml.rels", and the package
  // itself maps to "_rels/.rels".
  std::string relsPart = sourcePart.empty() ? "_rels/.rels" : [&] {
    std::string folder = common::FolderOf(sourcePart);
    std::string name = sourcePart.substr(folder.empty() ? 0 : folder.size() + 1);
    return (folder.empty() ? std::string() : folder + "/") + "_rels/" + name + ".rels";
  }();
  if (!HasPart(relsPart)) return 0;
  std::string xml;
  if (int rc = ReadPart(relsPart, kMaxRelationshipsSize, &xml)) return rc;
  XmlReader reader;
  if (!reader.OpenMemory(xml.data(), xml.size())) return DOCX_ERR_XML;
  int rc;
  while ((rc = reader.Read()) == 1) {
    if (!reader.IsStartElement() || std::strcmp(reader.LocalName(), "Relationship") != 0) continue;
    std::string id = reader.Attribute("Id");
    // Entries without an Id are skipped. When ids repeat, emplace keeps the first one.
    if (id.empty()) continue;
    Relationship rel;
    rel.type = reader.Attribute("Type");
    std::string mode = reader.Attribute("TargetMode");
    // External targets keep an empty target, so they never name a part.
    if (mode != "External") rel.target = ResolveTarget(sourcePart, reader.Attribute("Target"));
    out->emplace(id, rel);
  }
  return rc == 0 ? 0 : DOCX_ERR_XML;
}

std::string DocxPackage::FindMainDocument(int* error) const {
  std::map<std::string, Relationship> rels;
  *error = ReadRelationships("", &rels);
  if (*error) return "";
  // The map is ordered by id, so the lowest id whose target exists wins.
  for (const auto& entry : rels) {
    const Relationship& rel = entry.second;
    if (EndsWith(rel.type, kOfficeDocumentType) && !rel.target.empty() && HasPart(rel.target))
      return rel.target;
  }
  *error = DOCX_ERR_NO_DOCUMENT;
  return "";
}

}  // namespace heather
