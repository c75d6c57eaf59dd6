/*
 * Measures one UTF-8 sequence under either a strict rule or a lead-byte-only rule. IsValidUtf8
 * walks a buffer sequence by sequence with that measure. Utf8SafeCut instead backs a byte limit
 * off a split sequence using only continuation-byte tests.
 */
#include "utf8.h"

namespace common {

size_t Utf8SequenceLength(const unsigned char* p, size_t left, Utf8Check check) {
  if (left == 0) return 0;
  const unsigned char c = p[0];
  if (c < 0x80) return 1;
  size_t len;
  uint32_t min = 0;
  if (check == Utf8Check::kLeadBytes) {
    if (c < 0xC0) return 0;
    len = c <= 0xDF ? 2 : c <= 0xEF ? 3 : c <= 0xF7 ? 4 : (c == 0xFC || c == 0xFD) ? 6 : 5;
  } else if (c >= 0xC2 && c <= 0xDF) {
    // C0 and C1 can only start overlong forms, and F5 and above only values past U+10FFFF, so
    // strict mode refuses them. min catches the rest of the overlong forms: E0 80 80 decodes to 0,
    // which is below 0x800.
    len = 2, min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3, min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4, min = 0x10000;
  } else {
    return 0;
  }
  if (left < len) return 0;
  // The lead byte keeps 7 minus len payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
  // four.
  uint32_t code = c & (0x3F >> (len - 1));
  for (size_t i = 1; i < len; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    code = (code << 6) | (p[i] & 0x3F);
  }
  if (check == Utf8Check::kStrict && (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)))
    return 0;
  return len;
}

bool IsValidUtf8(const char* bytes, size_t size, Utf8Check check) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes);
  size_t i = 0;
  while (i < size) {
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    size_t len = Utf8SequenceLength(p + i, size - i, check);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

size_t Utf8SafeCut(const char* bytes, size_t size, size_t limit) {
  if (size <= limit) return size;
  size_t cut = limit;
  // Step back over continuation bytes to the start of the sequence that the
  // limit splits.
  while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80 && limit - cut < 4) --cut;
  // bytes[limit] is the first byte left out, and the loop steps back at most three bytes from it.
  // A byte still marked as continuation after that means no lead is near, so the limit stands.
  // With E2 82 AC at bytes 3 to 5 and limit 5, the cut is 3.
  if ((static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) return limit;  // not UTF-8 here
  return cut;
}

}  // namespace common
