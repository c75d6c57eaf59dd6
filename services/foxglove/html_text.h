// Writing archive and file-system texts into the tree and index pages.
#ifndef FOXGLOVE_HTML_TEXT_H
#define FOXGLOVE_HTML_TEXT_H

#include <string>

// Appends text for an HTML page whose declared charset is not UTF-8: UTF-8
// characters beyond ASCII become character references (legacy 8-bit text and
// ASCII stay as they are). With escapeMarkup, & < > " become entities too.
void AppendHtmlText(std::string& out, const char* text, bool escapeMarkup);

// Appends a relative URL. Non-ASCII bytes of UTF-8 text are percent-encoded
// (legacy 8-bit text stays), and so are " < >, which would end the
// attribute. With forPath the text is a file-system name:
// every byte that would change the URL's meaning (" # % ? & < > \ controls,
// non-ASCII) is percent-encoded.
void AppendUrl(std::string& out, const char* text, bool forPath);

#endif
