// HUFF/CDIC decompression in memory. The first byte is the number of CDIC
// records (below 32); then chunks of a 4-byte big-endian length and as many
// bytes: the HUFF record, the CDIC records, and text records to the end.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "mobi/huff_cdic_decoder.h"

namespace {

bool Chunk(const uint8_t*& data, size_t& size, std::vector<uint8_t>* out) {
  if (size < 4) return false;
  size_t length = size_t{data[0]} << 24 | size_t{data[1]} << 16 | size_t{data[2]} << 8 | data[3];
  data += 4;
  size -= 4;
  if (length > size) length = size;
  out->assign(data, data + length);
  data += length;
  size -= length;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t cdicCount = data[0] % 32;
  ++data;
  --size;
  std::vector<uint8_t> huff;
  if (!Chunk(data, size, &huff)) return 0;
  std::vector<std::vector<uint8_t>> cdics(cdicCount);
  for (auto& cdic : cdics)
    if (!Chunk(data, size, &cdic)) return 0;
  HuffCdicDecoder decoder;
  decoder.Init(huff, cdics);
  // Output of a record as a book's header sizes it, with a guard byte after it.
  const size_t outputSize = 4096;
  std::vector<uint8_t> out(outputSize + 1);
  std::vector<uint8_t> record;
  while (Chunk(data, size, &record)) {
    out[outputSize] = 0xA5;
    size_t written = decoder.DecompressRecord(record.data(), record.size(), out.data(), outputSize);
    if (written > outputSize || out[outputSize] != 0xA5) std::abort();
  }
  return 0;
}
