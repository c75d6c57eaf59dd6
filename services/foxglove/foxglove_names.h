// Where a CHM's HTML folder goes, from the index page path.
#ifndef FOXGLOVE_NAMES_H
#define FOXGLOVE_NAMES_H

#include <string>

struct OutputNames {
  std::string folder;    // the index page path without its extension
  std::string baseName;  // the index page's file name without its extension
};

// The folder and base name alone; false when the base name is empty, "." or "..".
bool SplitOutputNames(const char* indexHtmlPath, OutputNames& names);

// The extension is taken from the last path component only. False (refused)
// when the base name is empty, "." or "..", or when the folder holds the CHM (or the index page is the CHM)
// or the template folder, or lies inside the template folder: each would
// delete or copy into something that is not the output.
bool MakeOutputNames(const char* indexHtmlPath, const char* chmPath, const char* templateDir,
                     OutputNames& names);

#endif
