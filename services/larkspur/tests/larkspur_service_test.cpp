// The exported table, through the shared library.
#include "epub_service.h"

#include "epubcheck.h"
#include "nettle.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

namespace {

class EpubServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { service_ = CreateEpubService(); ASSERT_NE(service_, nullptr); }
  void TearDown() override { FreeEpubService(service_); }
  std::string TempDir() const { return folder_ / "epub_temp"; }
  TempFolder folder_;
  EpubService* service_ = nullptr;
};

TEST_F(EpubServiceTest, SlotsBeforeBeginHaveNoBook) {
  EpubBuilder** h = service_->handle;
  EXPECT_EQ(*h, nullptr);
  EXPECT_EQ(service_->NewPage(h), EPUB_ERR_NO_BOOK);
  EXPECT_EQ(service_->EndPage(h), EPUB_ERR_NO_BOOK);
  EXPECT_EQ(service_->AddTextLine(h, "x"), EPUB_ERR_NO_BOOK);
  EXPECT_EQ(service_->AddInlineImage(h, "x.png"), EPUB_ERR_NO_BOOK);
  EXPECT_EQ(service_->AddImagePage(h, "x.png"), EPUB_ERR_NO_BOOK);
  EXPECT_EQ(service_->FinishEpub(h, "x.epub"), EPUB_ERR_NO_BOOK);
  EXPECT_EQ(service_->AddHtmlFile(h, folder_.path().c_str()), nullptr);
  service_->ReleaseEpub(h);
  service_->ReleaseEpub(nullptr);
  EXPECT_EQ(service_->NewPage(nullptr), EPUB_ERR_NO_BOOK);
}

TEST_F(EpubServiceTest, BookThroughTheTablePassesEpubcheck) {
  EpubBuilder** h = service_->handle;
  ASSERT_EQ(service_->BeginEpub(h, folder_.path().c_str(), nullptr, nullptr), 0);
  EpubBuilder* first = *h;
  ASSERT_EQ(service_->BeginEpub(h, folder_.path().c_str(), "Table & Book", ""), 0);  // one builder stays
  EXPECT_NE(*h, nullptr);
  (void)first;
  ASSERT_EQ(service_->NewPage(h), 0);
  ASSERT_EQ(service_->AddTextLine(h, "A line & another\n"), 0);
  ASSERT_EQ(service_->AddInlineImage(h, (std::string(CONVERTER_CORPUS_DIR) + "/html/site/images/photo.jpg").c_str()), 0);
  ASSERT_EQ(service_->EndPage(h), 0);
  ASSERT_EQ(service_->AddImagePage(h, (std::string(CONVERTER_CORPUS_DIR) + "/html/site/images/banner.png").c_str()), 0);
  std::string epub = folder_ / "book.epub";
  ASSERT_EQ(service_->FinishEpub(h, epub.c_str()), 0);
  EXPECT_TRUE(MVIsFileOrDirExists(TempDir().c_str()));  // Finish leaves the folder
  EpubcheckResult check = RunEpubcheck(epub);
  EXPECT_TRUE(check.ran);
  EXPECT_EQ(check.errors, 0) << check.output;
  service_->ReleaseEpub(h);
  EXPECT_EQ(*h, nullptr);
  EXPECT_FALSE(MVIsFileOrDirExists(TempDir().c_str()));
}

TEST_F(EpubServiceTest, FreeingTheTableRemovesTheOpenBook) {
  ASSERT_EQ(service_->BeginEpub(service_->handle, folder_.path().c_str(), "", ""), 0);
  EXPECT_TRUE(MVIsFileOrDirExists(TempDir().c_str()));
  FreeEpubService(service_);
  service_ = nullptr;
  EXPECT_FALSE(MVIsFileOrDirExists(TempDir().c_str()));
  FreeEpubService(nullptr);
}

TEST_F(EpubServiceTest, BeginNeedsAWorkFolder) {
  EXPECT_EQ(service_->BeginEpub(service_->handle, (folder_ / "missing").c_str(), "", ""), EPUB_ERR_NOT_FOUND);
  EXPECT_NE(*service_->handle, nullptr);  // a failed slot leaves the builder for ReleaseEpub
}

TEST(EpubCopyrightTest, NoticeIsMalloced) {
  char* notice = GetEpubCopyright();
  ASSERT_NE(notice, nullptr);
  EXPECT_GT(std::string(notice).size(), 0u);
  std::free(notice);
}

}  // namespace
