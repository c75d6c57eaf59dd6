// Fixed-size numbers read from bytes: big-endian as PalmDB and MOBI store
// them, little-endian where a format stores that.
#ifndef COMMON_BYTES_H
#define COMMON_BYTES_H

#include <cstdint>

namespace common {

inline uint16_t ReadBe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

inline uint32_t ReadBe32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

inline uint16_t ReadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[1] << 8 | p[0]); }

inline uint32_t ReadLe32(const uint8_t* p) {
  return uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

}  // namespace common

#endif
