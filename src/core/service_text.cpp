#include "core/service_text.h"

#include <charconv>

std::string ToServiceText(const wxString& text) {
  wxScopedCharBuffer narrow = text.utf8_str();
  return std::string(narrow.data(), narrow.length());
}

wxString FromServiceText(const char* text) {
  if (!text) return wxString();
  return wxString::FromUTF8(text);
}

wxString FormatFixed(double value, int precision) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
  if (result.ec != std::errc()) return wxString();
  return wxString::FromAscii(buffer, static_cast<size_t>(result.ptr - buffer));
}
