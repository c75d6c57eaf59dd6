// Fonts for the characters of a book that MuPDF's own fonts lack. MuPDF's
// built-in CJK fallback is written to a PDF as a font reference without the
// font (a reader without that font shows boxes or nothing), so the fallback
// fonts come from the fonts installed on the system (fontconfig), cut down
// to the book's characters, and are embedded like every other font.
#ifndef BRACKEN_BOOK_FONTS_H
#define BRACKEN_BOOK_FONTS_H

#include <mupdf/fitz.h>

#include <map>
#include <set>
#include <string>

namespace bracken {

class BookFonts {
 public:
  BookFonts();
  BookFonts(const BookFonts&) = delete;
  BookFonts& operator=(const BookFonts&) = delete;
  // Drops the fonts made (their context must still be there).
  ~BookFonts();

  // Notes the characters of an (X)HTML page's text, character references
  // included.
  void AddPage(const std::string& page);

  // Lets ctx (until it is dropped, and while this object lives) ask for
  // fallback fonts here.
  void Install(fz_context* ctx);

  // The installed font best covering the book's characters of script (a
  // UCDN script) in language (an fz_text_language), cut down to the book's
  // characters; null when none covers any of them. Called by MuPDF.
  fz_font* Fallback(fz_context* ctx, int script, int language, bool serif, bool bold);

  const std::set<int>& codepoints() const { return codepoints_; }

 private:
  std::set<int> codepoints_;
  // The fonts made, by file and face: scripts that one font covers share it.
  fz_context* ctx_ = nullptr;
  std::map<std::pair<std::string, int>, fz_font*> made_;
};

// The character at text[i] of an (X)HTML page, written out in UTF-8 or as a
// numeric character reference, and its length in bytes (at least 1); -1 for
// bytes that are neither.
int CharacterAt(const std::string& text, size_t i, size_t* length);

// The face of a fontconfig index (whose upper half numbers a variable face's
// named instance).
unsigned FaceOf(int index);

// Whether the licence bits (OS/2 fsType) of the font file's face allow it to
// be embedded cut down to a book's characters.
bool EmbeddingAllowed(const std::string& path, int index);

// The font file's face (of a fontconfig index) cut down to the given characters (with the glyphs
// their shaping needs); empty when it cannot be done.
std::string SubsetFont(const std::string& path, int index, const std::set<int>& codepoints);

}  // namespace bracken

#endif
