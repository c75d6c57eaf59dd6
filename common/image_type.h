// The type of an image from its first bytes, whatever its file name says.
#ifndef COMMON_IMAGE_TYPE_H
#define COMMON_IMAGE_TYPE_H

#include <cstddef>

namespace common {

enum class ImageType { kUnknown, kJpeg, kPng, kGif, kBmp };

// JPEG, PNG and GIF need the first 8 bytes; BMP needs the whole image (its
// header's file size must lie inside the bytes given).
ImageType SniffImage(const void* bytes, size_t size);

// "jpg", "png", "gif", "bmp"; "" for kUnknown.
const char* ImageExtension(ImageType type);

// JPEG, PNG and GIF: the raster formats every e-book reading system shows.
inline bool IsBookImage(ImageType type) {
  return type == ImageType::kJpeg || type == ImageType::kPng || type == ImageType::kGif;
}

}  // namespace common

#endif
