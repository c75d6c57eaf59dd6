#include "palmdoc.h"

#include <cstring>

namespace {

// One size value read backward from `end`: at most 4 bytes, lowest 7 bits last.
size_t BackwardValue(const uint8_t* record, size_t end) {
  size_t value = 0;
  int shift = 0;
  for (int i = 0; i < 4 && end > 0; ++i) {
    uint8_t b = record[--end];
    value |= static_cast<size_t>(b & 0x7F) << shift;
    shift += 7;
    if (b & 0x80) break;
  }
  return value;
}

}  // namespace

size_t DecompressPalmDoc(const uint8_t* in, size_t inLen, uint8_t* out, size_t outSize, bool* whole) {
  size_t i = 0, o = 0;
  // A token that runs past the input or the output stops the record short.
  auto stop = [&]() {
    if (whole) *whole = false;
    return o;
  };
  if (whole) *whole = true;
  while (i < inLen && o < outSize) {
    uint8_t b = in[i++];
    if (b < 0x80) {
      if (b == 0 || b > 8) {
        out[o++] = b;
        continue;
      }
      // A run of b literal bytes.
      if (i + b > inLen || o + b > outSize) return stop();
      std::memcpy(out + o, in + i, b);
      i += b;
      o += b;
    } else if (b >= 0xC0) {
      if (o + 2 > outSize) return stop();
      out[o++] = ' ';
      out[o++] = b ^ 0x80;
    } else {
      if (i >= inLen) return stop();
      uint8_t c = in[i++];
      size_t distance = ((static_cast<size_t>(b) << 8 | c) >> 3) & 0x7FF;
      size_t length = (c & 7) + 3;
      if (o + length > outSize) return stop();
      // A pair that reaches before the start of the record (or names no
      // byte at all) is no text any encoder makes: the record is corrupt.
      if (distance == 0 || distance > o) return stop();
      if (distance >= length && o + 16 <= outSize) {
        // All the bytes read lie before the ones written: one copy of the
        // most a pair gives, the bytes past its length written again later.
        uint8_t bytes[16];
        std::memcpy(bytes, out + o - distance, 16);
        std::memcpy(out + o, bytes, 16);
        o += length;
      } else {
        // Byte by byte, so that overlapping copies repeat.
        for (size_t k = 0; k < length; ++k, ++o) out[o] = out[o - distance];
      }
    }
  }
  if (i < inLen && whole) *whole = false;  // the output filled before the input ended
  return o;
}

size_t TrailingEntriesSize(const uint8_t* record, size_t length, uint32_t extraFlags) {
  size_t size = 0;
  for (uint32_t flags = extraFlags >> 1; flags != 0 && size < length; flags >>= 1) {
    if (flags & 1) size += BackwardValue(record, length - size);
  }
  if (size >= length) return length;
  // The multibyte overlap sits innermost: its low two bits count the extra bytes.
  if (extraFlags & 1) size += (record[length - size - 1] & 3) + 1;
  return size < length ? size : length;
}
