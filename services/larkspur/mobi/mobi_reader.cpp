#include "mobi_reader.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>

#include <sys/mman.h>
#include <unistd.h>

#include <libxml/HTMLtree.h>

#include "common/byte_reader.h"
#include "common/bytes.h"
#include "common/image_type.h"
#include "common/utf8.h"
#include "epub_service.h"
#include "fix_mobi_html.h"
#include "huff_cdic_decoder.h"
#include "xml_base.h"
#include "palmdoc.h"
#include "platform.h"

namespace {

const uint16_t kNone = 1, kPalmDoc = 2, kHuffCdic = 17480;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsQuote(char c) { return c == '"' || c == '\''; }

// A byte position where an anchor may go: not inside a tag, not inside a UTF-8 sequence.
size_t AnchorPlace(const std::string& text, size_t p) {
  if (p >= text.size()) {
    // Past the end: last thing in the body, where the HTML parser keeps it.
    size_t body = text.rfind("</body");
    return body != std::string::npos ? body : text.size();
  }
  size_t open = text.rfind('<', p);
  if (open != std::string::npos) {
    size_t close = text.rfind('>', p == 0 ? 0 : p - 1);
    if (p > open && (close == std::string::npos || close < open)) p = open;
  }
  while (p > 0 && (static_cast<unsigned char>(text[p]) & 0xC0) == 0x80) --p;
  return p;
}

const size_t kHugePage = 2 * 1024 * 1024;
const size_t kTextWindow = 256 * 1024;  // bytes of text records read at once

// Asks for huge pages under the whole 2 MB stretches of a large buffer not
// yet touched: a long book's text then costs a few page faults instead of
// one for every 4 KB. Only a hint; the memory stays as it is.
void HintHugePages(void* data, size_t size) {
  const uintptr_t kHuge = kHugePage;
  const uintptr_t start = (reinterpret_cast<uintptr_t>(data) + kHuge - 1) / kHuge * kHuge;
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) / kHuge * kHuge;
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

// Where `what` next occurs in `text` at or after `from`; npos when nowhere.
size_t Find(std::string_view text, std::string_view what, size_t from) {
  if (from >= text.size()) return std::string_view::npos;
  const void* hit = memmem(text.data() + from, text.size() - from, what.data(), what.size());
  return hit ? size_t(static_cast<const char*>(hit) - text.data()) : std::string_view::npos;
}

// The digits of a "filepos=" at `key` in a tag that ends at `close`: after
// it, in quotes or not; empty when there are none.
std::string_view TargetDigits(std::string_view text, size_t key, size_t close) {
  size_t p = key + sizeof "filepos=" - 1;
  if (p + 1 < close && IsQuote(text[p]) && IsDigit(text[p + 1])) ++p;
  size_t q = p;
  while (q < close && IsDigit(text[q])) ++q;
  return text.substr(p, q - p);
}

}  // namespace

bool NextFileposLink(std::string_view text, size_t from, FileposLink* link) {
  static constexpr std::string_view kOpen = "<a filepos=";
  const size_t n = text.size();
  for (size_t at = Find(text, kOpen, from); at != std::string_view::npos; at = Find(text, kOpen, at + 1)) {
    size_t p = at + kOpen.size();
    if (p < n && IsQuote(text[p])) ++p;
    size_t q = p;
    while (q < n && text[q] == '0') ++q;
    size_t first = q;
    if (q < n && IsDigit(text[q])) {
      while (q < n && IsDigit(text[q])) ++q;
    } else if (q > p) {
      first = q - 1;  // zeros only: the last of them
    } else {
      continue;
    }
    const size_t last = q;
    if (q < n && IsQuote(text[q])) ++q;
    while (q < n && text[q] == ' ') ++q;
    if (q < n && text[q] == '>') {
      link->begin = at;
      link->end = q + 1;
      link->digits = text.substr(first, last - first);
      return true;
    }
  }
  return false;
}

