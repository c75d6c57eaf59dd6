#include "glyph_text.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <new>

#include <mupdf/ucdn.h>

#include "mu_context.h"

namespace bracken {

namespace {

struct TextDevice {
  fz_device super;
  GlyphTexts* texts;
};

// Called by MuPDF: nothing here may throw or call MuPDF.
void FillText(fz_context*, fz_device* dev, const fz_text* text, fz_matrix, fz_colorspace*, const float*, float,
              fz_color_params) {
  reinterpret_cast<TextDevice*>(dev)->texts->Note(text);
}

void StrokeText(fz_context*, fz_device* dev, const fz_text* text, const fz_stroke_state*, fz_matrix,
                fz_colorspace*, const float*, float, fz_color_params) {
  reinterpret_cast<TextDevice*>(dev)->texts->Note(text);
}

void ClipText(fz_context*, fz_device* dev, const fz_text* text, fz_matrix, fz_rect) {
  reinterpret_cast<TextDevice*>(dev)->texts->Note(text);
}

// Characters that only steer shaping or breaking: HarfBuzz may draw them with
// the space glyph and no advance, which must still read as a space; a glyph
// that stands for them alone reads as nothing, not as a character inside a
// word.
bool IsDefaultIgnorable(int c) {
  return c == 0xAD || c == 0x34F || c == 0x61C || (c >= 0x115F && c <= 0x1160) || (c >= 0x17B4 && c <= 0x17B5) ||
         (c >= 0x180B && c <= 0x180F) || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2060 && c <= 0x206F) || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF ||
         c == 0xFFA0 || (c >= 0xFFF0 && c <= 0xFFF8) || (c >= 0x1BCA0 && c <= 0x1BCA3) ||
         (c >= 0x1D173 && c <= 0x1D17A) || (c >= 0xE0000 && c <= 0xE0FFF);
}

void AppendUtf16(std::string* out, char32_t c) {
  char hex[16];
  if (c >= 0x10000) {
    c -= 0x10000;
    std::snprintf(hex, sizeof hex, "%04X%04X", static_cast<unsigned>(0xD800 + (c >> 10)),
                  static_cast<unsigned>(0xDC00 + (c & 0x3FF)));
  } else {
    std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(c));
  }
  *out += hex;
}

}  // namespace

GlyphTexts::~GlyphTexts() {
  for (Font& font : fonts_) fz_drop_font(ctx_, font.font);
}

GlyphTexts::Font* GlyphTexts::Find(fz_font* font) {
  // A book draws with a handful of fonts, most often the last one.
  for (auto it = fonts_.rbegin(); it != fonts_.rend(); ++it)
    if (it->font == font) return &*it;
  fonts_.push_back(Font{fz_keep_font(ctx_, font), {}});
  return &fonts_.back();
}

void GlyphTexts::Note(const fz_text* text) {
  if (failed_) return;
  try {
    for (const fz_text_span* span = text->head; span; span = span->next) {
      Font* font = Find(span->font);
      bool rtl = span->bidi_level & 1;
      // A glyph with its character starts a cluster; items without a glyph
      // add the cluster's further characters to it; a glyph without a
      // character is one more glyph of the cluster and stands for nothing.
      int glyph = -1;
      cluster_.clear();
      steering_.clear();
      auto flush = [&] {
        if (glyph >= 0 && (!cluster_.empty() || !steering_.empty())) {
          bool weak = cluster_.empty();
          auto known = font->glyphs.find(glyph);
          if (known == font->glyphs.end()) font->glyphs.emplace(glyph, Text{cluster_, weak});
          else if (known->second.weak && !weak) known->second = Text{cluster_, false};
        }
        cluster_.clear();
        steering_.clear();
      };
      for (int i = 0; i < span->len; ++i) {
        const fz_text_item& item = span->items[i];
        if (item.gid >= 0) {
          flush();
          glyph = item.gid;
        }
        if (item.ucs <= 0 || glyph < 0) continue;
        // Right to left, shaping draws a bracket with its mirror's glyph:
        // the glyph stands for the mirror, as it does left to right.
        int c = rtl ? static_cast<int>(ucdn_mirror(static_cast<uint32_t>(item.ucs))) : item.ucs;
        (IsDefaultIgnorable(c) ? steering_ : cluster_) += static_cast<char32_t>(c);
      }
      flush();
    }
  } catch (const std::bad_alloc&) {
    failed_ = true;
  }
}

