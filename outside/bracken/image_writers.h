// Writers of rendered pages: PNG (the shared encoder), JPEG (libjpeg-turbo), TIFF (libtiff),
// BMP (our own) and GIF (giflib, median-cut palette).
#ifndef BRACKEN_IMAGE_WRITERS_H
#define BRACKEN_IMAGE_WRITERS_H

#include <cstddef>
#include <string>
#include <vector>

namespace bracken {

// Interleaved 8-bit RGB rows, `stride` bytes apart.
struct RgbImage {
  const unsigned char* data;
  int width;
  int height;
  size_t stride;
};

// Most of the time of a page goes into deflate: level 3 is twice as fast as
// the default and its files are about as small for rendered pages.
constexpr int kPngLevel = 3;
constexpr int kJpegQuality = 85;

// PNG into memory (also used for the images of HTML and DOCX).
bool EncodePng(const RgbImage& image, std::vector<unsigned char>& out, int level = kPngLevel);

bool WritePng(const RgbImage& image, const char* path, int level = kPngLevel);
bool WriteJpeg(const RgbImage& image, const char* path, int quality = kJpegQuality);
bool WriteTiff(const RgbImage& image, const char* path);
bool WriteBmp(const RgbImage& image, const char* path);
bool WriteGif(const RgbImage& image, const char* path);

// The writer of a PDF_IMAGE_* format; false for an unknown format.
bool WriteImage(int format, const RgbImage& image, const char* path);

// "png", "tif", "jpg", "bmp", "gif"; null for an unknown format.
const char* ImageExtension(int format);

// Writes bytes to path; false on any failure.
bool WriteFileBytes(const char* path, const void* data, size_t size);

}  // namespace bracken

#endif