bool NextFileposTarget(std::string_view text, size_t* from, std::string_view* digits) {
  // The "filepos=" texts are found first, then the tag around each: the
  // nearest '<' or '>' before it must be a '<' (with a byte between), the
  // nearest after it a '>'. What lies between the keys is looked at once:
  // the nearest marks found for one key serve the next where none lie between.
  static constexpr std::string_view kKey = "filepos=";
  const size_t n = text.size(), none = std::string_view::npos;
  size_t scanned = *from, before = none, after = none;
  for (size_t key = Find(text, kKey, *from); key != none; key = Find(text, kKey, key + 1)) {
    for (size_t p = key; p > scanned; --p) {
      if (text[p - 1] == '<' || text[p - 1] == '>') {
        before = p - 1;
        break;
      }
    }
    scanned = key;
    if (after == none || after < key) {
      after = key + kKey.size();
      while (after < n && text[after] != '<' && text[after] != '>') ++after;
    }
    if (after == n) break;  // no tag closes after this key, nor after any later one
    const size_t open = before, close = after;
    if (open == none || text[open] != '<' || open + 1 == key || text[close] != '>' ||
        TargetDigits(text, key, close).empty())
      continue;
    // The tag's last "filepos=" with digits.
    *digits = TargetDigits(text, key, close);
    const std::string_view tag = text.substr(0, close);
    for (size_t later = Find(tag, kKey, key + 1); later != none; later = Find(tag, kKey, later + 1)) {
      std::string_view found = TargetDigits(text, later, close);
      if (!found.empty()) *digits = found;
    }
    *from = close + 1;
    return true;
  }
  *from = n;
  return false;
}

const char* MobiFailureText(MobiFailure failure) {
  switch (failure) {
    case MobiFailure::kNone: return "no failure";
    case MobiFailure::kRecord0: return "record 0 is missing or too short";
    case MobiFailure::kCompression: return "unknown compression";
    case MobiFailure::kRecordSize: return "the record size is 0";
    case MobiFailure::kEncrypted: return "the book is encrypted";
    case MobiFailure::kDictionary: return "the HUFF/CDIC dictionary is missing or broken";
    case MobiFailure::kEncoding: return "unknown text encoding";
    case MobiFailure::kNoText: return "the book has no text";
    case MobiFailure::kTextMissing: return "a text record is missing or cut short";
    case MobiFailure::kTextUndecodable: return "a text record cannot be decoded";
    case MobiFailure::kTextTooLong: return "the text is longer than the file can hold";
    case MobiFailure::kImageMissing: return "an image record lies past the end of the file";
    case MobiFailure::kLinks: return "there is no memory for the links";
    case MobiFailure::kWrite: return "the HTML or an image cannot be written";
    case MobiFailure::kHtml: return "the written HTML cannot be parsed or saved";
    case MobiFailure::kKf8Flows: return "the KF8 flow table is broken";
    case MobiFailure::kKf8NoText: return "the KF8 parts hold no text";
  }
  return "unknown";
}

MobiReader::~MobiReader() {
  if (stream) MVFileStreamClose(stream);
  delete header;
  delete decoder;
  if (info) {
    std::free(info->title);
    std::free(info->author);
  }
  delete info;
}

