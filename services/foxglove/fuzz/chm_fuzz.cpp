// libFuzzer target: bytes as a CHM through ChmToHtml, so through the
// extraction helper (chmlib), the contents parser and the tree page.
#include "fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Check(fuzz::RunChm(fuzz::Scratch(), data, size));
  return 0;
}
