// The pages of a CHM's HTML folder: the expandable tree page frame.html and
// the two-frame index page beside the folder.
#ifndef FOXGLOVE_LIST_FILE_H
#define FOXGLOVE_LIST_FILE_H

#include <cstdio>
#include <string>

#include "hhc_parser.h"

class ListFile {
 public:
  ListFile() = default;
  ~ListFile();
  ListFile(const ListFile&) = delete;
  ListFile& operator=(const ListFile&) = delete;

  // Opens the page and writes its head; nothing is written when it cannot be opened.
  void Init(const char* path, const char* title);
  // 704 when the page is not open, else writes the tree and gives 0.
  int AddRecord(const HHCNode* root);
  // Writes the closing tags and closes the page; 704 when a write failed.
  int ClearUp();

 private:
  void Write(const std::string& text);

  FILE* file = nullptr;
  bool failed = false;
};

// Writes the index page: the title and a left frame showing frameSource (a
// relative file path) beside a frame named "body". 704 when the page cannot
// be written whole (a page cut short is removed), else 0.
int GenIndexFile(const char* path, const char* title, const char* frameSource);
// The text of that page.
std::string IndexPageText(const char* title, const char* frameSource);

#endif
