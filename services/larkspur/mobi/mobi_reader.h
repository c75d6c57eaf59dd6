// Reads a MOBI (PalmDB "BOOKMOBI") book: its text as one HTML file with the
// filepos links made into anchors, its images as files beside it, its title,
// author and cover.
#ifndef LARKSPUR_MOBI_READER_H
#define LARKSPUR_MOBI_READER_H

#include <libxml/tree.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "nettle.h"
#include "xml_base.h"

class HuffCdicDecoder;

// Why ConvertToHtml gave -1. The job's code stays -1 for every one of them;
// the reason is for the developer tools and the tests.
enum class MobiFailure {
  kNone,
  kRecord0,           // record 0 missing or too short
  kCompression,       // a compression other than none, PalmDOC or HUFF/CDIC
  kRecordSize,        // a record size of 0
  kEncrypted,         // the encryption field is set (DRM)
  kDictionary,        // the HUFF/CDIC records are missing or broken
  kEncoding,          // a text encoding other than 1252 and 65001
  kNoText,            // the book has no text records, or they decode to nothing
  kTextMissing,       // a text record lies outside the file or is cut short by its end
  kTextUndecodable,   // a text record holds what its decompressor cannot decode
  kTextTooLong,       // the text passes the most a file of this size can hold
  kImageMissing,      // an image record lies past the end of the file (a cut-off file)
  kLinks,             // no memory for the filepos links and anchors
  kWrite,             // the HTML or an image cannot be written (disk full, no folder)
  kHtml,              // the written HTML cannot be parsed whole or saved again
  kKf8Flows,          // a KF8 book whose flow table (FDST) is broken or lies outside its text
  kKf8NoText,         // a KF8 book whose parts hold no text or image
};

// A link of the decoded text, "<a filepos=N>" (N in quotes or not, with
// leading zeros, spaces before the '>'): where it starts and ends, and its
// number without the leading zeros ("0" for zeros only).
struct FileposLink {
  size_t begin = 0, end = 0;
  std::string_view digits;
};
// The first link at or after `from`; false when there is none.
bool NextFileposLink(std::string_view text, size_t from, FileposLink* link);
// The first tag at or after `from` that names a place a link may point at
// (a filepos attribute of digits, the tag's last one if several): its
// digits, and `from` moved past the tag. False, `from` at the end, when
// there is none.
bool NextFileposTarget(std::string_view text, size_t* from, std::string_view* digits);

// A short English text for a reason, for the developer tools.
const char* MobiFailureText(MobiFailure failure);

struct PalmDbHeader {
  char name[32] = {};
  uint16_t attributes = 0;
  char typeCreator[8] = {};
  std::vector<uint32_t> recordOffsets;
};

struct MobiInfo {
  uint32_t firstImage = 0;
  uint16_t textRecordCount = 0;
  uint16_t recordSize = 4096;
  uint16_t compression = 0;
  uint32_t encoding = 0;
  char* title = nullptr;   // UTF-8
  char* author = nullptr;  // UTF-8
};

class MobiReader {
 public:
  MobiReader() = default;
  ~MobiReader();
  MobiReader(const MobiReader&) = delete;
  MobiReader& operator=(const MobiReader&) = delete;

  // 0, 404 (cannot be opened or read) or 414 (not a BOOKMOBI file).
  int Open(const char* mobiPath);
  // Writes the book's HTML and images beside it; 0 or -1, with the reason in Failure().
  int ConvertToHtml(const char* htmlPath);
  // The same with the HTML as a parsed document (the caller frees it) and
  // the images in `folder`; the attributes that `leaveOut` (may be null)
  // names are never made.
  int ConvertToDocument(const char* folder, xmlDocPtr* doc, AttributeFilter leaveOut = nullptr);
  MobiFailure Failure() const { return failure; }
  // The text record the failure is about, 0 when none.
  uint32_t FailedRecord() const { return failedRecord; }

  const char* GetTitle() const { return info ? info->title : nullptr; }
  const char* GetAuthor() const { return info ? info->author : nullptr; }
  // File name of the cover image in the HTML folder, "" when none.
  const std::string& GetCover() const { return images[0]; }
  // Entry 0 the cover, entry n the n-th record from the first image record ("" when it is no image).
  const std::vector<std::string>& GetImages() const { return images; }

  // Positions the stream at record k and returns its length; 0 when there is no record k.
  uint32_t SeekRecord(uint32_t k);
  // Reads record k whole; false when it cannot be read.
  bool ReadRecord(uint32_t k, std::vector<uint8_t>* data);

  // The steps of ConvertToHtml, open to the tests: record 0 (0 or -1), the
  // title, author and cover (0), the whole decoded text.
  int ReadRecord0();
  int ReadHeader();
  // 0, or -1 when a text record is missing, cut short or cannot be decoded,
  // or the book has no text.
  int DecodeText(std::string* text);
  // Whether record 0 is a KF8 header (file version 8 or later): its text
  // records hold the HTML of its parts, then its stylesheets and other flows.
  bool IsKf8() const { return mobiVersion >= 8; }
  // Cuts a KF8 book's decoded text to its first flow, the HTML of its parts; 0 or -1.
  int KeepKf8Html(std::string* text);

 private:
  // The places of the anchors the links of the text point at, with their
  // numbers, in text order; 0 or -1.
  int FindAnchors(const std::string& text, std::vector<std::pair<size_t, std::string>>* places);
  int WriteImages();
  bool WriteImageRecord(uint32_t k, std::string* name);
  uint32_t RecordLength(uint32_t k) const;
  // The most decoded text a book of this file size may have.
  size_t TextLimit() const;
  std::string ToUtf8(const char* bytes, size_t size) const;

  MVFileStream* stream = nullptr;
  PalmDbHeader* header = nullptr;
  HuffCdicDecoder* decoder = nullptr;
  std::string outDir;
  MobiInfo* info = nullptr;
  std::vector<std::string> images{std::string()};

  int64_t fileSize = 0;
  std::vector<uint8_t> record0;
  // Fields of record 0's MOBI header.
  uint32_t headerLength = 0;
  uint32_t textEncoding = 0;
  uint32_t nameOffset = 0;
  uint32_t nameLength = 0;
  uint32_t exthFlags = 0;
  uint32_t extraFlags = 0;
  uint32_t mobiVersion = 0;
  uint32_t fdstIndex = 0xFFFFFFFF;
  MobiFailure failure = MobiFailure::kNone;
  uint32_t failedRecord = 0;

  int Fail(MobiFailure why, uint32_t record = 0) {
    failure = why;
    failedRecord = record;
    return -1;
  }
};

#endif