int MobiReader::Open(const char* mobiPath) {
  if (!mobiPath || !*mobiPath || stream) return EPUB_ERR_OPEN;
  std::string path(mobiPath);
  char* paths[1] = {&path[0]};
  stream = MVFileStreamOpen(paths, 1, "rb");
  if (!stream || !stream->files || !stream->files[0]) return EPUB_ERR_OPEN;
  fileSize = MVFileStreamSize(stream);
  // The PalmDB header: name, attributes, version, dates, modification
  // number, app info, sort info, type and creator, unique id seed, next
  // record list, record count.
  uint8_t head[78];
  int got = MVFileStreamRead(head, sizeof head, 1, stream);
  common::ByteReader palm(head, got > 0 ? size_t(got) : 0);
  const uint8_t* name = palm.Bytes(32);
  uint16_t attributes = palm.Be16();
  palm.Skip(26);
  const uint8_t* typeCreator = palm.Bytes(8);
  palm.Skip(8);
  uint32_t count = palm.Be16();
  if (palm.Failed()) return EPUB_ERR_NOT_MOBI;
  header = new PalmDbHeader;
  std::memcpy(header->name, name, 32);
  header->attributes = attributes;
  std::memcpy(header->typeCreator, typeCreator, 8);
  if (std::memcmp(header->typeCreator, "BOOKMOBI", 8) != 0) return EPUB_ERR_NOT_MOBI;
  if (78 + int64_t(count) * 8 > fileSize) return EPUB_ERR_NOT_MOBI;
  // The record list: offset, attributes and unique id of each record.
  std::vector<uint8_t> table(size_t(count) * 8);
  got = count ? MVFileStreamRead(table.data(), int(table.size()), 1, stream) : 0;
  common::ByteReader list(table.data(), got > 0 ? size_t(got) : 0);
  std::vector<uint32_t> offsets(count);
  for (uint32_t& offset : offsets) {
    offset = list.Be32();
    list.Skip(4);
  }
  if (list.Failed()) return EPUB_ERR_OPEN;
  header->recordOffsets = std::move(offsets);
  info = new MobiInfo;
  images.assign(1, std::string());
  return 0;
}

uint32_t MobiReader::RecordLength(uint32_t k) const {
  const auto& offsets = header->recordOffsets;
  if (k >= offsets.size() || offsets[k] >= fileSize) return 0;
  int64_t end = k + 1 < offsets.size() ? std::min<int64_t>(offsets[k + 1], fileSize) : fileSize;
  // Decreasing offsets make an empty record rather than a huge one.
  return end > offsets[k] ? uint32_t(end - offsets[k]) : 0;
}

uint32_t MobiReader::SeekRecord(uint32_t k) {
  if (!header) return 0;
  uint32_t length = RecordLength(k);
  if (length == 0 || MVFileStreamSeek(stream, header->recordOffsets[k], 0) != 0) return 0;
  return length;
}

bool MobiReader::ReadRecord(uint32_t k, std::vector<uint8_t>* data) {
  uint32_t length = SeekRecord(k);
  data->resize(length);
  return length > 0 && MVFileStreamRead(data->data(), int(length), 1, stream) == int(length);
}

size_t MobiReader::TextLimit() const {
  // No real book's text is 16 times its file (PalmDOC gives at most 5 times);
  // a hostile dictionary would otherwise fill gigabytes from a small file.
  return std::max<size_t>(16 * size_t(fileSize), 64 << 10);
}

std::string MobiReader::ToUtf8(const char* bytes, size_t size) const {
  std::string text(bytes, strnlen(bytes, size));
  if (info->encoding == 65001 && common::IsValidUtf8(text)) return text;
  return os::Windows1252ToUtf8(text);
}

