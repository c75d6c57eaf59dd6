// libFuzzer target: bytes as a contents file, parsed in memory and written as
// the tree page.
#include "fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Check(fuzz::RunHhc(fuzz::Scratch(), data, size));
  return 0;
}
