/*
 * Encodes an interleaved 8-bit RGB image as a PNG, JPEG, TIFF, BMP or GIF file. BMP's header and
 * rows are built here, and the other formats go through their libraries. Before PNG and JPEG
 * encode, they check whether every pixel has equal channels and, if so, feed one grey channel
 * copied into a reused row buffer. Files opened with stdio are owned by FilePtr, so early returns
 * still close them, and CloseChecked turns a pending stream error or a failed close into false.
 * WriteImage and ImageExtension map the same PDF_IMAGE_* codes.
 */
#include "image_writers.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include <gif_lib.h>
#include <jpeglib.h>
#include <tiffio.h>

#include "pdf_service.h"
#include "png_encoder.h"

namespace bracken {

namespace {

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// Closes a file written through stdio and reports any write error.
bool CloseChecked(FilePtr& file) {
  // The error flag is read before closing, since buffered data may only fail when fclose flushes
  // it; release keeps the unique_ptr from closing the file a second time.
  bool ok = std::ferror(file.get()) == 0;
  ok = std::fclose(file.release()) == 0 && ok;
  return ok;
}

}  // namespace

bool WriteFileBytes(const char* path, const void* data, size_t size) {
  FilePtr file(std::fopen(path, "wb"));
  if (!file) return false;
  // With size zero, fwrite is skipped and an empty file is still made.
  if (size && std::fwrite(data, 1, size, file.get()) != size) return false;
  return CloseChecked(file);
}

namespace {

// Rendered text pages are mostly grey: such pages are written as grey PNGs
// and JPEGs, a third of the data to compress and the same picture.
bool IsGrey(const RgbImage& image) {
  // Rows are walked by stride, so any padding past width*3 is ignored; the first pixel with
  // unequal channels ends the scan.
  for (int y = 0; y < image.height; ++y) {
    const unsigned char* p = image.data + static_cast<size_t>(y) * image.stride;
    for (int x = 0; x < image.width; ++x, p += 3)
      if (p[0] != p[1] || p[1] != p[2]) return false;
  }
  return true;
}

}  // namespace

bool EncodePng(const RgbImage& image, std::vector<unsigned char>& out, int level) {
  // IsGrey answers true for an image with no pixels, so the size test keeps such an image on the
  // RGB path.
  const bool grey = image.width > 0 && image.height > 0 && IsGrey(image);
  png::Encoder encoder(image.width, image.height, grey ? png::Colour::kGrey : png::Colour::kRgb, out, level);
  std::vector<unsigned char> row(grey ? static_cast<size_t>(image.width) : 0);
  for (int y = 0; y < image.height; ++y) {
    const unsigned char* src = image.data + static_cast<size_t>(y) * image.stride;
    if (grey) {
      // All three channels are equal, so the red byte is the grey value.
      for (int x = 0; x < image.width; ++x) row[x] = src[x * 3];
      src = row.data();
    }
    if (!encoder.AddRow(src)) return false;
  }
  return encoder.Finish();
}

bool WritePng(const RgbImage& image, const char* path, int level) {
  std::vector<unsigned char> bytes;
  return EncodePng(image, bytes, level) && WriteFileBytes(path, bytes.data(), bytes.size());
}

namespace {

// mgr comes first because cinfo->err points at it, and JpegErrorExit casts that pointer back to
// the whole struct to reach jump.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

void JpegErrorExit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

void JpegSilent(j_common_ptr, int) {}

// libjpeg reports errors by longjmp: this frame holds only plain data. A
// grey image (`greyRow` holds one row of it) is written with one component.
bool CompressJpeg(const RgbImage& image, FILE* file, int quality, unsigned char* greyRow) {
  jpeg_compress_struct cinfo;
  JpegError error;
  cinfo.err = jpeg_std_error(&error.mgr);
  error.mgr.error_exit = JpegErrorExit;
  error.mgr.emit_message = JpegSilent;
  // Any later libjpeg error longjmps back here with 1, and the compressor is destroyed before
  // returning false.
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);
  cinfo.image_width = static_cast<JDIMENSION>(image.width);
  cinfo.image_height = static_cast<JDIMENSION>(image.height);
  cinfo.input_components = greyRow ? 1 : 3;
  cinfo.in_color_space = greyRow ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  cinfo.optimize_coding = TRUE;  // the file's own Huffman tables: smaller, same picture
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    const unsigned char* src = image.data + static_cast<size_t>(cinfo.next_scanline) * image.stride;
    // JSAMPROW is a non-const pointer type, so the const source row has to be cast to pass it.
    JSAMPROW row = const_cast<JSAMPROW>(src);
    if (greyRow) {
      for (int x = 0; x < image.width; ++x) greyRow[x] = src[x * 3];
      row = greyRow;
    }
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

// Drops libtiff's messages for this file.
int TiffSilent(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace

bool WriteJpeg(const RgbImage& image, const char* path, int quality) {
  FilePtr file(std::fopen(path, "wb"));
  if (!file) return false;
  // Rendered text pages are mostly grey, as for PNG.
  const bool grey = IsGrey(image);
  std::vector<unsigned char> row(grey ? static_cast<size_t>(image.width) : 0);
  // If compression fails, FilePtr still closes the file; row outlives the call because it belongs
  // to this frame.
  if (!CompressJpeg(image, file.get(), quality, grey ? row.data() : nullptr)) return false;
  return CloseChecked(file);
}

bool WriteTiff(const RgbImage& image, const char* path) {
  // Per-file handlers: the process-wide ones belong to whoever else uses libtiff.
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return false;
  TIFFOpenOptionsSetErrorHandlerExtR(options, TiffSilent, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, TiffSilent, nullptr);
  TIFF* tif = TIFFOpenExt(path, "w", options);
  TIFFOpenOptionsFree(options);
  if (!tif) return false;
  // For example, a page 1275 pixels wide gives strips of 64 × 3825 = 244800 bytes before LZW.
  const uint32_t rowsPerStrip = 64;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(image.width));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(image.height));
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
  TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  // 150 dpi, the same resolution the BMP header gives as 5906 pixels per metre.
  TIFFSetField(tif, TIFFTAG_XRESOLUTION, 150.0f);
  TIFFSetField(tif, TIFFTAG_YRESOLUTION, 150.0f);
  bool ok = true;
  // The predictor works in place, so rows go through a copy.
  std::vector<unsigned char> row(static_cast<size_t>(image.width) * 3);
  for (int y = 0; y < image.height && ok; ++y) {
    std::memcpy(row.data(), image.data + static_cast<size_t>(y) * image.stride, row.size());
    ok = TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0) == 1;
  }
  // TIFFClose reports nothing, so the flush result stands for the final write and is combined with
  // the row results.
  ok = TIFFFlush(tif) == 1 && ok;
  TIFFClose(tif);
  return ok;
}