int MobiReader::ReadRecord0() {
  if (!info || !ReadRecord(0, &record0)) return Fail(MobiFailure::kRecord0);
  // The PalmDOC header: compression, unused, text length, text record
  // count, record size, encryption, unused.
  common::ByteReader palmDoc(record0);
  info->compression = palmDoc.Be16();
  palmDoc.Skip(6);
  uint16_t textRecords = palmDoc.Be16();
  info->recordSize = palmDoc.Be16();
  uint16_t encryption = palmDoc.Be16();
  palmDoc.Skip(2);
  if (palmDoc.Failed()) return Fail(MobiFailure::kRecord0);
  if (info->compression != kNone && info->compression != kPalmDoc && info->compression != kHuffCdic)
    return Fail(MobiFailure::kCompression);
  uint32_t records = uint32_t(header->recordOffsets.size());
  info->textRecordCount = uint16_t(std::min<uint32_t>(textRecords, records - 1));
  if (info->recordSize == 0) return Fail(MobiFailure::kRecordSize);
  if (encryption != 0) return Fail(MobiFailure::kEncrypted);

  // The MOBI header that follows, up to its EXTH flags (every MOBI header
  // has them); a record 0 that ends before them is cut short.
  common::ByteReader mobi(record0);
  mobi.Seek(20);
  headerLength = mobi.Be32();
  mobi.Skip(4);  // the book type
  textEncoding = mobi.Be32();
  mobi.Seek(84);
  nameOffset = mobi.Be32();
  nameLength = mobi.Be32();
  mobi.Seek(108);
  info->firstImage = mobi.Be32();
  uint64_t huff = mobi.Be32(), count = mobi.Be32();
  mobi.Seek(128);
  exthFlags = mobi.Be32();
  // The flags of the trailing entries end at offset 244, inside any MOBI
  // header of 228 bytes or more.
  extraFlags = 0;
  if (headerLength >= 228) {
    mobi.Seek(242);
    extraFlags = mobi.Be16();
  }
  if (mobi.Failed()) return Fail(MobiFailure::kRecord0);
  // The file version, and a KF8 header's flow table; a header too short for
  // them is an old one.
  common::ByteReader version(record0);
  version.Seek(36);
  mobiVersion = version.Be32();
  fdstIndex = 0xFFFFFFFF;
  if (mobiVersion >= 8) {
    version.Seek(192);
    fdstIndex = version.Be32();
    if (version.Failed() || 16 + size_t(headerLength) < 196) fdstIndex = 0xFFFFFFFF;
  }
  if (version.Failed() && mobiVersion < 8) mobiVersion = 0;

  if (info->compression == kHuffCdic) {
    if (count < 2 || huff == 0 || huff + count >= records) return Fail(MobiFailure::kDictionary);
    std::vector<uint8_t> huffRecord;
    std::vector<std::vector<uint8_t>> cdics(count - 1);
    if (!ReadRecord(uint32_t(huff), &huffRecord)) return Fail(MobiFailure::kDictionary);
    for (uint64_t i = 1; i < count; ++i)
      if (!ReadRecord(uint32_t(huff + i), &cdics[i - 1])) return Fail(MobiFailure::kDictionary);
    decoder = new HuffCdicDecoder;
    decoder->Init(huffRecord, cdics);
    if (decoder->Failed()) return Fail(MobiFailure::kDictionary);
    decoder->SetBookBudget(TextLimit());  // real dictionaries write bytes with every code or two
  }
  return 0;
}

int MobiReader::ReadHeader() {
  info->encoding = textEncoding;
  // The full name lies anywhere in record 0; one that does not is no title.
  common::ByteReader fullName(record0);
  fullName.Seek(nameOffset);
  const uint8_t* nameBytes = fullName.Bytes(nameLength);
  if (nameLength != 0 && nameBytes) {
    std::string title = ToUtf8(reinterpret_cast<const char*>(nameBytes), nameLength);
    info->title = strdup(title.c_str());
  }
  bool haveCover = false;
  uint32_t coverOffset = 0;
  // The EXTH block after the MOBI header: "EXTH", its length, the entry
  // count, then entries of type, length (with these 8 bytes) and data. The
  // entries are read one at a time; the first that does not fit ends them.
  common::ByteReader exth(record0);
  exth.Seek(16 + size_t(headerLength));
  const uint8_t* magic = exth.Bytes(4);
  exth.Skip(4);
  uint32_t entries = exth.Be32();
  if ((exthFlags & 0x40) && !exth.Failed() && std::memcmp(magic, "EXTH", 4) == 0) {
    for (uint32_t i = 0; i < entries; ++i) {
      uint32_t type = exth.Be32(), length = exth.Be32();
      const uint8_t* data = length >= 8 ? exth.Bytes(length - 8) : nullptr;
      if (exth.Failed() || !data) break;
      if (type == 100 && length > 8) {
        std::string author = ToUtf8(reinterpret_cast<const char*>(data), length - 8);
        size_t comma = author.find(',');
        if (comma != std::string::npos)
          author = author.substr(comma + 1) + " " + author.substr(0, comma);
        std::free(info->author);
        info->author = strdup(author.c_str());
      } else if (type == 201 && length == 12) {
        coverOffset = common::ReadBe32(data);
        haveCover = true;
      }
    }
  }
  uint64_t cover = uint64_t(info->firstImage) + coverOffset;
  if (haveCover && info->firstImage != 0 && cover < header->recordOffsets.size()) {
    std::string name;
    if (WriteImageRecord(uint32_t(cover), &name)) images[0] = name;
  }
  return 0;
}

