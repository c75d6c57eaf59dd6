#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mobi/huff_cdic_decoder.h"
#include "mobi_writer.h"
#include "mobi/palmdoc.h"

using mobitest::Bytes;

namespace {

std::string PalmDoc(const Bytes& in, size_t outSize = 4096, bool* whole = nullptr) {
  std::string out(outSize, '\0');
  size_t n = DecompressPalmDoc(in.data(), in.size(), reinterpret_cast<uint8_t*>(&out[0]), outSize, whole);
  out.resize(n);
  return out;
}

std::string Huff(HuffCdicDecoder& d, const Bytes& in, size_t outSize = 4096) {
  std::string out(outSize, '\0');
  size_t n = d.DecompressRecord(in.data(), in.size(), reinterpret_cast<uint8_t*>(&out[0]), outSize);
  out.resize(n);
  return out;
}

HuffCdicDecoder MakeDecoder(std::vector<std::pair<bool, Bytes>> extra = {}) {
  mobitest::HuffCdic h = mobitest::MakeHuffCdic(std::move(extra));
  HuffCdicDecoder d;
  d.Init(h.huff, {h.cdic});
  return d;
}

}  // namespace

TEST(PalmDoc, Vectors) {
  struct Case {
    Bytes in;
    size_t outSize;
    std::string out;
    bool whole;
  } cases[] = {
      {{0x41, 0xC1}, 4096, "A A", true},                               // space pair
      {{'a', 'b', 'c', 0x80, 0x0A}, 4096, "abcccccc", true},            // distance 1, length 5 repeats
      {{0x03, 0xE9, 0x00, 0x80, 'z'}, 4096, std::string("\xE9\x00\x80z", 4), true},  // literal run
      {{'a', 'b', 'c'}, 3, "abc", true},                               // fills the output to its last byte
      {{0x05, 'a', 'b'}, 4096, "", false},                             // run past the input stops
      {{'a', 0xC1}, 2, "a", false},                                    // a space pair that does not fit
      {{'a', 'b', 0x80}, 4096, "ab", false},                           // pair cut at the end of the input
      {{0x80, 0x0A, 'x'}, 4096, "", false},                            // reaches before the start
      {{'a', 'b', 0x80, 0x18, 'x'}, 4096, "ab", false},                // distance 3 after two bytes
      {{'a', 0x80, 0x02, 'x'}, 4096, "a", false},                      // distance 0 names no byte
      // Pairs that do not overlap what they write, and bytes written after them.
      {{'a', 'b', 'c', 'd', 0x80, 0x20, 'x'}, 4096, "abcdabcx", true},  // distance 4, length 3
      {{'a', 'b', 'c', 'd', 0x80, 0x20}, 7, "abcdabc", true},          // ending at the output's last byte
      {{'a', 'b', 'c', 'd', 0x80, 0x21}, 7, "abcd", false},            // one byte too long for the output
      {{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r', 's', 't', 0x80,
        0xA7, 0xC1, 'u'},
       4096, "abcdefghijklmnopqrstabcdefghij Au", true},                // distance 20, length 10, then more
  };
  for (const auto& c : cases) {
    bool whole = !c.whole;
    EXPECT_EQ(PalmDoc(c.in, c.outSize, &whole), c.out);
    EXPECT_EQ(whole, c.whole) << c.out;
  }
}

TEST(PalmDoc, RoundTripsTheTestWriter) {
  std::string text = "Caf\xC3\xA9 au lait, \x01\x02 and <p>more</p> text  \xE2\x80\x94 end";
  EXPECT_EQ(PalmDoc(mobitest::PalmDocEncode(text)), text);
}

TEST(TrailingEntries, Sizes) {
  Bytes record(200, 'x');
  record[198] = 0x81;
  record[199] = 0x02;
  EXPECT_EQ(TrailingEntriesSize(record.data(), record.size(), 0), 0u);
  EXPECT_EQ(TrailingEntriesSize(record.data(), record.size(), 1), 3u);  // 0x02 & 3 = 2: three bytes
  EXPECT_EQ(TrailingEntriesSize(record.data(), record.size(), 2), 130u);
  record[200 - 131] = 0x02;  // multibyte byte inside the trailing entry: two more bytes
  EXPECT_EQ(TrailingEntriesSize(record.data(), record.size(), 3), 133u);
  // Never more than the record.
  Bytes tiny{0x7F, 0x7F, 0xFF};
  EXPECT_EQ(TrailingEntriesSize(tiny.data(), tiny.size(), 0xFFFE), 3u);
  EXPECT_EQ(TrailingEntriesSize(tiny.data(), 0, 3), 0u);
}

TEST(HuffCdic, DecodesLiteralsAndNestedEntries) {
  // Entry 1 is "AB" built from the literals 'A' and 'B'.
  HuffCdicDecoder d = MakeDecoder({{true, {0}}, {false, mobitest::HuffEncode("AB")}});
  ASSERT_FALSE(d.Failed());
  Bytes in = mobitest::HuffEncode("Hello");
  in.push_back(mobitest::HuffCdic::Code(1));
  EXPECT_EQ(Huff(d, in), "HelloAB");
  // Output may fill the record to its last byte.
  EXPECT_EQ(Huff(d, mobitest::HuffEncode("Hello"), 5), "Hello");
  EXPECT_EQ(Huff(d, mobitest::HuffEncode("Hello!"), 5), "Hello");
  EXPECT_FALSE(d.Failed());
}