bool WriteBmp(const RgbImage& image, const char* path) {
  if (image.width <= 0 || image.height <= 0) return false;
  // BMP rows are padded to a multiple of 4 bytes: a width of 101 gives 303 bytes, rounded to 304.
  const uint32_t rowSize = (static_cast<uint32_t>(image.width) * 3 + 3) & ~3u;
  const uint32_t dataSize = rowSize * static_cast<uint32_t>(image.height);
  unsigned char header[54] = {'B', 'M'};
  auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) header[at + i] = static_cast<unsigned char>(v >> (8 * i));
  };
  // Total file size. The pixel data starts at 54, after the 14-byte file header and the 40-byte
  // info header.
  put32(2, 54 + dataSize);
  put32(10, 54);
  put32(14, 40);  // BITMAPINFOHEADER
  put32(18, static_cast<uint32_t>(image.width));
  put32(22, static_cast<uint32_t>(image.height));  // positive: bottom-up rows
  header[26] = 1;                                   // planes
  header[28] = 24;                                  // bits per pixel
  put32(34, dataSize);
  // 150 dpi divided by 0.0254 m per inch is 5905.5, rounded to 5906.
  put32(38, 5906);  // 150 dpi in pixels per metre
  put32(42, 5906);
  FilePtr file(std::fopen(path, "wb"));
  if (!file) return false;
  if (std::fwrite(header, 1, sizeof header, file.get()) != sizeof header) return false;
  // Zeroed once: the pixel loop overwrites only the first width*3 bytes, so the padding bytes stay
  // zero.
  std::vector<unsigned char> row(rowSize, 0);
  // A positive height means bottom-up rows, so the last image row is written first.
  for (int y = image.height - 1; y >= 0; --y) {
    const unsigned char* src = image.data + static_cast<size_t>(y) * image.stride;
    for (int x = 0; x < image.width; ++x) {
      // BMP stores each pixel as blue, green, red.
      row[x * 3] = src[x * 3 + 2];
      row[x * 3 + 1] = src[x * 3 + 1];
      row[x * 3 + 2] = src[x * 3];
    }
    if (std::fwrite(row.data(), 1, rowSize, file.get()) != rowSize) return false;
  }
  return CloseChecked(file);
}