bool MobiReader::WriteImageRecord(uint32_t k, std::string* name) {
  std::vector<uint8_t> data;
  if (outDir.empty() || !ReadRecord(k, &data)) return false;
  const char* extension = common::ImageExtension(common::SniffImage(data.data(), data.size()));
  if (!*extension) return false;
  char file[64];
  std::snprintf(file, sizeof file, "image_%lu.%s", static_cast<unsigned long>(k - info->firstImage + 1),
                extension);
  std::string path = outDir + "/" + file;
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  bool ok = std::fwrite(data.data(), 1, data.size(), out) == data.size();
  ok = std::fclose(out) == 0 && ok;
  if (ok) *name = file;
  return ok;
}

int MobiReader::WriteImages() {
  uint32_t records = uint32_t(header->recordOffsets.size());
  if (info->firstImage == 0 || info->firstImage >= records) return 0;
  // Records past the end are what a cut-off file lost: pictures the book would lack.
  for (uint32_t k = info->firstImage; k < records; ++k)
    if (header->recordOffsets[k] > fileSize || (k + 1 < records && header->recordOffsets[k + 1] > fileSize))
      return Fail(MobiFailure::kImageMissing, k);
  for (uint32_t k = info->firstImage; k < records; ++k) {
    std::string name;
    WriteImageRecord(k, &name);
    images.push_back(name);  // a skipped record keeps its place, so recindex stays right
  }
  return 0;
}

int MobiReader::DecodeText(std::string* textOut) {
  std::string& text = *textOut;
  text.clear();
  if (!info || !header) return Fail(MobiFailure::kRecord0);
  if (info->textRecordCount == 0) return Fail(MobiFailure::kNoText);
  const size_t limit = TextLimit();
  // One allocation for the whole text; a PalmDOC record expands at most
  // fivefold, so a hostile record count cannot make it huge.
  const size_t most = std::min<uint64_t>(uint64_t(info->textRecordCount) * info->recordSize, uint64_t(fileSize) * 8);
  // A text of several huge pages gets one more of room, never touched: the
  // huge pages then reach to the text's end, not only to the last whole one in it.
  text.reserve(most >= kHugePage ? most + kHugePage : most);
  HintHugePages(&text[0], text.capacity());
  const auto& offsets = header->recordOffsets;
  // The text records follow one another in the file: they are read many at
  // a time, into one buffer, not with a seek and a read each.
  std::vector<uint8_t> window;
  int64_t windowStart = 0;
  size_t windowSize = 0;
  auto readRecord = [&](uint32_t k, size_t* size) -> const uint8_t* {
    const size_t length = RecordLength(k);
    if (length == 0) return nullptr;
    const int64_t at = offsets[k];
    if (at < windowStart || at + int64_t(length) > windowStart + int64_t(windowSize)) {
      const size_t want = std::max<size_t>(length, std::min<int64_t>(kTextWindow, fileSize - at));
      if (window.size() < want) window.resize(want);
      windowStart = at;
      windowSize = 0;
      if (MVFileStreamSeek(stream, at, 0) != 0) return nullptr;
      const int got = MVFileStreamRead(window.data(), int(want), 1, stream);
      windowSize = got > 0 ? size_t(got) : 0;
      if (windowSize < length) return nullptr;
    }
    *size = length;
    return window.data() + (at - windowStart);
  };
  for (uint32_t k = 1; k <= info->textRecordCount; ++k) {
    // A record that the file's end cuts into, or one outside the file, lost text.
    if (k + 1 < offsets.size() && offsets[k + 1] > fileSize) return Fail(MobiFailure::kTextMissing, k);
    size_t size = 0;
    const uint8_t* record = readRecord(k, &size);
    if (!record) return Fail(MobiFailure::kTextMissing, k);
    if (text.size() >= limit) return Fail(MobiFailure::kTextTooLong, k);
    size_t length = size - TrailingEntriesSize(record, size, extraFlags);
    if (length == 0) continue;
    size_t start = text.size();
    const size_t recordSize = std::min<size_t>(info->recordSize, limit - start);
    if (info->compression == kNone) {
      length = std::min(length, recordSize);
      if (record[length - 1] == 0) --length;
      text.append(reinterpret_cast<const char*>(record), length);
      continue;
    }
    text.resize(start + recordSize);
    auto* out = reinterpret_cast<uint8_t*>(&text[start]);
    bool whole = true;
    size_t written = info->compression == kPalmDoc
                         ? DecompressPalmDoc(record, length, out, recordSize, &whole)
                         : decoder->DecompressRecord(record, length, out, recordSize);
    text.resize(start + written);
    if (info->compression == kHuffCdic) whole = !decoder->Failed();
    if (!whole) return Fail(written == recordSize && recordSize < info->recordSize ? MobiFailure::kTextTooLong
                                                                                 : MobiFailure::kTextUndecodable,
                            k);
  }
  if (text.empty()) return Fail(MobiFailure::kNoText);
  return 0;
}

