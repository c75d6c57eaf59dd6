// Reads the fields of a binary structure in place, every read checked
// against the end of the bytes. A read past the end gives 0 (or no bytes) and
// sets a sticky error flag, so a caller reads a whole structure and checks
// Failed() once, instead of checking the bounds before every field.
#ifndef COMMON_BYTE_READER_H
#define COMMON_BYTE_READER_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bytes.h"

namespace common {

class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(data ? size : 0) {}
  explicit ByteReader(const std::vector<uint8_t>& bytes) : ByteReader(bytes.data(), bytes.size()) {}

  bool Failed() const { return failed_; }
  size_t Size() const { return size_; }
  size_t Position() const { return position_; }
  size_t Left() const { return size_ - position_; }

  // Moves to an offset from the start; one past the end fails.
  void Seek(size_t offset) {
    if (offset > size_) Fail();
    else position_ = offset;
  }
  void Skip(size_t n) { Take(n); }

  uint8_t U8() {
    const uint8_t* p = Take(1);
    return p ? *p : 0;
  }
  uint16_t Be16() {
    const uint8_t* p = Take(2);
    return p ? ReadBe16(p) : 0;
  }
  uint32_t Be32() {
    const uint8_t* p = Take(4);
    return p ? ReadBe32(p) : 0;
  }
  uint32_t Le32() {
    const uint8_t* p = Take(4);
    return p ? ReadLe32(p) : 0;
  }
  // The next n bytes in place; null (and the flag) when fewer are left.
  const uint8_t* Bytes(size_t n) { return Take(n); }

 private:
  const uint8_t* Take(size_t n) {
    if (failed_ || n > size_ - position_) {
      Fail();
      return nullptr;
    }
    const uint8_t* p = data_ + position_;
    position_ += n;
    return p;
  }
  // Once failed, every later read fails too: nothing read after a gap is trusted.
  void Fail() {
    failed_ = true;
    position_ = size_;
  }

  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
  bool failed_ = false;
};

}  // namespace common

#endif
