// Prepares the HTML that the MOBI reader writes: image references become file
// names, the cover takes the place of an `image` element, the file is saved as UTF-8.
#ifndef LARKSPUR_FIX_MOBI_HTML_H
#define LARKSPUR_FIX_MOBI_HTML_H

#include <string>
#include <vector>

// 0, 402 (no file), 404 (cannot be parsed) or 417 (cannot be saved). `images`:
// entry 0 the cover ("" when none, and emptied when the cover is placed
// inline), entry n the file of the n-th image record ("" when it was no image).
int FixMobiHtml(const char* path, const char* encoding, std::vector<std::string>& images);

#endif
