/*
 * Table-driven gtest cases fix the behaviour of the common helpers, from UTF-8, byte and path
 * handling through file copying, percent coding, image sniffing and page ranges to staged output.
 * Each row holds an input and its expected results, and each loop names the failing row through a
 * stream message or SCOPED_TRACE. The staged-output tests keep the order Begin, then writing
 * through stagingFd or PathInThisProcess, then Commit or letting the object end. What and
 * Temporaries then judge what the output folder holds. Real files live in a TempFolder from the
 * test helpers.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include "common/staged_output.h"
#include "common/utf8.h"
#include "test_folder.h"

namespace {

using common::RangeRule;

// Rows cover each encoded length from one to four bytes and the highest code point. Two values
// that are not characters, a surrogate and one past the range, both come out as the same
// three-byte replacement sequence.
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

// The strict check wants well-formed shortest sequences. kLeadBytes only asks that each lead byte
// be followed by as many continuation bytes as it announces, so overlong, surrogate, out-of-range
// and five- or six-byte forms pass it. Cut-off sequences and stray continuation bytes fail both
// checks.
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

// The cut is the longest prefix within the limit that ends between characters. "ab" takes bytes 0
// to 1 and the character takes 2 to 4, so limits 3 and 4 would split it and the cut falls back to
// 2.
TEST(Utf8, SafeCutNeverSplitsASequence) {
  const std::string text = "ab\xE4\xB8\xAD";  // "ab" + one 3-byte character
  const struct {
    size_t limit, cut;
  } cases[] = {{10, 5}, {5, 5}, {4, 2}, {3, 2}, {2, 2}};
  for (const auto& c : cases) EXPECT_EQ(common::Utf8SafeCut(text.data(), text.size(), c.limit), c.cut) << c.limit;
}

TEST(Bytes, BigAndLittleEndian) {
  const uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78};
  // The same four bytes read in both orders: big-endian keeps them as written, little-endian
  // reverses them.
  EXPECT_EQ(common::ReadBe16(bytes), 0x1234);
  EXPECT_EQ(common::ReadBe32(bytes), 0x12345678u);
  EXPECT_EQ(common::ReadLe16(bytes), 0x3412);
  EXPECT_EQ(common::ReadLe32(bytes), 0x78563412u);
}

// Each read advances one position. U8, Be16 and Be32 consume 1 + 2 + 4 = 7 of the 9 bytes, leaving
// 2. Seek(5) then Le32 reads bytes 5 to 8, lowest first.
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
  // Each row starts a fresh reader over three bytes and makes one out-of-range step.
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
         // After U8 the position is 1, so position plus SIZE_MAX would wrap. The reader is still
         // expected to report failure rather than hand out a pointer.
         in.U8();
         EXPECT_EQ(in.Bytes(SIZE_MAX), nullptr);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    common::ByteReader in(bytes, sizeof bytes);
    c.read(in);
    EXPECT_TRUE(in.Failed());
    // Seeking back to a valid place does not clear the flag: the next U8 yields 0 though byte 0
    // holds 0xAA.
    in.Seek(0);
    EXPECT_EQ(in.U8(), 0);
    EXPECT_TRUE(in.Failed());
  }
  // A null buffer counts as empty whatever size is passed, so the first read already fails.
  common::ByteReader none(nullptr, 10);
  EXPECT_EQ(none.Size(), 0u);
  EXPECT_EQ(none.U8(), 0);
  EXPECT_TRUE(none.Failed());
}

// Repeated slashes count as one separator, and a name directly under the root keeps "/" as its
// folder. A trailing slash yields an empty name.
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
    // FolderOrCurrent differs from FolderOf only where the folder is empty, giving "." instead.
    EXPECT_EQ(common::FolderOrCurrent(c.path), *c.folder ? c.folder : ".") << c.path;
    EXPECT_EQ(common::NameOf(c.path), c.name) << c.path;
  }
}

// A link to a folder counts as a folder, so these tests follow links. A missing path, an empty
// path and a null pointer are neither folder nor file.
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

  // A folder given as source counts as no source, like a missing file. A target in a folder that
  // does not exist, or an empty target, fails at opening.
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
  // The link names something that does not exist, so following it would create a file there;
  // instead the open fails.
  EXPECT_EQ(common::CopyFileTo((folder / "src.bin").c_str(), (folder / "link").c_str()),
            common::CopyResult::kOpenFailed);
  EXPECT_FALSE(Exists(folder / "elsewhere"));

  // A full disk: the short copy is an error and leaves no half file.
  FileSizeLimit limit(1000);
  EXPECT_EQ(common::CopyFileTo((folder / "src.bin").c_str(), (folder / "short.bin").c_str()),
            common::CopyResult::kWriteFailed);
  EXPECT_FALSE(Exists(folder / "short.bin"));
}

// Hex digits are read in either case; anything else maps to -1. Decoding turns a percent sign plus
// two hex digits into that byte and leaves any other percent sign as text, so "%%41" keeps the
// first sign and decodes the rest to "A".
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
  // Built with an explicit length, so the escape decodes to one NUL byte that the result keeps.
  EXPECT_EQ(common::PercentDecode(std::string("%00", 3)), std::string(1, '\0'));

  // The second argument lists bytes passed through unchanged. Every other byte, each byte of a
  // multi-byte character included, becomes a percent sign and two uppercase hex digits. That is
  // why "/" is kept in the first call and escaped in the second.
  EXPECT_EQ(common::PercentEncode("/a b/\xC3\xA9-._~", "/-._~"), "/a%20b/%C3%A9-._~");
  EXPECT_EQ(common::PercentEncode("/a b", "-._~"), "%2Fa%20b");
}

TEST(ImageType, SniffedFromTheFirstBytes) {
  std::string bmp = "BM";
  // The four bytes after "BM" hold the size lowest byte first. 0x1A is 26, the length of this 2 +
  // 8 + 16 byte header, so it is accepted.
  bmp += std::string("\x1A\0\0\0\0\0\0\0", 8) + std::string(16, '\0');
  // Setting the first size byte to 0x7F declares 127 bytes, more than the 26 given.
  std::string bmpTooLong = bmp;
  bmpTooLong[2] = 0x7F;  // a size past the bytes given
  // A type needs its full signature, so four PNG bytes are not enough. Unknown gives an empty
  // extension, and of the known types only the bitmap is not a book image.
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

// Flattens the spans into the page numbers they select, in index order.
std::vector<int> Listed(const PageSpans& pages) {
  std::vector<int> listed;
  for (size_t k = 0; k < pages.size(); ++k) listed.push_back(pages[k]);
  return listed;
}

// The two rules read one grammar and differ only where the table says.
TEST(PageRange, ServiceAndEngineRules) {
  // On a ten-page document, "-1" selects every page, while "-3" and "-3-2" fail. A page already
  // chosen is not chosen again, so "3,1-3" gives 3, 1, 2. A reversed span selects nothing; as the
  // whole range the service rule rejects it but the engine rule accepts it.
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
    // One PageSpans serves both calls; the list is checked only when a call succeeds.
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

// The service rule reads leniently: text without digits gives 0, leading spaces are skipped, and
// values beyond int clamp to INT_MIN or INT_MAX. The engine rule allows spaces around numbers and
// the dash but rejects non-digits, a missing end and values above INT_MAX.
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
  // Each call hands out the text up to the next comma and shrinks the range past it. An empty item
  // between two commas is still returned.
  std::string_view range = "1-3,,5", item;
  std::vector<std::string_view> items;
  while (common::TakeRangeItem(range, &item)) items.push_back(item);
  EXPECT_EQ(items, (std::vector<std::string_view>{"1-3", "", "5"}));
}

// What stands at a name of a folder: "file:TEXT", "link:TARGET", "folder:N"
// (N entries) or "".
std::string What(const std::string& path) {
  // lstat describes the name itself, so a link is reported with its target, never as what it
  // points to.
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return "";
  if (S_ISLNK(st.st_mode)) {
    char target[4096];
    // readlink adds no NUL, so only the n bytes it reports are used.
    ssize_t n = readlink(path.c_str(), target, sizeof target);
    return "link:" + std::string(target, n > 0 ? static_cast<size_t>(n) : 0);
  }
  if (S_ISDIR(st.st_mode)) {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(path)) n += entry.path().empty() ? 0 : 1;
    return "folder:" + std::to_string(n);
  }
  return "file:" + ReadFile(path);
}

// The names in a folder that are ours.
int Temporaries(const std::string& folder) {
  // Each entry adds 0 or 1, giving the number of staging and work folders left behind.
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    n += common::IsTemporaryName(entry.path().filename().string());
  return n;
}

// Each row puts one kind of entry at X, stages a file or a folder of two files under that name,
// and commits. A link at X is replaced itself, while a file over a folder or a folder over a file
// is refused and the old entry stays.
TEST(StagedOutput, CommitReplacesWhatStandsAtTheNameAndNeverFollowsALink) {
  const struct {
    const char* name;
    const char* before;  // "file", "folder", "link-file", "link-folder", "none"
    bool stageFolder;    // the new output is a folder of two files, else a file
    bool replaced;       // false: as with a rename, the old one stays
  } cases[] = {
      {"new-file", "none", false, true},          {"file-over-file", "file", false, true},
      {"file-over-link", "link-file", false, true}, {"file-over-folder", "folder", false, false},
      {"folder-over-folder", "folder", true, true}, {"folder-over-link", "link-folder", true, true},
      {"folder-over-file", "file", true, false},    {"new-folder", "none", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // outside holds the links' targets; checking them afterwards shows nothing was written through
    // a link.
    TempFolder out, outside;
    WriteFile(outside / "kept.txt", "outside");
    mkdir((outside / "kept").c_str(), 0755);
    WriteFile(outside / "kept/old.png", "old");
    const std::string target = out / "X";
    std::string before = c.before;
    if (before == "file") WriteFile(target, "old");
    if (before == "folder") {
      mkdir(target.c_str(), 0755);
      WriteFile(target + "/99.png", "old");
    }
    if (before == "link-file") {
      ASSERT_EQ(0, symlink((outside / "kept.txt").c_str(), target.c_str()));
    }
    if (before == "link-folder") {
      ASSERT_EQ(0, symlink((outside / "kept").c_str(), target.c_str()));
    }

    common::StagedOutput staged;
    ASSERT_TRUE(staged.Begin(out.path()));
    // Staging happens in exactly one temporary entry inside the output folder.
    EXPECT_EQ(Temporaries(out.path()), 1);
    // The path written through is short, wherever the folder lies.
    EXPECT_LT(staged.PathInThisProcess("X").size(), 40u);
    if (c.stageFolder) {
      // stagingFd opens the staging folder, so entries can be made relative to it as well as by
      // path.
      ASSERT_EQ(0, mkdirat(staged.stagingFd(), "X", 0777));
      WriteFile(staged.PathInThisProcess("X") + "/1.png", "new");
      WriteFile(staged.PathInThisProcess("X") + "/2.png", "new");
    } else {
      WriteFile(staged.PathInThisProcess("X"), "new");
    }
    // Nothing is in place before the commit.
    if (before == "none") {
      EXPECT_EQ(What(target), "");
    }
    std::string old = What(target);
    ASSERT_EQ(staged.Commit({"X"}), c.replaced);
    EXPECT_EQ(What(target), !c.replaced ? old : c.stageFolder ? "folder:2" : "file:new");
    // The staging folder is gone whether or not the entry was replaced.
    EXPECT_EQ(Temporaries(out.path()), 0);
    EXPECT_EQ(What(outside / "kept.txt"), "file:outside");
    EXPECT_EQ(What(outside / "kept"), "folder:1");
  }
}

// Uncommitted staging is thrown away when the object ends. Commit's second list names old entries
// to remove, and entries in neither list stay.
TEST(StagedOutput, AGroupGoesInWholeAndOnlyWhatTheCallerNamesIsRemoved) {
  TempFolder out;
  WriteFile(out / "X.html", "old page");
  mkdir((out / "X_files").c_str(), 0755);
  WriteFile(out / "X_files/old.png", "old");
  WriteFile(out / "other.txt", "not ours");
  {
    // Discarded: nothing changes and the staging folder goes.
    common::StagedOutput staged;
    ASSERT_TRUE(staged.Begin(out.path()));
    WriteFile(staged.PathInThisProcess("X.html"), "new page");
  }
  EXPECT_EQ(What(out / "X.html"), "file:old page");
  EXPECT_EQ(What(out / "X_files"), "folder:1");
  EXPECT_EQ(Temporaries(out.path()), 0);

  common::StagedOutput staged;
  ASSERT_TRUE(staged.Begin(out.path()));
  WriteFile(staged.PathInThisProcess("X.html"), "new page");
  // X_files is not staged, so naming it for removal drops the old folder while X.html is replaced.
  ASSERT_TRUE(staged.Commit({"X.html"}, {"X_files"}));
  EXPECT_EQ(What(out / "X.html"), "file:new page");
  EXPECT_EQ(What(out / "X_files"), "");
  EXPECT_EQ(What(out / "other.txt"), "file:not ours");
}

// A staged file removed before the commit makes Commit fail with ENOENT, keeping the old output
// and still clearing staging.
TEST(StagedOutput, AStagedEntryThatVanishedFailsAndKeepsTheOldOutput) {
  TempFolder out;
  WriteFile(out / "X.txt", "old");
  common::StagedOutput staged;
  ASSERT_TRUE(staged.Begin(out.path()));
  WriteFile(staged.PathInThisProcess("X.txt"), "new");
  ASSERT_EQ(unlink(staged.PathInThisProcess("X.txt").c_str()), 0);
  errno = 0;
  EXPECT_FALSE(staged.Commit({"X.txt"}));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(What(out / "X.txt"), "file:old");
  EXPECT_EQ(Temporaries(out.path()), 0);
}

// An output folder moved or renamed before the commit gets nothing, at its
// old name (even where a new folder stands) or its new one.
TEST(StagedOutput, AFolderMovedOrRemovedMeanwhileGetsNothing) {
  // The output folder is renamed after Begin, and on the second pass a new folder takes its old
  // path.
  for (bool remade : {false, true}) {
    SCOPED_TRACE(remade ? "renamed, and another folder made at its name" : "renamed");
    TempFolder parent;
    const std::string out = parent / "out", moved = parent / "moved";
    ASSERT_EQ(0, mkdir(out.c_str(), 0755));
    WriteFile(out + "/X.txt", "old");
    common::StagedOutput staged;
    ASSERT_TRUE(staged.Begin(out));
    WriteFile(staged.PathInThisProcess("X.txt"), "new");
    ASSERT_EQ(0, rename(out.c_str(), moved.c_str()));
    if (remade) {
      ASSERT_EQ(0, mkdir(out.c_str(), 0755));
    }
    errno = 0;
    EXPECT_FALSE(staged.Commit({"X.txt"}));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(What(moved + "/X.txt"), "file:old");
    EXPECT_EQ(What(out + "/X.txt"), "");
    EXPECT_EQ(Temporaries(moved), 0);
  }
}

// The staged page sits under "sub", which the output folder lacks, so its move fails after X_files
// was already swapped.
TEST(StagedOutput, AFailedCommitPutsBackWhatItMoved) {
  TempFolder out;
  mkdir((out / "X_files").c_str(), 0755);
  WriteFile(out / "X_files/old.png", "old");
  WriteFile(out / "X.html", "old page");
  common::StagedOutput staged;
  ASSERT_TRUE(staged.Begin(out.path()));
  ASSERT_EQ(0, mkdirat(staged.stagingFd(), "X_files", 0777));
  WriteFile(staged.PathInThisProcess("X_files/new.png"), "new");
  ASSERT_EQ(0, mkdirat(staged.stagingFd(), "sub", 0777));
  WriteFile(staged.PathInThisProcess("sub/X.html"), "new page");
  // The page's place cannot be reached: the folder swapped first goes back.
  ASSERT_FALSE(staged.Commit({"X_files", "sub/X.html"}));
  EXPECT_EQ(What(out / "X_files/old.png"), "file:old");
  EXPECT_EQ(What(out / "X.html"), "file:old page");
  EXPECT_EQ(Temporaries(out.path()), 0);
}

// A forked child stages and dies by SIGKILL, leaving its staging folder for the next Begin.
TEST(StagedOutput, BeginRemovesTheStagingFoldersOfDeadMakersOnly) {
  TempFolder out;
  // A maker that ended: a child that stages, and is killed before committing.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    common::StagedOutput staged;
    if (!staged.Begin(out.path())) _exit(1);
    WriteFile(staged.PathInThisProcess("X.txt"), "partial");
    kill(getpid(), SIGKILL);
    _exit(2);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(Temporaries(out.path()), 1);
  // Look-alikes that are not ours stay.
  const char* others[] = {".cvtmp-0000000x-00000000-00000000", ".cvtmp-00000001-00000000-0000000", "X.txt.1-0"};
  for (const char* name : others) WriteFile(out / name, "keep");
  // A maker that lives (this process) keeps its folder.
  common::StagedOutput live;
  ASSERT_TRUE(live.Begin(out.path()));
  // Begin removed the dead maker's folder and made its own, so the count stays 1.
  EXPECT_EQ(Temporaries(out.path()), 1);
  common::StagedOutput second;
  ASSERT_TRUE(second.Begin(out.path()));
  // A second Begin in the same live process keeps the first's folder.
  EXPECT_EQ(Temporaries(out.path()), 2);
  for (const char* name : others) EXPECT_EQ(What(out / name), "file:keep") << name;
  // The same for the work folder's passing folders.
  common::TemporaryFolder work;
  // Work folders get names IsTemporaryName accepts, so the same cleanup reaches them.
  ASSERT_TRUE(work.Make(out.path()));
  EXPECT_TRUE(common::IsTemporaryName(common::NameOf(work.path())));
  EXPECT_TRUE(work.Remove());
}

TEST(StagedOutput, AnOutputOfALegalPathIsMadeHoweverDeepItsFolder) {
  TempFolder out;
  // Folders of 250 bytes down to a path of 4,094 bytes with the output's name.
  std::string folder = out.path();
  const std::string name = std::string(200, 'n') + ".txt";
  // Adds 250-byte levels while one more level plus the 204-byte name stays under 4094 bytes.
  while (folder.size() + 1 + 250 + 1 + name.size() < 4094) {
    std::string part(250, 'd');
    ASSERT_EQ(0, mkdir((folder + "/" + part).c_str(), 0755)) << folder.size();
    folder += "/" + part;
  }
  // The last level takes the rest, so folder, two slashes, this level and the name sum to exactly
  // 4094.
  std::string part(4094 - folder.size() - 2 - name.size(), 'e');
  ASSERT_EQ(0, mkdir((folder + "/" + part).c_str(), 0755));
  folder += "/" + part;
  ASSERT_EQ(folder.size() + 1 + name.size(), 4094u);
  common::StagedOutput staged;
  ASSERT_TRUE(staged.Begin(folder));
  WriteFile(staged.PathInThisProcess(name), "deep");
  ASSERT_TRUE(staged.Commit({name}));
  EXPECT_TRUE(IsFile(folder + "/" + name));
}

}  // namespace