bool WriteGif(const RgbImage& image, const char* path) {
  if (image.width <= 0 || image.height <= 0) return false;
  const size_t count = static_cast<size_t>(image.width) * image.height;
  // GifQuantizeBuffer takes each channel as a separate plane and gives one palette index per pixel
  // in indexes.
  std::vector<GifByteType> r(count), g(count), b(count), indexes(count);
  for (int y = 0; y < image.height; ++y) {
    const unsigned char* src = image.data + static_cast<size_t>(y) * image.stride;
    size_t at = static_cast<size_t>(y) * image.width;
    for (int x = 0; x < image.width; ++x, ++at) {
      r[at] = src[x * 3];
      g[at] = src[x * 3 + 1];
      b[at] = src[x * 3 + 2];
    }
  }
  // Asks for up to 256 colours. The colour map is always made with 256 entries, and any entries
  // the quantizer leaves unset stay zero from the initializer.
  int colors = 256;
  GifColorType palette[256] = {};
  if (GifQuantizeBuffer(static_cast<unsigned>(image.width), static_cast<unsigned>(image.height),
                        &colors, r.data(), g.data(), b.data(), indexes.data(), palette) != GIF_OK)
    return false;
  ColorMapObject* map = GifMakeMapObject(256, palette);
  if (!map) return false;
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path, false, &error);
  if (!gif) {
    GifFreeMapObject(map);
    return false;
  }
  // Colour resolution 8, background index 0 and the global map, then one full-size image with no
  // local map, not interlaced.
  bool ok = EGifPutScreenDesc(gif, image.width, image.height, 8, 0, map) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, image.width, image.height, false, nullptr) == GIF_OK;
  for (int y = 0; y < image.height && ok; ++y)
    ok = EGifPutLine(gif, indexes.data() + static_cast<size_t>(y) * image.width, image.width) ==
         GIF_OK;
  ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
  GifFreeMapObject(map);
  return ok;
}

// PNG and JPEG are written at kPngLevel and kJpegQuality, the writers' defaults.
bool WriteImage(int format, const RgbImage& image, const char* path) {
  switch (format) {
    case PDF_IMAGE_PNG: return WritePng(image, path);
    case PDF_IMAGE_TIF: return WriteTiff(image, path);
    case PDF_IMAGE_JPG: return WriteJpeg(image, path);
    case PDF_IMAGE_BMP: return WriteBmp(image, path);
    case PDF_IMAGE_GIF: return WriteGif(image, path);
    default: return false;
  }
}

const char* ImageExtension(int format) {
  switch (format) {
    case PDF_IMAGE_PNG: return "png";
    case PDF_IMAGE_TIF: return "tif";
    case PDF_IMAGE_JPG: return "jpg";
    case PDF_IMAGE_BMP: return "bmp";
    case PDF_IMAGE_GIF: return "gif";
    default: return nullptr;
  }
}

}  // namespace bracken