int MobiReader::KeepKf8Html(std::string* text) {
  // Without a flow table the text is the HTML alone.
  if (fdstIndex == 0xFFFFFFFF) return 0;
  // "FDST", the offset of its table, the flow count, then a start and an end per flow.
  std::vector<uint8_t> fdst;
  if (fdstIndex >= header->recordOffsets.size() || !ReadRecord(fdstIndex, &fdst))
    return Fail(MobiFailure::kKf8Flows);
  common::ByteReader table(fdst);
  const uint8_t* magic = table.Bytes(4);
  uint32_t offset = table.Be32(), count = table.Be32();
  if (table.Failed() || std::memcmp(magic, "FDST", 4) != 0 || count == 0) return Fail(MobiFailure::kKf8Flows);
  table.Seek(offset);
  uint32_t start = table.Be32(), end = table.Be32();
  if (table.Failed() || end < start || end > text->size()) return Fail(MobiFailure::kKf8Flows);
  text->resize(end);
  text->erase(0, start);
  return 0;
}

namespace {

// A KF8 book's parts read in record order, as the HTML parser gives them: a
// skeleton (a whole page with an empty body) followed by its fragments,
// which the parser puts after that page, in html elements of their own. The
// bodies and everything but the heads go into the first page's body, in order.
xmlNodePtr JoinKf8Parts(xmlDocPtr doc) {
  auto named = [](xmlNodePtr node, const char* name) {
    return node->type == XML_ELEMENT_NODE && xmlStrcasecmp(node->name, BAD_CAST name) == 0;
  };
  xmlNodePtr first = nullptr, body = nullptr;
  for (xmlNodePtr node = doc->children; node && !first; node = node->next)
    if (named(node, "html")) first = node;
  if (!first) return nullptr;
  for (xmlNodePtr node = first->children; node && !body; node = node->next)
    if (named(node, "body")) body = node;
  if (!body) body = xmlNewChild(first, nullptr, BAD_CAST "body", nullptr);
  auto move = [&](xmlNodePtr node) {
    xmlUnlinkNode(node);
    xmlAddChild(body, node);
  };
  for (xmlNodePtr page = first; page;) {
    xmlNodePtr nextPage = page->next;
    if (page == first || named(page, "html")) {
      for (xmlNodePtr part = page->children; part;) {
        xmlNodePtr next = part->next;
        if (part == body || named(part, "head")) {
          // The first page keeps its head; the later ones go with their page.
        } else if (named(part, "body")) {
          while (part->children) move(part->children);
        } else {
          move(part);
        }
        part = next;
      }
      if (page != first) {
        xmlUnlinkNode(page);
        xmlFreeNode(page);
      }
    }
    page = nextPage;
  }
  return body;
}

// Whether the body holds a text that is not white space, or an image.
bool HoldsText(xmlNodePtr body) {
  for (xmlNodePtr node = body->children; node; node = NextNode(node, body)) {
    if (node->type == XML_TEXT_NODE && node->content) {
      for (const xmlChar* p = node->content; *p; ++p)
        if (!std::isspace(*p)) return true;
    } else if (node->type == XML_ELEMENT_NODE && xmlStrcasecmp(node->name, BAD_CAST "img") == 0) {
      return true;
    }
  }
  return false;
}

// The decoded text as the book's HTML, handed out piece by piece: the
// anchors go in at their places and the filepos links become hrefs, so the
// anchored text is never held whole. An anchor never falls inside a tag, so
// the links found in the text are the ones the anchored text holds.
class AnchoredText {
 public:
  // The text read already is handed back to the system as the parser takes
  // it, so it does not sit beside the tree it became; `text` is left spent.
  AnchoredText(std::string& text, const std::vector<std::pair<size_t, std::string>>& places)
      : text_(text), places_(places) {}
  AnchoredText(const AnchoredText&) = delete;
  AnchoredText& operator=(const AnchoredText&) = delete;

