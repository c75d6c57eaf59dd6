/*
 * Converts text between the toolkit's wide strings and UTF-8 for the service side. Keeps file-name
 * bytes that are not UTF-8 as private code points so they survive and can be shown. Formats
 * numbers independently of the locale.
 */
#include "core/service_text.h"

#include <charconv>

#include "common/utf8.h"

namespace {

// Where the toolkit keeps the bytes of a file name that are not UTF-8.
constexpr wxUint32 kKeptByte = 0x100000;

bool IsKeptByte(wxUint32 code) { return code >= kKeptByte && code <= kKeptByte + 0xff; }

}  // namespace

std::string ToServiceText(const wxString& text) {
  wxScopedCharBuffer narrow = text.utf8_str();
  return std::string(narrow.data(), narrow.length());
}

wxString FromServiceText(const char* text) {
  if (!text) return wxString();
  return wxString::FromUTF8(text);
}

// The bytes are walked one UTF-8 sequence at a time. A length of 0 means no valid character starts
// there, so that single byte is kept as U+100000 plus the byte (0xE9 becomes U+1000E9) and the
// walk moves on by one.
wxString FromFileNameBytes(const std::string& bytes) {
  wxString name;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t left = bytes.size();
  while (left > 0) {
    size_t n = common::Utf8SequenceLength(p, left);
    if (n == 0) {
      name += wxUniChar(kKeptByte + *p);
      n = 1;
    } else {
      name += wxString::FromUTF8(reinterpret_cast<const char*>(p), n);
    }
    p += n;
    left -= n;
  }
  return name;
}

bool HoldsNonUtf8Bytes(const wxString& name) {
  for (wxUniChar c : name)
    if (IsKeptByte(c.GetValue())) return true;
  return false;
}

wxString ShownFileName(const wxString& name) {
  wxString shown;
  for (wxUniChar c : name) {
    // A kept byte is shown as two upper-case hex digits, so U+1000E9 prints as \xE9.
    if (IsKeptByte(c.GetValue())) shown += wxString::Format("\\x%02X", static_cast<unsigned>(c.GetValue() - kKeptByte));
    else shown += c;
  }
  return shown;
}

wxString FormatFixed(double value, int precision) {
  char buffer[64];
  // to_chars ignores the C locale, so the decimal point is always ".". A buffer too small or a
  // failed conversion gives the empty text.
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
  if (result.ec != std::errc()) return wxString();
  return wxString::FromAscii(buffer, static_cast<size_t>(result.ptr - buffer));
}
