// The zip package of a DOCX file: its parts and relationships. Part names and
// relationship targets come from the file, so they are resolved inside the
// package only; nothing outside it is ever named by them.
#ifndef HEATHER_DOCX_PACKAGE_H
#define HEATHER_DOCX_PACKAGE_H

#include <cstdint>
#include <map>
#include <string>

struct zip;
struct zip_file;

namespace heather {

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
  // Opens a part for streaming; null when missing. Close it with zip_fclose.
  zip_file* OpenPart(const std::string& name) const;
  // Uncompressed size of a part, -1 when missing.
  int64_t PartSize(const std::string& name) const;
  // Reads a whole part of at most maxSize bytes; false when missing, larger or unreadable.
  bool ReadPart(const std::string& name, size_t maxSize, std::string* out) const;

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
