// PalmDOC decompression and the trailing entries of a text record, in memory:
// the first four bytes are the extra-data flags, the fifth sets the output
// size, the rest is the record.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "mobi/palmdoc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  uint32_t flags;
  std::memcpy(&flags, data, 4);
  // Record sizes as books give them, with a guard byte after the output.
  const size_t outputSize = size_t{data[4]} * 64 + 1;
  const uint8_t* record = data + 5;
  const size_t length = size - 5;
  size_t trailing = TrailingEntriesSize(record, length, flags);
  if (trailing > length) std::abort();
  std::vector<uint8_t> out(outputSize + 1, 0xA5);
  size_t written = DecompressPalmDoc(record, length - trailing, out.data(), outputSize);
  if (written > outputSize || out[outputSize] != 0xA5) std::abort();
  return 0;
}