TEST(HuffCdic, SelfReferenceFailsTheRestOfTheBook) {
  HuffCdicDecoder d = MakeDecoder({{true, {0}}, {false, {mobitest::HuffCdic::Code(1)}}});
  Bytes in{mobitest::HuffCdic::Code(1)};
  Huff(d, in);
  EXPECT_TRUE(d.Failed());
  EXPECT_EQ(Huff(d, mobitest::HuffEncode("Hello")), "");
}

TEST(HuffCdic, BranchingDictionaryStopsWithinItsBudget) {
  // Entry k (1..30) is entry k-1 twice; entry 0 is an empty literal: 2^30
  // expansions that write nothing and never pass the depth limit.
  std::vector<std::pair<bool, Bytes>> extra{{true, {}}};
  for (int k = 1; k <= 30; ++k)
    extra.push_back({false, {mobitest::HuffCdic::Code(uint8_t(k - 1)), mobitest::HuffCdic::Code(uint8_t(k - 1))}});
  HuffCdicDecoder d = MakeDecoder(extra);
  Bytes in{mobitest::HuffCdic::Code(30)};
  EXPECT_EQ(Huff(d, in), "");
  EXPECT_TRUE(d.Failed());
}

TEST(HuffCdic, RecordsShareTheBooksBudget) {
  // Entry 1 is entry 0 sixteen times, entry 0 an empty literal: 17 codes of
  // work per use, no output, and each record alone well within its limit.
  HuffCdicDecoder d = MakeDecoder({{true, {}}, {false, Bytes(16, mobitest::HuffCdic::Code(0))}});
  d.SetBookBudget(1000);
  Bytes in(8, mobitest::HuffCdic::Code(1));
  int records = 0;
  while (!d.Failed() && records < 100) {
    Huff(d, in);
    ++records;
  }
  EXPECT_TRUE(d.Failed());
  EXPECT_EQ(records, 1000 / (8 * 17) + 1);
}

TEST(HuffCdic, BadTablesFail) {
  mobitest::HuffCdic good = mobitest::MakeHuffCdic();
  struct Case {
    const char* what;
    void (*spoil)(mobitest::HuffCdic&);
  } cases[] = {
      {"short HUFF", [](mobitest::HuffCdic& h) { h.huff.resize(20); }},
      {"cache offset past the end", [](mobitest::HuffCdic& h) { mobitest::Put32(h.huff, 16, 0xFFFFFFF0); }},
      {"base table cut", [](mobitest::HuffCdic& h) { h.huff.resize(24 + 1024 + 100); }},
      {"code length 0", [](mobitest::HuffCdic& h) { mobitest::PutLe32(h.huff, 24, 0x80); }},
      {"code bits 0", [](mobitest::HuffCdic& h) { mobitest::Put32(h.cdic, 12, 0); }},
      {"code bits huge", [](mobitest::HuffCdic& h) { mobitest::Put32(h.cdic, 12, 40); }},
      {"short CDIC", [](mobitest::HuffCdic& h) { h.cdic.resize(10); }},
  };
  for (const auto& c : cases) {
    mobitest::HuffCdic h = good;
    c.spoil(h);
    HuffCdicDecoder d;
    d.Init(h.huff, {h.cdic});
    EXPECT_TRUE(d.Failed()) << c.what;
    EXPECT_EQ(Huff(d, mobitest::HuffEncode("Hi")), "") << c.what;
  }
}

TEST(HuffCdic, BadEntriesAndCodesStopWithoutReadingOutside) {
  struct Case {
    const char* what;
    void (*spoil)(mobitest::HuffCdic&);
  } cases[] = {
      {"entry position past the record", [](mobitest::HuffCdic& h) { mobitest::Put16(h.cdic, 16 + 2 * 'H', 0xFFF0); }},
      {"entry length past the record", [](mobitest::HuffCdic& h) {
         size_t at = 16 + (h.cdic[16 + 2 * 'H'] << 8 | h.cdic[17 + 2 * 'H']);
         mobitest::Put16(h.cdic, at, 0xFFFF);
       }},
      {"non-terminal code that grows past 32 bits", [](mobitest::HuffCdic& h) {
         mobitest::PutLe32(h.huff, 24 + 4 * mobitest::HuffCdic::Code('H'), 8);
         for (int i = 0; i < 64; i += 2) mobitest::PutLe32(h.huff, 24 + 1024 + 4 * i, 0xFFFFFFFF);
       }},
      {"largest code below the code", [](mobitest::HuffCdic& h) {
         mobitest::PutLe32(h.huff, 24 + 4 * mobitest::HuffCdic::Code('H'), 8 | 0x80);
       }},
      {"index past the CDIC records", [](mobitest::HuffCdic& h) {
         mobitest::PutLe32(h.huff, 24 + 4 * mobitest::HuffCdic::Code('H'), 8 | 0x80 | 0xFFFF00u);
       }},
  };
  for (const auto& c : cases) {
    mobitest::HuffCdic h = mobitest::MakeHuffCdic();
    c.spoil(h);
    HuffCdicDecoder d;
    d.Init(h.huff, {h.cdic});
    EXPECT_EQ(Huff(d, mobitest::HuffEncode("Hi")), "") << c.what;
  }
}
