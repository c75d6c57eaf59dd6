// The zip package of a DOCX file: its parts and relationships. Part names and
// relationship targets come from the file, so they are resolved inside the
// package only; nothing outside it is ever named by them.
#ifndef HEATHER_DOCX_PACKAGE_H
#define HEATHER_DOCX_PACKAGE_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>

struct zip;
struct zip_file;

namespace heather {

// How far a part may inflate before reading it stops with DOCX_ERR_TOO_LARGE:
// kMaxInflateRatio times its compressed size (a part that inflates to less
// than kRatioFloor is not held to the ratio), and never past kMaxPartSize.
// Real documents inflate ten or twenty times; a zip bomb a thousand.
constexpr uint64_t kMaxInflateRatio = 100;
constexpr uint64_t kRatioFloor = 1ull << 20;
constexpr uint64_t kMaxPartSize = 128ull << 20;

// One part opened for reading, whatever sizes its zip entry states.
class PartReader {
 public:
  PartReader(zip_file* file, uint64_t limit) : file_(file), limit_(limit) {}
  ~PartReader();
  PartReader(const PartReader&) = delete;
  PartReader& operator=(const PartReader&) = delete;

  // Up to size bytes; 0 at the end; -1 when the part is damaged or inflates
  // past its bound (tooLarge()).
  int64_t Read(void* buffer, size_t size);
  bool tooLarge() const { return tooLarge_; }

 private:
  zip_file* file_;
  uint64_t limit_;
  uint64_t done_ = 0;
  bool tooLarge_ = false;
};

struct Relationship {
  std::string type;    // full type URI
  std::string target;  // resolved part name, "" when external or escaping
};

class DocxPackage {
 public:
  DocxPackage() = default;
  ~DocxPackage();
  DocxPackage(const DocxPackage&) = delete;
  DocxPackage& operator=(const DocxPackage&) = delete;

  // 0, DOCX_ERR_NOT_ZIP.
  int Open(const std::string& path);
  void Close();

  bool HasPart(const std::string& name) const { return Locate(name) >= 0; }
  // Opens a part for streaming within its bound; null when missing.
  std::unique_ptr<PartReader> OpenPart(const std::string& name) const;
  // Uncompressed size of a part as its entry states it, -1 when missing.
  int64_t PartSize(const std::string& name) const;
  // Reads a whole part of at most maxSize bytes: 0, or DOCX_ERR_TOO_LARGE past
  // maxSize or the part's bound, or DOCX_ERR_XML when it is missing or damaged.
  int ReadPart(const std::string& name, size_t maxSize, std::string* out) const;

  // Relationships of a part ("" for the package itself) by id. DOCX_ERR_XML when
  // the relationship part is not well-formed; a missing one is no relationships.
  int ReadRelationships(const std::string& sourcePart, std::map<std::string, Relationship>* out) const;

  // The main document part through the package relationships, "" when none.
  std::string FindMainDocument(int* error) const;

  // Resolves a relationship target against the part it belongs to; "" when the
  // target is external (has a scheme), empty, or climbs above the package root.
  static std::string ResolveTarget(const std::string& sourcePart, const std::string& target);

 private:
  int64_t Locate(const std::string& name) const;

  zip* archive_ = nullptr;
};

}  // namespace heather

#endif
