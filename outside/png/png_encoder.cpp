/*
 * Encoder writes a PNG into a caller's vector as rows arrive. The constructor writes the signature
 * and the IHDR chunk and sets up zlib. Each AddRow passes a zero filter byte and the row's bytes
 * to Compress, which cuts deflate's output into IDAT chunks of at most kChunkBytes. Finish flushes
 * the stream with Z_FINISH and appends IEND. ok_ stays false after any failure, and open_ records
 * whether deflateEnd is still owed.
 */
#include "png_encoder.h"

#include <cstdint>

namespace png {

namespace {

// The most data one IDAT chunk carries, and the size of chunk_.
constexpr size_t kChunkBytes = 256 * 1024;

void PutBe32(std::vector<unsigned char>& out, uint32_t v) {
  unsigned char b[4] = {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
                        static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
  out.insert(out.end(), b, b + 4);
}

void PutChunk(std::vector<unsigned char>& out, const char* type, const unsigned char* data, size_t size) {
  PutBe32(out, static_cast<uint32_t>(size));
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  if (size) out.insert(out.end(), data, data + size);
  // The CRC covers the type and the data but not the length: for IEND it runs over just the 4 type
  // bytes.
  uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(size + 4));
  PutBe32(out, static_cast<uint32_t>(crc));
}

size_t Channels(Colour colour) {
  switch (colour) {
    case Colour::kGrey: return 1;
    case Colour::kRgb: return 3;
    case Colour::kRgba: return 4;
  }
  return 0;
}

}  // namespace

Encoder::Encoder(int width, int height, Colour colour, std::vector<unsigned char>& out, int level)
    : out_(out) {
  out_.clear();
  // A zero or negative size leaves out_ empty and ok_ false.
  if (width <= 0 || height <= 0) return;
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  out_.insert(out_.end(), kSignature, kSignature + 8);
  std::vector<unsigned char> header;
  PutBe32(header, static_cast<uint32_t>(width));
  PutBe32(header, static_cast<uint32_t>(height));
  // 8 bits, the colour type, deflate, adaptive filtering (all rows use none), no interlace.
  const unsigned char rest[5] = {8, static_cast<unsigned char>(colour), 0, 0, 0};
  header.insert(header.end(), rest, rest + 5);
  PutChunk(out_, "IHDR", header.data(), header.size());
  // On failure out_ keeps the signature and IHDR, but ok_ and open_ stay false, so the destructor
  // does not call deflateEnd.
  if (deflateInit(&z_, level) != Z_OK) return;
  open_ = true;
  ok_ = true;
  // For example, width 100 in RGBA gives 400 bytes per row; each row is compressed with its 1
  // filter byte in front.
  rowBytes_ = static_cast<size_t>(width) * Channels(colour);
  rowsLeft_ = height;
  chunk_.resize(kChunkBytes);
}

Encoder::~Encoder() {
  if (open_) deflateEnd(&z_);
}

bool Encoder::Compress(const unsigned char* data, size_t size, int flush) {
  z_.next_in = const_cast<Bytef*>(data);
  z_.avail_in = static_cast<uInt>(size);
  do {
    z_.next_out = chunk_.data();
    z_.avail_out = static_cast<uInt>(chunk_.size());
    if (deflate(&z_, flush) == Z_STREAM_ERROR) return false;
    size_t produced = chunk_.size() - z_.avail_out;
    if (produced) PutChunk(out_, "IDAT", chunk_.data(), produced);
  } while (z_.avail_out == 0);
  return true;
}

bool Encoder::AddRow(const unsigned char* pixels) {
  // A row beyond the height fails the encoder for good.
  if (!ok_ || rowsLeft_ <= 0) return ok_ = false;
  // Unfiltered: on rendered pages and flat theme art no filter makes the
  // files smaller at a fast level, and each filter costs time.
  static const unsigned char kNoFilter = 0;
  ok_ = Compress(&kNoFilter, 1, Z_NO_FLUSH) && Compress(pixels, rowBytes_, Z_NO_FLUSH);
  --rowsLeft_;
  return ok_;
}

bool Encoder::Finish() {
  // Missing rows fail the encoder; open_ is still true then, so the destructor ends the stream.
  if (!ok_ || rowsLeft_ != 0) return ok_ = false;
  ok_ = Compress(nullptr, 0, Z_FINISH);
  deflateEnd(&z_);
  open_ = false;
  if (ok_) PutChunk(out_, "IEND", nullptr, 0);
  return ok_;
}

}  // namespace png
