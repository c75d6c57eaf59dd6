// Extracting every object of a CHM into an output folder, confined to it.
// Runs in the extraction helper only: chmlib is not safe on damaged files.
#ifndef FOXGLOVE_CHM_EXTRACT_H
#define FOXGLOVE_CHM_EXTRACT_H

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

struct chmFile;
struct chmUnitInfo;

struct ExtractContext {
  ExtractContext() = default;
  ~ExtractContext();
  ExtractContext(const ExtractContext&) = delete;
  ExtractContext& operator=(const ExtractContext&) = delete;

  char* root = nullptr;  // malloc'ed copy of the output folder path
  int rootFd = -1;       // the output folder, open
  std::string hhcPath;   // last extracted object whose path holds ".hhc" or ".HHC"
  bool failed = false;   // a file could not be made or written whole
  // Bytes of the compressed section that its reset table covers
  // (CheckCompression); compressed objects must lie inside.
  uint64_t compressedSize = 0;
  // The folder of the last file written, kept open: objects come in name
  // order, so files of one folder follow each other.
  std::string lastDir;
  int lastDirFd = -1;
  std::vector<unsigned char> buffer;
  // Every object seen: a directory that lists one twice walks in a loop.
  std::unordered_set<std::string> seen;
};

// Checks the compressed section's tables that chmlib trusts (window size,
// reset interval, block length, the compressed length of every block) before
// any object is read; sets context.compressedSize. False for a damaged file.
bool CheckCompression(chmFile* chm, ExtractContext& context);

// chmlib's enumeration callback: 1 goes on, 0 stops the enumeration.
int ExtractCallback(chmFile* chm, chmUnitInfo* object, void* context);

#endif
