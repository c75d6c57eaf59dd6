// The fallback fonts' licence bits and face indexes, on an installed font.
#include <gtest/gtest.h>
#include <hb.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "book_fonts.h"
#include "test_folder.h"

namespace {

// An installed TrueType font (fonts-dejavu-core is among the dependencies).
const std::string kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Where the OS/2 table's fsType is in the font file.
size_t FsTypeOffset(const std::string& font) {
  unsigned tables = (static_cast<unsigned char>(font[4]) << 8) | static_cast<unsigned char>(font[5]);
  for (unsigned i = 0; i < tables; ++i) {
    size_t record = 12 + 16 * i;
    if (font.compare(record, 4, "OS/2") == 0) {
      size_t at = 0;
      for (int k = 0; k < 4; ++k) at = (at << 8) | static_cast<unsigned char>(font[record + 8 + k]);
      return at + 8;
    }
  }
  return std::string::npos;
}

TEST(BookFonts, LicenceBitsDecideWhetherAFallbackMayBeEmbedded) {
  ASSERT_TRUE(std::filesystem::exists(kFont));
  std::ifstream in(kFont, std::ios::binary);
  std::string font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t at = FsTypeOffset(font);
  ASSERT_NE(at, std::string::npos);
  TempFolder dir;
  struct Case {
    unsigned fsType;
    bool allowed;
  } cases[] = {
      {0x0000, true},   // installable
      {0x0002, false},  // restricted licence
      {0x0004, true},   // preview and print
      {0x0008, true},   // editable
      {0x0104, false},  // no subsetting
      {0x0208, false},  // bitmaps only
      {0x0003, true},   // not one of the kinds: the lowest bits say no restriction
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fsType);
    std::string copy = font;
    copy[at] = static_cast<char>(c.fsType >> 8);
    copy[at + 1] = static_cast<char>(c.fsType & 0xFF);
    std::string path = dir / "font.ttf";
    std::ofstream(path, std::ios::binary) << copy;
    EXPECT_EQ(bracken::EmbeddingAllowed(path, 0), c.allowed);
  }
}

// Fontconfig numbers a variable face's named instances above its face
// index: the subset is of the face, with its glyphs.
TEST(BookFonts, NamedInstanceIndexSubsetsItsFace) {
  for (int index : {0, 1 << 16, 3 << 16}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(bracken::FaceOf(index), 0u);
    std::string subset = bracken::SubsetFont(kFont, index, {'A', 'b', 0x416});
    ASSERT_FALSE(subset.empty());
    hb_blob_t* blob = hb_blob_create(subset.data(), static_cast<unsigned>(subset.size()), HB_MEMORY_MODE_READONLY,
                                     nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    for (hb_codepoint_t cp : {0x41u, 0x62u, 0x416u}) {
      hb_codepoint_t glyph = 0;
      EXPECT_TRUE(hb_font_get_nominal_glyph(font, cp, &glyph)) << cp;
      EXPECT_GT(glyph, 0u);
    }
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
  }
}

}  // namespace
