/*
 * Works byte by byte: bytes of multi-byte UTF-8 sequences never match the four cases and pass
 * through unchanged.
 */
#include "xml_text.h"

namespace bracken {

void AppendEscaped(std::string& out, const std::string& text) {
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
}

}  // namespace bracken