  // Up to `length` bytes of the HTML, 0 at its end, -1 when there is no memory for a link.
  int Read(char* buffer, size_t length) {
    size_t filled = 0;
    try {
      while (filled < length && !failed_) {
        if (pendingAt_ < pending_.size()) {
          size_t n = std::min(pending_.size() - pendingAt_, length - filled);
          std::memcpy(buffer + filled, pending_.data() + pendingAt_, n);
          pendingAt_ += n;
          filled += n;
          continue;
        }
        if (!started_) Start();
        const size_t limit = haveLink_ ? link_.begin : text_.size();
        if (next_ < places_.size() && places_[next_].first <= limit) {
          size_t at = std::max(places_[next_].first, done_);
          if (done_ < at) {
            filled += Copy(buffer + filled, std::min(at - done_, length - filled));
          } else {
            pending_.assign("<a id=\"filepos").append(places_[next_].second).append("\" />");
            pendingAt_ = 0;
            ++next_;
          }
        } else if (done_ < limit) {
          filled += Copy(buffer + filled, std::min(limit - done_, length - filled));
        } else if (haveLink_) {
          pending_.assign("<a href=\"#filepos").append(link_.digits).append("\">");
          pendingAt_ = 0;
          done_ = link_.end;
          haveLink_ = NextFileposLink(text_, done_, &link_);
        } else {
          break;
        }
      }
    } catch (const std::exception&) {
      failed_ = true;
    }
    return failed_ ? -1 : int(filled);
  }

  static int Read(void* self, char* buffer, int length) {
    return static_cast<AnchoredText*>(self)->Read(buffer, length > 0 ? size_t(length) : 0);
  }

  // Reads what the parser left unread, so that a link that cannot be made is found wherever it is.
  bool Drain() {
    char rest[4096];
    int got;
    while ((got = Read(rest, sizeof rest)) > 0) {
    }
    return got == 0;
  }

 private:
  void Start() {
    started_ = true;
    haveLink_ = NextFileposLink(text_, 0, &link_);
  }

  size_t Copy(char* to, size_t n) {
    std::memcpy(to, text_.data() + done_, n);
    done_ += n;
    if (done_ >= released_ + kReleaseStep) Release();
    return n;
  }

  // Whole pages well behind the read point only: the allocator keeps its
  // own words at the buffer's ends. Up to a huge page's edge, so that no
  // huge page is split into small ones to give back a part of it.
  void Release() {
    static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t base = reinterpret_cast<uintptr_t>(text_.data());
    const uintptr_t from = std::max(releasedTo_, (base + page) / page * page);
    const uintptr_t to = (base + done_ - page) / kHugePage * kHugePage;
    if (to > from && madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED) == 0) releasedTo_ = to;
    released_ = done_;
  }

  static constexpr size_t kReleaseStep = 256 * 1024;
  std::string& text_;
  const std::vector<std::pair<size_t, std::string>>& places_;
  FileposLink link_;
  bool haveLink_ = false;
  bool started_ = false;
  bool failed_ = false;
  size_t done_ = 0, next_ = 0, released_ = 0;
  uintptr_t releasedTo_ = 0;
  std::string pending_;  // an anchor or a link, the one buffer for all of them
  size_t pendingAt_ = 0;
};

}  // namespace

