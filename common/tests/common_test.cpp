#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <string>
#include <vector>

#include "common/byte_reader.h"
#include "common/bytes.h"
#include "common/files.h"
#include "common/image_type.h"
#include "common/page_range.h"
#include "common/paths.h"
#include "common/percent.h"
#include "common/utf8.h"
#include "test_folder.h"

namespace {

using common::RangeRule;

TEST(Utf8, AppendUtf8WritesEveryLengthAndReplacesWhatIsNoCharacter) {
  const struct {
    uint32_t code;
    std::string bytes;
  } cases[] = {
      {0x41, "A"},
      {0xE9, "\xC3\xA9"},
      {0x4E2D, "\xE4\xB8\xAD"},
      {0x1F600, "\xF0\x9F\x98\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0xD800, "\xEF\xBF\xBD"},
      {0x110000, "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    std::string out;
    common::AppendUtf8(out, c.code);
    EXPECT_EQ(out, c.bytes) << std::hex << c.code;
  }
}

TEST(Utf8, StrictAndLeadByteChecks) {
  const struct {
    std::string bytes;
    bool strict;
    bool leadBytes;
  } cases[] = {
      {"", true, true},
      {"ascii", true, true},
      {"\xC3\xA9", true, true},
      {"\xE4\xB8\xAD\xE6\x96\x87", true, true},
      {"\xF0\x9F\x98\x80", true, true},
      {"\xC3", false, false},
      {"\xC0\xAF", false, true},                  // overlong
      {"\xED\xA0\x80", false, true},              // surrogate
      {"\xF4\x90\x80\x80", false, true},          // past U+10FFFF
      {"\xF8\x80\x80\x80\x80", false, true},      // five bytes
      {"\xFC\x80\x80\x80\x80\x80", false, true},  // six bytes
      {"\xFC\x80\x80\x80\x80", false, false},     // six announced, five there
      {"\x80" "abc", false, false},
      {"caf\xE9", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(common::IsValidUtf8(c.bytes), c.strict) << c.bytes;
    EXPECT_EQ(common::IsValidUtf8(c.bytes, common::Utf8Check::kLeadBytes), c.leadBytes) << c.bytes;
  }
}

TEST(Utf8, SafeCutNeverSplitsASequence) {
  const std::string text = "ab\xE4\xB8\xAD";  // "ab" + one 3-byte character
  const struct {
    size_t limit, cut;
  } cases[] = {{10, 5}, {5, 5}, {4, 2}, {3, 2}, {2, 2}};
  for (const auto& c : cases) EXPECT_EQ(common::Utf8SafeCut(text.data(), text.size(), c.limit), c.cut) << c.limit;
}

TEST(Bytes, BigAndLittleEndian) {
  const uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78};
  EXPECT_EQ(common::ReadBe16(bytes), 0x1234);
  EXPECT_EQ(common::ReadBe32(bytes), 0x12345678u);
  EXPECT_EQ(common::ReadLe16(bytes), 0x3412);
  EXPECT_EQ(common::ReadLe32(bytes), 0x78563412u);
}

TEST(ByteReader, ReadsInOrderUntilTheEnd) {
  const uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};
  common::ByteReader in(bytes, sizeof bytes);
  EXPECT_EQ(in.U8(), 0x01);
  EXPECT_EQ(in.Be16(), 0x0203);
  EXPECT_EQ(in.Be32(), 0x04050607u);
  EXPECT_EQ(in.Left(), 2u);
  EXPECT_FALSE(in.Failed());
  in.Seek(5);
  EXPECT_EQ(in.Le32(), 0x09080706u);
  EXPECT_FALSE(in.Failed());
  in.Seek(9);  // the end itself is a place to stand
  EXPECT_FALSE(in.Failed());
  EXPECT_EQ(in.Left(), 0u);
}

// Each case reads past the end one way; the flag stays set for what follows.
TEST(ByteReader, AReadPastTheEndSetsTheStickyFlag) {
  const uint8_t bytes[] = {0xAA, 0xBB, 0xCC};
  const struct {
    const char* what;
    void (*read)(common::ByteReader&);
  } cases[] = {
      {"32 bits from 3 bytes", [](common::ByteReader& in) { EXPECT_EQ(in.Be32(), 0u); }},
      {"16 bits at the last byte", [](common::ByteReader& in) {
         in.Seek(2);
         EXPECT_EQ(in.Be16(), 0);
       }},
      {"seek past the end", [](common::ByteReader& in) { in.Seek(4); }},
      {"skip past the end", [](common::ByteReader& in) { in.Skip(4); }},
      {"bytes past the end", [](common::ByteReader& in) { EXPECT_EQ(in.Bytes(4), nullptr); }},
      {"a huge count", [](common::ByteReader& in) {
         in.U8();
         EXPECT_EQ(in.Bytes(SIZE_MAX), nullptr);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    common::ByteReader in(bytes, sizeof bytes);
    c.read(in);
    EXPECT_TRUE(in.Failed());
    in.Seek(0);
    EXPECT_EQ(in.U8(), 0);
    EXPECT_TRUE(in.Failed());
  }
  common::ByteReader none(nullptr, 10);
  EXPECT_EQ(none.Size(), 0u);
  EXPECT_EQ(none.U8(), 0);
  EXPECT_TRUE(none.Failed());
}

TEST(Paths, FolderAndNameOfAPath) {
  const struct {
    const char* path;
    const char* folder;
    const char* name;
  } cases[] = {
      {"/a/b/c.png", "/a/b", "c.png"},
      {"a/b", "a", "b"},
      {"a//b", "a", "b"},
      {"/c.png", "/", "c.png"},
      {"c.png", "", "c.png"},
      {"dir/", "dir", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(common::FolderOf(c.path), c.folder) << c.path;
    EXPECT_EQ(common::FolderOrCurrent(c.path), *c.folder ? c.folder : ".") << c.path;
    EXPECT_EQ(common::NameOf(c.path), c.name) << c.path;
  }
}

TEST(Paths, FolderAndFileTests) {
  TempFolder folder;
  WriteFile(folder / "file", "x");
  mkdir((folder / "sub").c_str(), 0700);
  symlink((folder / "sub").c_str(), (folder / "link").c_str());
  const struct {
    std::string path;
    bool isFolder, isFile;
  } cases[] = {
      {folder / "file", false, true},
      {folder / "sub", true, false},
      {folder / "link", true, false},
      {folder / "missing", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(common::IsFolder(c.path), c.isFolder) << c.path;
    EXPECT_EQ(common::IsFile(c.path), c.isFile) << c.path;
  }
  EXPECT_FALSE(common::IsFolder(nullptr));
}

TEST(Files, ReadAndCopyWholeFiles) {
  TempFolder folder;
  const std::string bytes(200000, 'z');
  WriteFile(folder / "src.bin", bytes);
  mkdir((folder / "sub").c_str(), 0700);
  std::string read;
  ASSERT_TRUE(common::ReadWholeFile((folder / "src.bin").c_str(), &read));
  EXPECT_EQ(read, bytes);
  EXPECT_FALSE(common::ReadWholeFile((folder / "missing").c_str(), &read));

  const struct {
    std::string source, target;
    common::CopyResult result;
  } cases[] = {
      {folder / "src.bin", folder / "copy.bin", common::CopyResult::kCopied},
      {folder / "missing", folder / "x", common::CopyResult::kNoSource},
      {folder / "sub", folder / "x", common::CopyResult::kNoSource},
      {folder / "src.bin", folder / "no/x", common::CopyResult::kOpenFailed},
      {folder / "src.bin", "", common::CopyResult::kOpenFailed},
  };
  for (const auto& c : cases) EXPECT_EQ(common::CopyFileTo(c.source.c_str(), c.target.c_str()), c.result) << c.source;
  EXPECT_EQ(ReadFile(folder / "copy.bin"), bytes);

  // A link in the target's place is not followed.
  symlink((folder / "elsewhere").c_str(), (folder / "link").c_str());
  EXPECT_EQ(common::CopyFileTo((folder / "src.bin").c_str(), (folder / "link").c_str()),
            common::CopyResult::kOpenFailed);
  EXPECT_FALSE(Exists(folder / "elsewhere"));

  // A full disk: the short copy is an error and leaves no half file.
  FileSizeLimit limit(1000);
  EXPECT_EQ(common::CopyFileTo((folder / "src.bin").c_str(), (folder / "short.bin").c_str()),
            common::CopyResult::kWriteFailed);
  EXPECT_FALSE(Exists(folder / "short.bin"));
}

TEST(Percent, HexDigitsEscapesAndEncoding) {
  const struct {
    char c;
    int value;
  } digits[] = {{'0', 0}, {'9', 9}, {'a', 10}, {'F', 15}, {'g', -1}, {'%', -1}};
  for (const auto& d : digits) EXPECT_EQ(common::HexDigitValue(d.c), d.value) << d.c;

  const struct {
    const char* text;
    const char* decoded;
  } cases[] = {
      {"a%20b", "a b"},
      {"%41%42", "AB"},
      {"%4a%4A", "JJ"},
      {"100%", "100%"},
      {"%4", "%4"},
      {"%zz", "%zz"},
      {"%%41", "%A"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(common::PercentDecode(c.text), c.decoded) << c.text;
  EXPECT_EQ(common::PercentDecode(std::string("%00", 3)), std::string(1, '\0'));

  EXPECT_EQ(common::PercentEncode("/a b/\xC3\xA9-._~", "/-._~"), "/a%20b/%C3%A9-._~");
  EXPECT_EQ(common::PercentEncode("/a b", "-._~"), "%2Fa%20b");
}

TEST(ImageType, SniffedFromTheFirstBytes) {
  std::string bmp = "BM";
  bmp += std::string("\x1A\0\0\0\0\0\0\0", 8) + std::string(16, '\0');
  std::string bmpTooLong = bmp;
  bmpTooLong[2] = 0x7F;  // a size past the bytes given
  const struct {
    std::string bytes;
    common::ImageType type;
    const char* extension;
    bool book;
  } cases[] = {
      {"\xFF\xD8\xFF\xE0", common::ImageType::kJpeg, "jpg", true},
      {"\x89PNG\r\n\x1a\n", common::ImageType::kPng, "png", true},
      {"GIF89a", common::ImageType::kGif, "gif", true},
      {"GIF87a", common::ImageType::kGif, "gif", true},
      {bmp, common::ImageType::kBmp, "bmp", false},
      {bmpTooLong, common::ImageType::kUnknown, "", false},
      {"\x89PNG", common::ImageType::kUnknown, "", false},
      {"<svg", common::ImageType::kUnknown, "", false},
      {"", common::ImageType::kUnknown, "", false},
  };
  for (const auto& c : cases) {
    common::ImageType type = common::SniffImage(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(type, c.type) << c.bytes;
    EXPECT_STREQ(common::ImageExtension(type), c.extension);
    EXPECT_EQ(common::IsBookImage(type), c.book);
  }
}

std::vector<int> Listed(const PageSpans& pages) {
  std::vector<int> listed;
  for (size_t k = 0; k < pages.size(); ++k) listed.push_back(pages[k]);
  return listed;
}

// The two rules read one grammar and differ only where the table says.
TEST(PageRange, ServiceAndEngineRules) {
  const struct {
    const char* range;
    bool service;
    bool engine;
    std::vector<int> pages;  // what a rule that reads the range selects
  } cases[] = {
      {"1-3,5", true, true, {1, 2, 3, 5}},
      {"-1", true, true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"3,1-3", true, true, {3, 1, 2}},
      {"5-3,7", true, true, {7}},
      {"10", true, true, {10}},
      {" 2 , 4-5 ", true, true, {2, 4, 5}},
      {"5-3", false, true, {}},     // selects no page
      {"1,", true, false, {1}},     // a "," at the end
      {"1x", true, false, {1}},     // atoi reads the digits
      {"+2", true, false, {2}},
      {"1-abc", false, false, {}},  // 1 to 0 selects nothing / unreadable
      {"12-11", false, false, {}},  // reversed past the document
      {"0", false, false, {}},
      {"11", false, false, {}},
      {"9-11", false, false, {}},
      {"", false, false, {}},
      {"abc", false, false, {}},
      {"1,,2", false, false, {}},
      {"-3", false, false, {}},
      {"-3-2", false, false, {}},
      {"4294967297", false, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range);
    PageSpans pages;
    EXPECT_EQ(common::SelectPages(c.range, 10, RangeRule::kService, &pages), c.service);
    if (c.service) {
      EXPECT_EQ(Listed(pages), c.pages);
    }
    EXPECT_EQ(common::SelectPages(c.range, 10, RangeRule::kEngine, &pages), c.engine);
    if (c.engine) {
      EXPECT_EQ(Listed(pages), c.pages);
    }
  }
}

TEST(PageRange, ItemsAndTheirPages) {
  const struct {
    const char* item;
    RangeRule rule;
    bool read;
    int first, last;
  } cases[] = {
      {"1-3", RangeRule::kService, true, 1, 3},
      {"-1", RangeRule::kService, true, -1, -1},
      {"-3-2", RangeRule::kService, true, -3, 2},
      {"x", RangeRule::kService, true, 0, 0},
      {" 7", RangeRule::kService, true, 7, 7},
      {"-4294967297-2", RangeRule::kService, true, INT_MIN, 2},
      {"1-4294967298", RangeRule::kService, true, 1, INT_MAX},
      {" -1 ", RangeRule::kEngine, true, -1, -1},
      {" 4 - 6 ", RangeRule::kEngine, true, 4, 6},
      {"2147483647", RangeRule::kEngine, true, INT_MAX, INT_MAX},
      {"2147483648", RangeRule::kEngine, false, 0, 0},
      {"x", RangeRule::kEngine, false, 0, 0},
      {"1-", RangeRule::kEngine, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    int first = 0, last = 0;
    ASSERT_EQ(common::ReadRangeItem(c.item, c.rule, &first, &last), c.read);
    if (!c.read) continue;
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
  }
  std::string_view range = "1-3,,5", item;
  std::vector<std::string_view> items;
  while (common::TakeRangeItem(range, &item)) items.push_back(item);
  EXPECT_EQ(items, (std::vector<std::string_view>{"1-3", "", "5"}));
}

}  // namespace
