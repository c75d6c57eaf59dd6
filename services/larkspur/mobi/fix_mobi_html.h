// Prepares the HTML that the MOBI reader writes: image references become file
// names, the cover takes the place of an `image` element, the file is saved as UTF-8.
#ifndef LARKSPUR_FIX_MOBI_HTML_H
#define LARKSPUR_FIX_MOBI_HTML_H

#include <libxml/HTMLparser.h>

#include <string>
#include <vector>

// 0, 402 (no file), 404 (cannot be parsed) or 417 (cannot be saved). `images`:
// entry 0 the cover ("" when none, and emptied when the cover is placed
// inline), entry n the file of the n-th image record ("" when it was no image).
int FixMobiHtml(const char* path, const char* encoding, std::vector<std::string>& images);

// The fixes of FixMobiHtml on a document parsed already (with kMobiHtmlOptions).
void FixMobiDocument(xmlDocPtr doc, std::vector<std::string>& images);

// The document that saving `doc` as UTF-8 HTML and parsing the file again
// (as the HTML import does) would give, mostly without the round trip; it
// takes `doc` over. Null when the saved text cannot be parsed again.
xmlDocPtr AsSavedAndRead(xmlDocPtr doc);

// How the reader's HTML is parsed: blank nodes dropped, no reports, no network.
constexpr int kMobiHtmlOptions = HTML_PARSE_NOBLANKS | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;

#endif
