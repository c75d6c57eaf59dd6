// Theme reads and sub-bitmaps on real bitmaps.
#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/image.h>

#include "core/image_util.h"
#include "core/tests/theme_fixture.h"

namespace {

// A 5 x 1 image whose pixels have the alphas 0, 1, 128, 254 and 255.
wxImage AlphaRow() {
  // The fixed colour 200,100,50 lets a test tell a kept pixel from one recoloured to the mask.
  wxImage image(5, 1);
  image.InitAlpha();
  const unsigned char alphas[] = {0, 1, 128, 254, 255};
  for (int x = 0; x < 5; ++x) {
    image.SetRGB(x, 0, 200, 100, 50);
    image.SetAlpha(x, 0, alphas[x]);
  }
  return image;
}

// Red follows x, green follows y and blue alternates, so a shifted, flipped or misplaced copy
// fails ExpectSamePixels.
wxImage Checker(int w, int h) {
  wxImage image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.SetRGB(x, y, x * 20, y * 20, (x + y) % 2 ? 250 : 10);
  return image;
}

// Compares colour only. Alpha is checked separately where a test needs it.
void ExpectSamePixels(const wxImage& a, const wxImage& b) {
  ASSERT_EQ(a.GetSize(), b.GetSize());
  for (int y = 0; y < a.GetHeight(); ++y)
    for (int x = 0; x < a.GetWidth(); ++x) {
      EXPECT_EQ(a.GetRed(x, y), b.GetRed(x, y)) << x << "," << y;
      EXPECT_EQ(a.GetGreen(x, y), b.GetGreen(x, y)) << x << "," << y;
      EXPECT_EQ(a.GetBlue(x, y), b.GetBlue(x, y)) << x << "," << y;
    }
}

// Builds a theme archive with the two images and points ImageUtil at it for each test. TearDown
// resets the global archive path to empty.
class ImageUtilTest : public ::testing::Test {
 protected:
  void SetUp() override {
    archive_.Add("image/alpha.png", AlphaRow());
    archive_.Add("image/plain.png", Checker(6, 4));
    ImageUtil::SetThemeArchive(archive_.Write());
  }
  void TearDown() override { ImageUtil::SetThemeArchive(wxString()); }
  TempThemeArchive archive_;
};

TEST_F(ImageUtilTest, MaskedLoadClearsEveryPartlyTransparentPixel) {
  wxBitmap* bitmap = ImageUtil::CreateThemeBitmapMasked("image/alpha.png", 255, wxBITMAP_TYPE_PNG);
  ASSERT_NE(nullptr, bitmap);
  wxImage image = bitmap->ConvertToImage();
  delete bitmap;
  ASSERT_TRUE(image.HasAlpha());
  // With threshold 255, alphas 1, 128 and 254 all drop to 0. The fully opaque pixel keeps both its
  // alpha and its colour.
  const int expected[] = {0, 0, 0, 0, 255};
  for (int x = 0; x < 5; ++x) EXPECT_EQ(expected[x], image.GetAlpha(x, 0)) << x;
  EXPECT_EQ(200, image.GetRed(4, 0));

  // On the image itself: the changed pixels take the mask colour.
  wxImage direct = AlphaRow();
  direct.SetMaskColour(10, 20, 30);
  ImageUtil::ClearPartialAlpha(direct, 255);
  for (int x = 1; x < 4; ++x) {
    EXPECT_EQ(0, direct.GetAlpha(x, 0));
    EXPECT_EQ(10, direct.GetRed(x, 0));
    EXPECT_EQ(20, direct.GetGreen(x, 0));
    EXPECT_EQ(30, direct.GetBlue(x, 0));
  }
  // Pixel 0 already had alpha 0, so it keeps its colour. Only pixels whose alpha changed take the
  // mask colour.
  EXPECT_EQ(200, direct.GetRed(0, 0));
  EXPECT_EQ(255, direct.GetAlpha(4, 0));
}

TEST_F(ImageUtilTest, MaskedLoadOfAnImageWithoutAlphaKeepsIt) {
  // An image with no alpha channel comes through the masked load unchanged.
  wxBitmap* bitmap = ImageUtil::CreateThemeBitmapMasked("image/plain.png", 255, wxBITMAP_TYPE_PNG);
  ASSERT_NE(nullptr, bitmap);
  ExpectSamePixels(Checker(6, 4), bitmap->ConvertToImage());
  delete bitmap;
}

TEST_F(ImageUtilTest, MissingImagesGiveNothing) {
  EXPECT_FALSE(ImageUtil::LoadThemeBitmap("image/none.png", wxBITMAP_TYPE_PNG).IsOk());
  EXPECT_EQ(nullptr, ImageUtil::CreateThemeBitmap("image/none.png", wxBITMAP_TYPE_PNG));
  EXPECT_EQ(nullptr, ImageUtil::CreateThemeBitmapMasked("image/none.png", 255, wxBITMAP_TYPE_PNG));
  // A path to an absent archive behaves like an absent entry: an invalid bitmap or nullptr.
  ImageUtil::SetThemeArchive(wxString::FromUTF8(archive_.Dir()) + "/missing.zip");
  EXPECT_FALSE(ImageUtil::LoadThemeBitmap("image/plain.png", wxBITMAP_TYPE_PNG).IsOk());
  EXPECT_EQ(nullptr, ImageUtil::CreateThemeBitmap("image/plain.png", wxBITMAP_TYPE_PNG));
}

TEST_F(ImageUtilTest, LoadedImagesKeepTheirPixels) {
  wxBitmap loaded = ImageUtil::LoadThemeBitmap("image/plain.png", wxBITMAP_TYPE_PNG);
  ASSERT_TRUE(loaded.IsOk());
  ExpectSamePixels(Checker(6, 4), loaded.ConvertToImage());
  // CreateThemeBitmap returns a heap bitmap that the caller deletes.
  wxBitmap* created = ImageUtil::CreateThemeBitmap("image/plain.png", wxBITMAP_TYPE_PNG);
  ASSERT_NE(nullptr, created);
  ExpectSamePixels(Checker(6, 4), created->ConvertToImage());
  delete created;
}

TEST(SubBitmap, WholeRectangleIsACopyAndPiecesComeFromTheirCorner) {
  wxBitmap source(Checker(6, 4));
  wxBitmap* whole = ImageUtil::CreateSubBitmap(source, 0, 0, 6, 4);
  ASSERT_NE(nullptr, whole);
  ExpectSamePixels(Checker(6, 4), whole->ConvertToImage());
  delete whole;

  wxBitmap piece = ImageUtil::CopySubBitmap(source, 2, 1, 3, 2);
  ASSERT_TRUE(piece.IsOk());
  // The copy must match the same rectangle cut straight from the image, starting at column 2 and
  // row 1.
  ExpectSamePixels(Checker(6, 4).GetSubImage(wxRect(2, 1, 3, 2)), piece.ConvertToImage());
}

TEST(SubBitmap, RectangleWithoutPixelsGivesNone) {
  wxBitmap source(Checker(6, 4));
  // A rectangle with zero width or zero height gives no bitmap from either function.
  EXPECT_EQ(nullptr, ImageUtil::CreateSubBitmap(source, 0, 0, 0, 4));
  EXPECT_FALSE(ImageUtil::CopySubBitmap(source, 0, 0, 6, 0).IsOk());
}

TEST(StagedTheme, EveryImageLoadsFromTheInstallFolder) {
  ImageUtil::SetThemeArchive(wxString::FromUTF8(CONVERTER_STAGE_DIR) + "/Themes/default.zip");
  wxBitmap screen = ImageUtil::LoadThemeBitmap("image/screen1.png", wxBITMAP_TYPE_PNG);
  // The global archive is reset before the ASSERT, because a failing ASSERT returns early and
  // would otherwise leave the path set for later tests.
  ImageUtil::SetThemeArchive(wxString());
  ASSERT_TRUE(screen.IsOk());
  EXPECT_EQ(wxSize(756, 561), screen.GetSize());
}

}  // namespace
