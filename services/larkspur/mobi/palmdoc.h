// PalmDOC (LZ77 with space pairs) text decompression of MOBI records.
#ifndef LARKSPUR_PALMDOC_H
#define LARKSPUR_PALMDOC_H

#include <cstddef>
#include <cstdint>

// Decodes `inputLength` bytes into `output` (at most `outputSize` bytes) and
// returns the number of bytes written. Broken input (a token cut off, or a
// back-reference before the start of the output) stops the decoding there;
// `whole` (may be null) tells whether every byte of the input was decoded.
size_t DecompressPalmDoc(const uint8_t* input, size_t inputLength, uint8_t* output,
                         size_t outputSize, bool* whole = nullptr);

// Size of the trailing entries that the extra-data flags announce at the end
// of a text record (the multibyte bit 0 included). Never more than `length`.
size_t TrailingEntriesSize(const uint8_t* record, size_t length, uint32_t extraFlags);

#endif
