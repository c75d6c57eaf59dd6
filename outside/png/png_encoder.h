// The one PNG encoder: 8-bit grey, RGB or RGBA rows in, the file's bytes out.
// Rows go unfiltered and the compressed stream is cut into IDAT chunks as it
// comes, so no second copy of the image is held.
#ifndef PNG_ENCODER_H
#define PNG_ENCODER_H

#include <cstddef>
#include <vector>

#include <zlib.h>

namespace png {

// The PNG colour types written here, with their values in IHDR.
enum class Colour : unsigned char { kGrey = 0, kRgb = 2, kRgba = 6 };

class Encoder {
 public:
  // Starts the file in `out` (cleared first). A size of zero or less, or a
  // deflate set-up failure, leaves the encoder failed: AddRow and Finish
  // return false.
  Encoder(int width, int height, Colour colour, std::vector<unsigned char>& out, int level);
  ~Encoder();
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  // One row of width * channels bytes, top row first.
  bool AddRow(const unsigned char* pixels);
  // Ends the file; false unless every row was added and all went well.
  bool Finish();

 private:
  bool Compress(const unsigned char* data, size_t size, int flush);

  std::vector<unsigned char>& out_;
  std::vector<unsigned char> chunk_;
  z_stream z_{};
  size_t rowBytes_ = 0;
  int rowsLeft_ = 0;
  bool open_ = false;
  bool ok_ = false;
};

}  // namespace png

#endif
