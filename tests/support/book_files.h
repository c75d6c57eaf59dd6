// Reading back the books the services write, for tests: members through
// unzip, the pages in spine order, the images, and folder listings.
#ifndef TESTS_SUPPORT_BOOK_FILES_H
#define TESTS_SUPPORT_BOOK_FILES_H

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <sstream>
#include <string>
#include <vector>

#include "platform.h"
#include "test_folder.h"

// What a program prints; scratch is a folder for its output file.
inline std::string RunTool(const std::vector<std::string>& argv, const std::string& scratch) {
  os::ProcessOptions options;
  options.outputFile = scratch + "/run.txt";
  os::RunProcess(argv, options);
  std::string text = ReadFile(options.outputFile);
  std::remove(options.outputFile.c_str());
  return text;
}

// A member of the book (unzip patterns allowed: several members come joined).
inline std::string BookMember(const std::string& epub, const std::string& member, const std::string& scratch) {
  return RunTool({"unzip", "-p", epub, member}, scratch);
}

// The book's pages in spine order.
inline std::vector<std::string> BookPages(const std::string& epub, const std::string& scratch) {
  std::string opf = BookMember(epub, "OEBPS/content.opf", scratch);
  std::vector<std::string> pages;
  for (size_t at = opf.find("<itemref"); at != std::string::npos; at = opf.find("<itemref", at + 1)) {
    size_t start = opf.find("idref=\"", at) + 7;
    pages.push_back(BookMember(epub, "OEBPS/" + opf.substr(start, opf.find('"', start) - start) + ".html", scratch));
  }
  return pages;
}

inline std::vector<std::string> BookImages(const std::string& epub, const std::string& scratch) {
  std::vector<std::string> images;
  std::istringstream lines(RunTool({"unzip", "-Z1", epub}, scratch));
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("OEBPS/images/", 0) == 0 && line.size() > 13) images.push_back(line);
  return images;
}

// The names in a folder, sorted.
inline std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

#endif
