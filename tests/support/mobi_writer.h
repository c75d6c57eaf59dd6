// A small writer of synthetic MOBI books for the tests: PalmDB header, record 0
// with EXTH, text records (none, PalmDOC or HUFF/CDIC), image records, end record.
// A KF8 book (version 8) holds its flows in the text records (the first the
// HTML of its parts, each a skeleton followed by its fragments) and an FDST
// record that tells where each flow lies.
#ifndef TESTS_SUPPORT_MOBI_WRITER_H
#define TESTS_SUPPORT_MOBI_WRITER_H

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace mobitest {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, size_t at, uint32_t v) {
  if (b.size() < at + 2) b.resize(at + 2);
  b[at] = uint8_t(v >> 8);
  b[at + 1] = uint8_t(v);
}
inline void Put32(Bytes& b, size_t at, uint32_t v) {
  if (b.size() < at + 4) b.resize(at + 4);
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (24 - 8 * i));
}
inline void PutLe32(Bytes& b, size_t at, uint32_t v) {
  if (b.size() < at + 4) b.resize(at + 4);
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
inline void Append(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }

// PalmDOC: plain bytes and literal runs (enough to exercise the decoder's classes).
inline Bytes PalmDocEncode(const std::string& text) {
  Bytes out;
  size_t i = 0;
  while (i < text.size()) {
    uint8_t c = uint8_t(text[i]);
    if (c == ' ' && i + 1 < text.size() && uint8_t(text[i + 1]) >= 0x40 && uint8_t(text[i + 1]) < 0x80) {
      out.push_back(uint8_t(text[i + 1]) ^ 0x80);  // space pair
      i += 2;
    } else if (c == 0 || (c >= 0x09 && c < 0x80)) {
      out.push_back(c);
      ++i;
    } else {
      size_t n = 0;
      while (n < 8 && i + n < text.size() && (uint8_t(text[i + n]) >= 0x80 || (uint8_t(text[i + n]) >= 1 && uint8_t(text[i + n]) <= 8)))
        ++n;
      out.push_back(uint8_t(n));
      out.insert(out.end(), text.begin() + i, text.begin() + i + n);
      i += n;
    }
  }
  return out;
}

// HUFF/CDIC with 8-bit codes: code c names dictionary entry 255 - c. Entries
// 1..255 are the literal bytes; `entry0` is entry 0 (by default the literal 0).
struct HuffCdic {
  Bytes huff, cdic;
  static uint8_t Code(uint8_t entry) { return uint8_t(255 - entry); }
};
inline HuffCdic MakeHuffCdic(std::vector<std::pair<bool, Bytes>> extra = {}, uint32_t cacheLength = 8) {
  HuffCdic h;
  h.huff.assign(24 + 1024 + 256, 0);
  std::memcpy(h.huff.data(), "HUFF", 4);
  Put32(h.huff, 4, 24);
  Put32(h.huff, 16, 24);
  Put32(h.huff, 20, 24 + 1024);
  for (int i = 0; i < 256; ++i) PutLe32(h.huff, 24 + 4 * i, cacheLength | 0x80 | (255u << 8));
  // Entries: 0..255 single bytes, then any extra ones (indexes 256...).
  std::vector<std::pair<bool, Bytes>> entries;
  for (int i = 0; i < 256; ++i) entries.push_back({true, Bytes{uint8_t(i)}});
  for (size_t i = 0; i < extra.size() && i < 256; ++i) entries[i] = extra[i];
  h.cdic.assign(16, 0);
  std::memcpy(h.cdic.data(), "CDIC", 4);
  Put32(h.cdic, 4, 16);
  Put32(h.cdic, 8, uint32_t(entries.size()));
  Put32(h.cdic, 12, 8);
  size_t table = 16, data = 16 + 2 * entries.size();
  h.cdic.resize(data);
  for (size_t i = 0; i < entries.size(); ++i) {
    Put16(h.cdic, table + 2 * i, uint32_t(h.cdic.size() - 16));
    size_t at = h.cdic.size();
    Put16(h.cdic, at, uint32_t(entries[i].second.size()) | (entries[i].first ? 0x8000 : 0));
    h.cdic.insert(h.cdic.end(), entries[i].second.begin(), entries[i].second.end());
  }
  return h;
}
inline Bytes HuffEncode(const std::string& text) {
  Bytes out;
  for (unsigned char c : text) out.push_back(HuffCdic::Code(c));
  return out;
}

struct Book {
  uint16_t compression = 2;
  uint32_t encoding = 65001;
  std::string title = "Synthetic Book";
  std::string author = "Tobias Fenwick";  // empty: no EXTH 100
  int coverOffset = -1;                   // EXTH 201, -1 for none
  std::string text = "<html><head></head><body><p>Hello</p></body></html>";
  uint16_t recordSize = 4096;
  uint16_t extraFlags = 3;  // multibyte byte and one trailing entry after every text record
  uint16_t encryption = 0;
  std::vector<Bytes> images;
  std::vector<Bytes> otherRecords;  // written between the text and the images (INDX, FLIS...)
  uint32_t mobiHeaderLength = 232;
  std::string typeCreator = "BOOKMOBI";
  std::vector<std::pair<bool, Bytes>> huffExtra;  // HUFF/CDIC: replacements of entries 0...
  uint32_t version = 6;            // the MOBI header's file version; 8 for a KF8 book
  std::vector<std::string> flows;  // KF8: the text is these joined, and an FDST record lists them
  bool fdst = true;                // KF8: write the FDST record (else its index is 0xFFFFFFFF)
};

// The FDST record of a KF8 book: "FDST", the offset of its table, the count,
// then the start and end of every flow in the decoded text.
inline Bytes FdstRecord(const std::vector<std::string>& flows) {
  Bytes r;
  Append(r, "FDST");
  Put32(r, 4, 12);
  Put32(r, 8, uint32_t(flows.size()));
  uint32_t at = 0;
  for (size_t i = 0; i < flows.size(); ++i) {
    Put32(r, 12 + 8 * i, at);
    at += uint32_t(flows[i].size());
    Put32(r, 16 + 8 * i, at);
  }
  return r;
}

// The skeleton of one KF8 part (its fragments follow it in the text).
inline std::string Kf8Skeleton(const std::string& title, int aid) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>" +
         title + "</title><link href=\"kindle:flow:0001?mime=text/css\" rel=\"stylesheet\" type=\"text/css\"/>"
         "</head><body aid=\"" + std::to_string(aid) + "\"></body></html>";
}

