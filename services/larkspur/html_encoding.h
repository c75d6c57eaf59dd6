// The character encoding of an HTML file, and its text in UTF-8: a
// byte-order mark first, then the charset the page declares (its meta, else
// its XML declaration); a page that says nothing keeps the import's reading
// (UTF-8 when the whole file is UTF-8, else windows-1252).
#ifndef LARKSPUR_HTML_ENCODING_H
#define LARKSPUR_HTML_ENCODING_H

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

struct PageEncoding {
  enum class From { kNothing, kByteOrderMark, kUtf16Layout, kMeta, kXmlDeclaration };
  From from = From::kNothing;
  // The iconv name; empty for the reading of a page that declares nothing.
  std::string name;
  // Bytes of the byte-order mark, which are not text.
  size_t markSize = 0;
  // Bytes of one code unit: what a bad sequence is skipped by.
  size_t unit = 1;
};

// How many of a file's first bytes the declaration is looked for in.
constexpr size_t kEncodingPrescan = 64 * 1024;

// The encoding of a file that begins with `head` (its first bytes, up to
// kEncodingPrescan of them). A label that names UTF-8, windows-1252 or its
// subsets (ISO-8859-1, US-ASCII), UTF-16 in a page readable as ASCII, or an
// encoding iconv does not know, keeps the reading of a page that declares nothing.
PageEncoding DetectPageEncoding(const char* head, size_t size);

// The iconv name of a charset label (trimmed, any case): the encodings that
// browsers read a label as where iconv's own is narrower (GB2312 as GB18030,
// Shift_JIS as windows-31j, EUC-KR as CP949, ...); "" for the labels of the
// reading of a page that declares nothing.
std::string IconvNameOfLabel(std::string_view label);

// Writes the text of `in`, from its current place on, in UTF-8 to `out`,
// block by block. A sequence that is not text in the encoding becomes
// U+FFFD (`bad`, may be null, gets how many); when more than one of them
// make more than one in a hundred characters, or nothing else is text, the
// file cannot be read in it. 0, 420 (cannot be read in the encoding), 404
// (read failure) or 413 (write failure).
int TranscodePage(std::FILE* in, std::FILE* out, const PageEncoding& encoding, size_t* bad = nullptr);

#endif