bool GlyphTexts::Collect(fz_display_list* list) {
  fz_context* ctx = ctx_;  // the name the macro below uses
  TextDevice* dev = nullptr;
  bool ok = MuTry(ctx, [&] {
    dev = fz_new_derived_device(ctx, TextDevice);
    dev->texts = this;
    dev->super.fill_text = FillText;
    dev->super.stroke_text = StrokeText;
    dev->super.clip_text = ClipText;
    fz_run_display_list(ctx_, list, &dev->super, fz_identity, fz_infinite_rect, nullptr);
    fz_close_device(ctx_, &dev->super);
  });
  if (dev) fz_drop_device(ctx_, &dev->super);
  return ok && !failed_;
}

std::string ToUnicodeCMap(const std::vector<std::pair<int, std::u32string>>& glyphs) {
  std::string map =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo <</Registry(Adobe)/Ordering(UCS)/Supplement 0>> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  // At most 100 entries in a block.
  for (size_t at = 0; at < glyphs.size(); at += 100) {
    size_t end = std::min(glyphs.size(), at + 100);
    map += std::to_string(end - at) + " beginbfchar\n";
    for (size_t i = at; i < end; ++i) {
      char code[16];
      std::snprintf(code, sizeof code, "<%04X> <", static_cast<unsigned>(glyphs[i].first));
      map += code;
      for (char32_t c : glyphs[i].second) AppendUtf16(&map, c);
      map += ">\n";
    }
    map += "endbfchar\n";
  }
  map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return map;
}

bool GlyphTexts::WriteToUnicode(pdf_document* doc) {
  if (failed_) return false;
  // Fonts of the same data are one font of the PDF.
  std::map<int, std::map<int, Text>> objects;
  for (Font& font : fonts_) {
    pdf_obj* ref = nullptr;
    int number = 0;
    if (!MuTry(ctx_, [&] {
          ref = pdf_add_cid_font(ctx_, doc, font.font);
          number = pdf_to_num(ctx_, ref);
        }))
      return false;
    pdf_drop_obj(ctx_, ref);
    auto& glyphs = objects[number];
    for (auto& glyph : font.glyphs)
      if (glyph.first <= 0xFFFF) {
        auto known = glyphs.try_emplace(glyph.first, glyph.second);
        if (!known.second && known.first->second.weak && !glyph.second.weak) known.first->second = glyph.second;
      }
  }
  for (auto& object : objects) {
    std::vector<std::pair<int, std::u32string>> glyphs;
    for (const auto& glyph : object.second) glyphs.emplace_back(glyph.first, glyph.second.text);
    std::string map = ToUnicodeCMap(glyphs);
    fz_buffer* buf = nullptr;
    pdf_obj* font = nullptr;
    bool ok = MuTry(ctx_, [&] {
      buf = fz_new_buffer_from_copied_data(ctx_, reinterpret_cast<const unsigned char*>(map.data()), map.size());
      font = pdf_new_indirect(ctx_, doc, object.first, 0);
      pdf_dict_put_drop(ctx_, font, PDF_NAME(ToUnicode), pdf_add_stream(ctx_, doc, buf, nullptr, 0));
    });
    pdf_drop_obj(ctx_, font);
    fz_drop_buffer(ctx_, buf);
    if (!ok) return false;
  }
  return true;
}

}  // namespace bracken