// Records of a book; record 0 last-minute patched by callers through `records[0]`.
inline std::vector<Bytes> BuildRecords(const Book& given) {
  Book book = given;
  if (!book.flows.empty()) {
    book.text.clear();
    for (const auto& flow : book.flows) book.text += flow;
  }
  std::vector<Bytes> text;
  const size_t chunk = book.recordSize ? book.recordSize : 4096;
  for (size_t at = 0; at < book.text.size() || (at == 0 && text.empty()); at += chunk) {
    std::string piece = book.text.substr(at, chunk);
    Bytes r = book.compression == 2 ? PalmDocEncode(piece)
              : book.compression == 17480 ? HuffEncode(piece)
                                          : Bytes(piece.begin(), piece.end());
    if (book.extraFlags & 1) r.push_back(0x00);  // no overlapping bytes: the byte itself
    for (uint32_t f = book.extraFlags >> 1; f; f >>= 1)
      if (f & 1) {
        r.push_back(0x02);  // two bytes in all: filler and size
        r.push_back(0x82);
      }
    text.push_back(r);
    if (book.text.empty()) break;
  }
  std::vector<Bytes> records(1);
  for (auto& r : text) records.push_back(r);
  uint32_t huffIndex = 0, huffCount = 0;
  if (book.compression == 17480) {
    HuffCdic h = MakeHuffCdic(book.huffExtra);
    huffIndex = uint32_t(records.size());
    huffCount = 2;
    records.push_back(h.huff);
    records.push_back(h.cdic);
  }
  uint32_t fdst = 0xFFFFFFFF;
  if (!book.flows.empty() && book.fdst) {
    fdst = uint32_t(records.size());
    records.push_back(FdstRecord(book.flows));
  }
  for (auto& r : book.otherRecords) records.push_back(r);
  uint32_t firstImage = book.images.empty() ? 0xFFFFFFFF : uint32_t(records.size());
  for (auto& r : book.images) records.push_back(r);
  records.push_back(Bytes{0xE9, 0x8E, 0x0D, 0x0A});  // end record

  Bytes& r0 = records[0];
  r0.assign(16 + book.mobiHeaderLength, 0);
  Put16(r0, 0, book.compression);
  Put32(r0, 4, uint32_t(book.text.size()));
  Put16(r0, 8, uint32_t(text.size()));
  Put16(r0, 10, book.recordSize);
  Put16(r0, 12, book.encryption);
  std::memcpy(&r0[16], "MOBI", 4);
  Put32(r0, 20, book.mobiHeaderLength);
  Put32(r0, 24, 2);
  Put32(r0, 28, book.encoding);
  Put32(r0, 36, book.version);
  Put32(r0, 108, firstImage);
  Put32(r0, 112, huffIndex);
  Put32(r0, 116, huffCount);
  Put32(r0, 128, 0x40);
  if (book.version >= 8) {
    Put32(r0, 192, fdst);
    Put32(r0, 196, fdst == 0xFFFFFFFF ? 0 : uint32_t(book.flows.size()));
  }
  if (16 + book.mobiHeaderLength >= 244) Put16(r0, 242, book.extraFlags);
  r0.resize(16 + book.mobiHeaderLength);
  Bytes exth;
  Append(exth, "EXTH");
  Put32(exth, 4, 0);
  uint32_t count = 0;
  if (!book.author.empty()) {
    size_t at = exth.size() < 12 ? 12 : exth.size();
    Put32(exth, at, 100);
    Put32(exth, at + 4, uint32_t(8 + book.author.size()));
    Append(exth, book.author);
    ++count;
  }
  if (book.coverOffset >= 0) {
    size_t at = exth.size() < 12 ? 12 : exth.size();
    Put32(exth, at, 201);
    Put32(exth, at + 4, 12);
    Put32(exth, at + 8, uint32_t(book.coverOffset));
    ++count;
  }
  if (exth.size() < 12) exth.resize(12);
  Put32(exth, 8, count);
  Put32(exth, 4, uint32_t(exth.size()));
  r0.insert(r0.end(), exth.begin(), exth.end());
  Put32(r0, 84, uint32_t(r0.size()));
  Put32(r0, 88, uint32_t(book.title.size()));
  Append(r0, book.title);
  r0.resize(r0.size() + 4, 0);
  return records;
}

inline Bytes BuildPalmDb(const std::vector<Bytes>& records, const std::string& typeCreator = "BOOKMOBI") {
  Bytes file(78 + 8 * records.size() + 2, 0);
  std::memcpy(file.data(), "Synthetic_Book", 14);
  std::memcpy(&file[60], typeCreator.data(), std::min<size_t>(8, typeCreator.size()));
  Put16(file, 76, uint32_t(records.size()));
  for (size_t k = 0; k < records.size(); ++k) {
    Put32(file, 78 + 8 * k, uint32_t(file.size()));
    Put32(file, 78 + 8 * k + 4, uint32_t(2 * k));
    file.insert(file.end(), records[k].begin(), records[k].end());
  }
  return file;
}

inline Bytes BuildBook(const Book& book) { return BuildPalmDb(BuildRecords(book), book.typeCreator); }

inline bool WriteFile(const std::string& path, const Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

inline Bytes ReadFile(const std::string& path) {
  Bytes out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  std::fclose(f);
  return out;
}

}  // namespace mobitest

#endif