int MobiReader::FindAnchors(const std::string& text, std::vector<std::pair<size_t, std::string>>* places) {
  // Every tag with a filepos attribute marks a place that a link may point at.
  std::map<std::string, size_t, std::less<>> anchors;  // id digits -> byte position
  std::string digits;  // one buffer for every tag
  try {
    std::string_view found;
    for (size_t from = 0; NextFileposTarget(text, &from, &found);) {
      digits.assign(found.data(), found.size());
      digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
      size_t p = digits.size() > 18 ? text.size() : std::strtoull(digits.c_str(), nullptr, 10);
      const size_t place = AnchorPlace(text, p);
      auto known = anchors.find(digits);
      if (known != anchors.end()) known->second = place;
      else anchors.emplace(digits, place);
    }
  } catch (const std::exception&) {
    return Fail(MobiFailure::kLinks);  // no memory for the list
  }
  places->clear();
  places->reserve(anchors.size());
  for (const auto& a : anchors) places->emplace_back(a.second, a.first);
  std::sort(places->begin(), places->end());
  return 0;
}

int MobiReader::ConvertToDocument(const char* folder, xmlDocPtr* doc, AttributeFilter leaveOut) {
  *doc = nullptr;
  if (!folder || !*folder || !info || !MVIsFileOrDirExists(folder)) return Fail(MobiFailure::kWrite);
  outDir = folder;
  if (ReadRecord0() != 0 || ReadHeader() != 0) return -1;
  const char* encoding = info->encoding == 1252 ? "windows-1252" : info->encoding == 65001 ? "utf-8" : nullptr;
  if (!encoding) return Fail(MobiFailure::kEncoding);
  std::string text;
  std::vector<std::pair<size_t, std::string>> places;
  if (DecodeText(&text) != 0 || (IsKf8() && KeepKf8Html(&text) != 0) || FindAnchors(text, &places) != 0)
    return -1;
  // The parser takes the anchored text as it is made.
  AnchoredText html(text, places);
  xmlDocPtr parsed = ReadHtmlStream(AnchoredText::Read, &html, encoding, kMobiHtmlOptions, leaveOut);
  if (!html.Drain()) {
    if (parsed) xmlFreeDoc(parsed);
    return Fail(MobiFailure::kLinks);
  }
  std::string().swap(text);
  // The reasons in the order the steps had when the HTML went through a file.
  if (WriteImages() != 0) {
    if (parsed) xmlFreeDoc(parsed);
    return -1;
  }
  if (!parsed) return Fail(MobiFailure::kHtml);
  xmlNodePtr body = IsKf8() ? JoinKf8Parts(parsed) : nullptr;
  FixMobiDocument(parsed, images);
  // A KF8 book whose parts hold nothing to read lost its text somewhere: no
  // book of a cover alone is made of it.
  if (IsKf8() && (!body || !HoldsText(body))) {
    xmlFreeDoc(parsed);
    return Fail(MobiFailure::kKf8NoText);
  }
  *doc = parsed;
  return 0;
}

int MobiReader::ConvertToHtml(const char* htmlPath) {
  if (!htmlPath || !*htmlPath || !info) return Fail(MobiFailure::kWrite);
  char* folder = MVGetRunDirectory(htmlPath);
  std::string dir = folder ? folder : "";
  std::free(folder);
  // The file can be written, before the work that makes it.
  FILE* probe = dir.empty() ? nullptr : std::fopen(htmlPath, "wb");
  if (!probe) return Fail(MobiFailure::kWrite);
  std::fclose(probe);
  xmlDocPtr doc = nullptr;
  if (ConvertToDocument(dir.c_str(), &doc) != 0) return -1;
  int saved = htmlSaveFileEnc(htmlPath, doc, "UTF-8");
  xmlFreeDoc(doc);
  return saved < 0 ? Fail(MobiFailure::kHtml) : 0;
}
