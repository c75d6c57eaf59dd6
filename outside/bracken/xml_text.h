// Escaping of UTF-8 text for HTML and XML documents.
#ifndef BRACKEN_XML_TEXT_H
#define BRACKEN_XML_TEXT_H

#include <string>

namespace bracken {

// Appends text with &, <, > and " escaped.
void AppendEscaped(std::string& out, const std::string& text);

}  // namespace bracken

#endif
