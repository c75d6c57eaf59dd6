// libFuzzer target: bytes as an HTML page imported into a book (HTML parse,
// clean-up, confined copies of stylesheets and images, links between imported
// pages, packing); a file one folder above the page must never reach the book.
#include "fuzz_main.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = fuzz::PrepareHtmlFolder(fuzz::Scratch());
  if (!ready) std::abort();
  fuzz::Check(fuzz::RunHtmlImport(fuzz::Scratch(), data, size));
  return 0;
}
