// libFuzzer target: bytes as a text file through the whole text job (encoding,
// UTF-16, line chunks, paragraphs, pages, packing).
#include "fuzz_main.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Check(fuzz::RunTxt(fuzz::Scratch(), data, size));
  return 0;
}
