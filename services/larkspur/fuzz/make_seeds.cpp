// Writes the synthetic MOBI seeds of mobi_fuzz into a folder:
//   larkspur_fuzz_seeds services/larkspur/fuzz/seeds/mobi_fuzz
// Small books that reach every compression, encoding and record kind.
#include <cstdio>
#include <string>

#include "mobi_writer.h"

using mobitest::Book;
using mobitest::Bytes;

namespace {

Bytes Jpeg() { return {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0, 0xFF, 0xD9}; }
Bytes Gif() { return {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, ';'}; }
Bytes Png() { return {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 1}; }
// Thirty bytes, all zero except the first three: the two letters and, in the third, the buffer's
// own length of 30.
Bytes Bmp() {
  Bytes b(30, 0);
  b[0] = 'B';
  b[1] = 'M';
  b[2] = 30;
  return b;
}
// Takes the first four bytes of `tag`, so `tag` must hold at least four characters; the record
// holds nothing but the tag.
Bytes Tagged(const char* tag) { return Bytes(tag, tag + 4); }

// Text shared by several seeds. It mixes quoted and unquoted filepos and recindex values, and has
// a link whose filepos lies far past the text's end, an image reference of "0", a two-byte UTF-8
// character, and tags such as mbp:pagebreak and font.
const std::string kLinked =
    "<html><head><guide><reference type=\"toc\" filepos=0000000200 /></guide></head><body>"
    "<p>Caf\xC3\xA9 <a filepos=0000000200 >chapter</a> <a filepos=\"99999\">past the end</a></p>"
    "<p><img recindex=\"00001\" /><img recindex=\"00002\"/><img recindex=\"00004\"/><img recindex=\"0\"/></p>"
    "<image /><mbp:pagebreak/><h1>Chapter</h1><p>text <b>bold</b> <font size=2>small</font></p></body></html>";

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 2;
  }
  std::string dir = argv[1];
  int failed = 0;
  // Builds and writes one book under `name`; each failed write is counted, and any failure makes
  // the exit status 1.
  auto write = [&](const char* name, const Book& book) {
    if (!mobitest::WriteFile(dir + "/" + name, mobitest::BuildBook(book))) ++failed;
  };

  Book pictures;
  pictures.text = kLinked;
  pictures.coverOffset = 0;
  // A tagged record stands third among the pictures, so a record that is no image lies between
  // image records.
  pictures.images = {Jpeg(), Gif(), Tagged("FLIS"), Png(), Bmp()};
  pictures.otherRecords = {Tagged("FCIS")};
  write("palmdoc-pictures.mobi", pictures);

  Book legacy;
  legacy.compression = 1;
  legacy.encoding = 1252;
  legacy.title = "Caf\xE9 book";
  legacy.author = "Fenwick, Tobias";
  legacy.extraFlags = 1;
  legacy.text = "<html><body><p>Caf\xE9 \x93quoted\x94</p><a name=x></a></body></html>";
  write("uncompressed-1252.mobi", legacy);

  Book huff;
  huff.compression = 17480;
  // A book with no author.
  huff.author.clear();
  // Entry 0 expands through other entries; entry 1 through entry 0.
  huff.huffExtra = {{false, mobitest::HuffEncode("<p>nested</p>")}, {false, mobitest::HuffEncode(std::string(1, '\0') + "!")}};
  // The zero byte is appended as a char, because a string built from a literal would stop at it.
  huff.text = std::string("<html><body>") + '\0' + '\1' + "<p>plain</p></body></html>";
  huff.coverOffset = 0;
  huff.images = {Gif()};
  write("huff-cdic.mobi", huff);

  Book records;
  records.compression = 17480;
  // Records of 64 bytes split the shared text into many small records.
  records.recordSize = 64;
  records.extraFlags = 7;
  records.text = kLinked;
  write("huff-small-records.mobi", records);

  Book many;
  many.recordSize = 128;
  many.mobiHeaderLength = 264;
  many.text = kLinked + std::string(600, 'x');
  many.images = {Jpeg()};
  // The cover offset 5 lies past the book's single image.
  many.coverOffset = 5;
  write("palmdoc-many-records.mobi", many);
  return failed ? 1 : 0;
}
