// HUFF/CDIC (Huffman codes into a phrase dictionary) text decompression of MOBI records.
#ifndef LARKSPUR_HUFF_CDIC_DECODER_H
#define LARKSPUR_HUFF_CDIC_DECODER_H

#include <cstddef>
#include <cstdint>
#include <vector>

class HuffCdicDecoder {
 public:
  // `huff` is the HUFF record, `cdics` the CDIC records that follow it, each
  // at its real length. A broken table sets `failed`.
  void Init(const std::vector<uint8_t>& huff, const std::vector<std::vector<uint8_t>>& cdics);
  // Decodes one record (trailing entries already removed) into `output`; returns
  // the number of bytes written. Once `failed` is set every record gives 0.
  size_t DecompressRecord(const uint8_t* input, size_t inputLength, uint8_t* output,
                          size_t outputSize);
  bool Failed() const { return failed; }
  // Codes the whole book may take, over all its records (every record has its own limit too).
  void SetBookBudget(size_t codes) { bookBudget = codes; }

 private:
  void Unpack(const uint8_t* bits, size_t length, int depth);
  bool Entry(uint32_t index, const uint8_t** data, size_t* length, bool* literal) const;

  uint32_t codeBits = 0;
  uint32_t cacheTable[256] = {};
  uint32_t baseTable[64] = {};
  std::vector<uint8_t> cdicBlock;
  std::vector<size_t> cdicRecords;  // start of each CDIC record in the block, then the end
  uint8_t* outStart = nullptr;
  uint8_t* outLimit = nullptr;
  uint8_t* outCursor = nullptr;
  size_t budget = 0;  // codes left for this record; a branching dictionary cannot run away
  size_t bookBudget = SIZE_MAX;  // codes left for the book, so many records cannot either
  bool stopped = false;
  bool failed = true;
};

#endif
