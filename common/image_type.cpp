/*
 * Names an image's type from the signature at the start of its bytes, and gives the file extension
 * for a type.
 */
#include "image_type.h"

#include <cstdint>
#include <cstring>

#include "bytes.h"

namespace common {

ImageType SniffImage(const void* bytes, size_t n) {
  const auto* d = static_cast<const uint8_t*>(bytes);
  // A null pointer gives kUnknown whatever n says.
  if (!d) return ImageType::kUnknown;
  if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return ImageType::kJpeg;
  if (n >= 8 && std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) == 0) return ImageType::kPng;
  if (n >= 6 && (std::memcmp(d, "GIF87a", 6) == 0 || std::memcmp(d, "GIF89a", 6) == 0)) return ImageType::kGif;
  // "BM", the file size, then four reserved zero bytes.
  if (n >= 26 && d[0] == 'B' && d[1] == 'M') {
    uint32_t size = ReadLe32(d + 2);
    // The size field must reach the 26-byte minimum and fit in the given bytes: n = 100 with a
    // size of 120 gives kUnknown.
    if (size >= 26 && size <= n && ReadLe32(d + 6) == 0) return ImageType::kBmp;
  }
  return ImageType::kUnknown;
}

const char* ImageExtension(ImageType type) {
  switch (type) {
    case ImageType::kJpeg: return "jpg";
    case ImageType::kPng: return "png";
    case ImageType::kGif: return "gif";
    case ImageType::kBmp: return "bmp";
    case ImageType::kUnknown: break;
  }
  return "";
}

}  // namespace common
