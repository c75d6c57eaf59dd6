// libFuzzer target: bytes as a MOBI file through the whole MOBI job (reader,
// decompression, images, HTML fix-up, import and packing).
#include "fuzz_main.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Check(fuzz::RunMobi(fuzz::Scratch(), data, size));
  return 0;
}
