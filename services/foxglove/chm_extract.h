// Extracting every object of a CHM into an output folder, confined to it.
#ifndef FOXGLOVE_CHM_EXTRACT_H
#define FOXGLOVE_CHM_EXTRACT_H

#include <string>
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
  // The folder of the last file written, kept open: objects come in name
  // order, so files of one folder follow each other.
  std::string lastDir;
  int lastDirFd = -1;
  std::vector<unsigned char> buffer;
};

// The parts of an object's path below the output folder: split on "/", empty
// and "." parts dropped. False for an object that must not be written (no
// leading "/", a ".." part, a "\" in a part); archive names are outside input.
bool ObjectPathParts(const char* path, std::vector<std::string>& parts);

// Creates every missing folder of parts[0, count) below rootFd, never
// following a symbolic link. Gives an open descriptor of the innermost folder
// (rootFd duplicated when count is 0), or -1.
int MakeDirForPath(int rootFd, const std::vector<std::string>& parts, size_t count);

// chmlib's enumeration callback: 1 goes on, 0 stops the enumeration.
int ExtractCallback(chmFile* chm, chmUnitInfo* object, void* context);

#endif
