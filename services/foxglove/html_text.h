// Writing archive and file-system texts into the tree and index pages.
#ifndef FOXGLOVE_HTML_TEXT_H
#define FOXGLOVE_HTML_TEXT_H

#include <string>

// Appends text for an HTML page whose declared charset is not UTF-8: UTF-8
// characters beyond ASCII become character references (legacy 8-bit text and
// ASCII stay as they are), and & < > " become entities. With keepReferences
// (text taken from an HTML file) a well-formed character reference stays as
// written: it shows as the character it stands for and can make no markup.
void AppendHtmlText(std::string& out, const char* text, bool keepReferences);

// The link of a contents entry (an HTML attribute value: its character
// references are decoded) when it is a relative path inside the output
// folder; false for anything else (a scheme such as "javascript:" or
// "http:", an absolute path, a ".." part, plain or percent-encoded).
bool FolderLink(const char* local, std::string& link);

// Appends a relative URL. Non-ASCII bytes of UTF-8 text are percent-encoded
// (legacy 8-bit text stays), and so are " < >, which would end the
// attribute; & becomes an entity. With forPath the text is a file-system name:
// every byte that would change the URL's meaning (" # % ? & < > \ controls,
// non-ASCII) is percent-encoded.
void AppendUrl(std::string& out, const char* text, bool forPath);

#endif
