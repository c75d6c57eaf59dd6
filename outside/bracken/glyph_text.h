// The text each drawn glyph stands for, written into the PDF's fonts as their
// ToUnicode maps. MuPDF's own maps come from a font's cmap table, which names
// no character for the glyphs shaping puts in (joined Arabic forms, ligatures,
// marks), so a reader could neither search nor copy those words. The layout
// draws each glyph with the characters of its cluster; that is the map.
#ifndef BRACKEN_GLYPH_TEXT_H
#define BRACKEN_GLYPH_TEXT_H

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace bracken {

class GlyphTexts {
 public:
  explicit GlyphTexts(fz_context* ctx) : ctx_(ctx) {}
  ~GlyphTexts();
  GlyphTexts(const GlyphTexts&) = delete;
  GlyphTexts& operator=(const GlyphTexts&) = delete;

  // Notes the glyphs the display list draws and their characters; false
  // when MuPDF fails or memory runs out.
  bool Collect(fz_display_list* list);

  // Gives every font noted that doc holds a ToUnicode map of the glyphs
  // drawn with it (the first text seen for a glyph).
  bool WriteToUnicode(pdf_document* doc);

  // What the text device calls, for each text drawn.
  void Note(const fz_text* text);

 private:
  struct Text {
    std::u32string text;
    bool weak;  // only characters that steer shaping or breaking
  };
  struct Font {
    fz_font* font;
    std::unordered_map<int, Text> glyphs;
  };
  Font* Find(fz_font* font);

  fz_context* ctx_;
  std::vector<Font> fonts_;
  std::u32string cluster_, steering_;
  bool failed_ = false;
};

// The ToUnicode CMap of glyph ids (as 2-byte codes) to their texts.
std::string ToUnicodeCMap(const std::vector<std::pair<int, std::u32string>>& glyphs);

}  // namespace bracken

#endif
