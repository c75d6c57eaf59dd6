#include "huff_cdic_decoder.h"

#include <algorithm>
#include <cstring>

#include "common/byte_reader.h"
#include "common/bytes.h"

namespace {

// 32 bits from bit position `pos`, most significant first; zeros past the data.
uint32_t Peek32(const uint8_t* data, size_t length, size_t pos) {
  size_t byte = pos >> 3;
  uint64_t v = 0;
  if (byte + 5 <= length) {
    v = uint64_t{common::ReadBe32(data + byte)} << 8 | data[byte + 4];
  } else {
    for (size_t k = 0; k < 5; ++k) v = v << 8 | (byte + k < length ? data[byte + k] : 0);  // the last bytes
  }
  return static_cast<uint32_t>(v >> (8 - (pos & 7)));
}

const int kMaxDepth = 32;

}  // namespace

void HuffCdicDecoder::Init(const std::vector<uint8_t>& huff,
                           const std::vector<std::vector<uint8_t>>& cdics) {
  failed = true;
  cdicBlock.clear();
  cdicRecords.clear();
  if (cdics.empty()) return;
  // The HUFF record: "HUFF", its header length, an unknown field, then where
  // its two tables lie: 256 cache entries and 64 base values.
  common::ByteReader tables(huff);
  tables.Seek(16);
  uint32_t cacheOffset = tables.Be32();
  uint32_t baseOffset = tables.Be32();
  tables.Seek(cacheOffset);
  for (uint32_t& entry : cacheTable) entry = tables.Le32();
  tables.Seek(baseOffset);
  for (uint32_t& base : baseTable) base = tables.Le32();
  if (tables.Failed()) return;
  for (uint32_t entry : cacheTable)
    if ((entry & 0x1F) == 0) return;  // a code length of 0 cannot be decoded
  // The first CDIC record: "CDIC", its header length, the entry count, then
  // the code bits that split an index into record and entry.
  common::ByteReader cdic(cdics[0]);
  cdic.Seek(12);
  codeBits = cdic.Be32();
  if (cdic.Failed() || codeBits == 0 || codeBits > 16) return;  // u16 entry positions: at most 2^16 entries
  size_t total = 0;
  for (const auto& r : cdics) total += r.size();
  cdicBlock.reserve(total);
  for (const auto& r : cdics) {
    cdicRecords.push_back(cdicBlock.size());
    cdicBlock.insert(cdicBlock.end(), r.begin(), r.end());
  }
  cdicRecords.push_back(cdicBlock.size());
  failed = false;
}

bool HuffCdicDecoder::Entry(uint32_t index, const uint8_t** data, size_t* length,
                            bool* literal) const {
  size_t record = index >> codeBits;
  size_t entry = index & ((1u << codeBits) - 1);
  if (record + 1 >= cdicRecords.size()) return false;
  size_t start = cdicRecords[record];
  // After the 16-byte header, a table of entry positions; at each position
  // a 16-bit head (the literal flag and the length) and the bytes.
  common::ByteReader r(cdicBlock.data() + start, cdicRecords[record + 1] - start);
  r.Seek(16 + 2 * entry);
  r.Seek(16 + size_t(r.Be16()));
  uint16_t head = r.Be16();
  const uint8_t* bytes = r.Bytes(head & 0x7FFF);
  if (r.Failed()) return false;
  *data = bytes;
  *length = head & 0x7FFF;
  *literal = (head & 0x8000) != 0;
  return true;
}

void HuffCdicDecoder::Unpack(const uint8_t* bits, size_t length, int depth) {
  if (depth > kMaxDepth) {
    failed = true;
    stopped = true;
    return;
  }
  const size_t bitCount = length * 8;
  size_t pos = 0;
  while (pos < bitCount && !stopped) {
    if (budget == 0) {
      failed = true;
      stopped = true;
      return;
    }
    --budget;
    uint32_t x = Peek32(bits, length, pos);
    uint32_t e = cacheTable[x >> 24];
    uint32_t n = e & 0x1F;
    uint32_t code = x >> (32 - n);
    uint32_t largest;
    if (e & 0x80) {
      largest = e >> 8;
    } else {
      while (code < baseTable[2 * n - 2]) {
        if (++n > 32) {
          failed = true;
          stopped = true;
          return;
        }
        code = static_cast<uint32_t>(uint64_t(x) >> (32 - n));
      }
      largest = baseTable[2 * n - 1];
    }
    pos += n;
    if (pos > bitCount) return;
    const uint8_t* data;
    size_t size;
    bool literal;
    if (largest < code || !Entry(largest - code, &data, &size, &literal)) {
      failed = true;
      stopped = true;
      return;
    }
    if (literal) {
      if (size > size_t(outLimit - outCursor)) {
        // Fill what still fits; the record is full.
        size = outLimit - outCursor;
        std::memcpy(outCursor, data, size);
        outCursor += size;
        stopped = true;
        return;
      }
      std::memcpy(outCursor, data, size);
      outCursor += size;
    } else {
      Unpack(data, size, depth + 1);
    }
  }
}

size_t HuffCdicDecoder::DecompressRecord(const uint8_t* input, size_t inputLength,
                                         uint8_t* output, size_t outputSize) {
  if (inputLength == 0 || failed || !output) return 0;
  outStart = outCursor = output;
  outLimit = output + outputSize;
  // Work for one record: enough for any real dictionary, bounded for a hostile one.
  budget = std::min(64 * outputSize + 4096, bookBudget);
  const size_t granted = budget;
  stopped = false;
  Unpack(input, inputLength, 0);
  bookBudget -= granted - budget;
  return static_cast<size_t>(outCursor - outStart);
}
