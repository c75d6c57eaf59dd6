// Every sample book of the developer tool passes epubcheck.
#include "sample_books.h"

#include "epubcheck.h"
#include "nettle.h"
#include "test_folder.h"

#include <gtest/gtest.h>

namespace {

// One temp folder serves as both the work folder and the output folder. Exactly three books are
// expected. Each must have a builder result of 0, and then epubcheck must report no errors and no
// warnings for it.
TEST(SampleBooksTest, EverySampleBookPassesEpubcheck) {
  TempFolder folder;
  std::vector<SampleBook> books =
      BuildSampleBooks(std::string(CONVERTER_CORPUS_DIR) + "/html/site/images", folder.path(), folder.path());
  ASSERT_EQ(books.size(), 3u);
  for (const SampleBook& book : books) {
    ASSERT_EQ(book.result, 0) << book.name << ": " << book.failed;
    EpubcheckResult check = RunEpubcheck(book.path);
    ASSERT_TRUE(check.ran) << check.output;
    EXPECT_EQ(check.errors, 0) << book.name << "\n" << check.output;
    EXPECT_EQ(check.warnings, 0) << book.name << "\n" << check.output;
  }
}

// A file that is not a zip must give a positive error count, so a zero count in the test above is
// a real pass.
TEST(SampleBooksTest, EpubcheckCountsErrors) {
  TempFolder folder;
  WriteFile(folder / "broken.epub", "not a zip");
  EpubcheckResult check = RunEpubcheck(folder / "broken.epub");
  ASSERT_TRUE(check.ran) << check.output;
  EXPECT_GT(check.errors, 0);
}

}  // namespace
