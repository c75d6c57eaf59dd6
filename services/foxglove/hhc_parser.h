// Reads a CHM contents file (.hhc: nested HTML lists of objects) into a tree.
#ifndef FOXGLOVE_HHC_PARSER_H
#define FOXGLOVE_HHC_PARSER_H

#include <cstdio>
#include <string>
#include <vector>

// One entry of the contents tree.
struct HHCNode {
  char* name = nullptr;   // malloc'ed
  char* local = nullptr;  // malloc'ed, null when the entry has no target
  HHCNode* firstChild = nullptr;
  HHCNode* nextSibling = nullptr;
  HHCNode* parent = nullptr;
  int depth = 0;  // list nesting the entry stood at
};

class HHCParser {
 public:
  HHCParser() = default;
  ~HHCParser();
  HHCParser(const HHCParser&) = delete;
  HHCParser& operator=(const HHCParser&) = delete;

  // 703 when the file cannot be opened, else 0.
  int Init(const char* path);
  // The tree's root (its first top-level entry), null for an empty tree.
  HHCNode* GetItem();
  void CleanUp();

  // Feeds one stretch of the file; the state carries over between calls.
  void Parse(const char* text, size_t size);

 private:
  void HandleTag(const std::string& text);
  static void GetParameters(const std::string& text, std::string& name, std::string& value);
  void AddNode();

  FILE* stream = nullptr;
  int depth = 0;
  bool inQuote = false;
  bool inTag = false;
  std::string tag;
  bool inObject = false;
  std::string entryName;
  std::string entryLocal;
  HHCNode* root = nullptr;
  HHCNode* last = nullptr;
  std::vector<HHCNode*> items;
};

#endif
