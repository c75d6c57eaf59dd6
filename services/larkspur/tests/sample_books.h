// Sample books made through the builder, for the developer tool and the
// epubcheck tests: text with "&", control bytes and CJK, inline images, image
// pages, a PNG cover, two images of one name, an imported HTML page.
#ifndef LARKSPUR_TESTS_SAMPLE_BOOKS_H
#define LARKSPUR_TESTS_SAMPLE_BOOKS_H

#include <string>
#include <vector>

struct SampleBook {
  std::string name;    // file name of the book
  std::string path;    // where it was written
  int result = -1;     // 0 when the builder made it
  std::string failed;  // the step that failed
};

// Builds every sample book into outDir, with images from imageDir (the
// corpus's html/site/images) and scratch files in workDir.
std::vector<SampleBook> BuildSampleBooks(const std::string& imageDir, const std::string& workDir,
                                         const std::string& outDir);

#endif
