// Builds the sample books through the EPUB builder so they can be checked
// from a shell:  larkspur_sample_books OUTDIR [IMAGEDIR]
//   java -jar /usr/share/java/epubcheck.jar OUTDIR/text.epub
#include "sample_books.h"

#include "nettle.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTDIR [IMAGEDIR]\n", argv[0]);
    return 2;
  }
  std::string out = argv[1];
  std::string images = argc > 2 ? argv[2] : std::string(CONVERTER_CORPUS_DIR) + "/html/site/images";
  if (!MVIsFileOrDirExists(out.c_str())) MVMkdir(out.c_str());
  char pattern[] = "/tmp/larkspur_samples_XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  int failures = 0;
  for (const SampleBook& book : BuildSampleBooks(images, pattern, out)) {
    if (book.result == 0) {
      std::printf("%s\n", book.path.c_str());
    } else {
      std::printf("%s: %s failed with %d\n", book.name.c_str(), book.failed.c_str(), book.result);
      ++failures;
    }
  }
  MVDeleteDir(pattern);
  return failures ? 1 : 0;
}
