/*
 * Finds and subsets system fonts for MuPDF's fallback hook. A BookFonts gathers every code point
 * of the book through AddPage, which decodes UTF-8 and numeric character references with
 * CharacterAt. Install then makes it the context's user data and registers LoadFallback. When
 * MuPDF asks for a script, Fallback splits the gathered code points by script and has FindFont ask
 * fontconfig for the best-covering TrueType or CFF font whose fsType permits embedding. It subsets
 * that font with HarfBuzz and caches it per file and face. Every page must be added before the
 * first fallback, since a cached subset is never rebuilt.
 */
#include "book_fonts.h"

#include <fontconfig/fontconfig.h>
#include <hb-subset.h>
#include <mupdf/ucdn.h>

#include <cctype>
#include <memory>
#include <mutex>
#include <utility>

#include "common/utf8.h"
#include "mu_context.h"

namespace bracken {

namespace {

bool IsCommon(int script) { return script == UCDN_SCRIPT_COMMON || script == UCDN_SCRIPT_INHERITED; }

// lower_bound finds the first member not below from, so the set holds a value in [from, to]
// exactly when that member exists and is at most to.
bool Has(const std::set<int>& set, int from, int to) {
  auto it = set.lower_bound(from);
  return it != set.end() && *it <= to;
}

// Fontconfig's name of a language; null for none.
const char* FontconfigLanguage(int language, const std::set<int>& book, int script) {
  switch (language) {
    case FZ_LANG_ja: return "ja";
    case FZ_LANG_ko: return "ko";
    case FZ_LANG_zh:
    case FZ_LANG_zh_Hans: return "zh-cn";
    case FZ_LANG_zh_Hant: return "zh-tw";
    case FZ_LANG_ur:
    case FZ_LANG_urd: return "ur";
    default: break;
  }
  // A script other than Han whose language is not in the switch gets no language.
  if (script != UCDN_SCRIPT_HAN) return nullptr;
  // Untagged Han takes its glyph forms from the kana or hangul beside it.
  if (Has(book, 0x3040, 0x30FF)) return "ja";
  if (Has(book, 0xAC00, 0xD7AF)) return "ko";
  return "zh-cn";
}

struct FcCloser {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
  void operator()(FcCharSet* c) const { FcCharSetDestroy(c); }
  void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};

struct Candidate {
  std::string path;
  int index = 0;
};

// The installed outline font that covers most of wanted, and of also after that.
Candidate FindFont(const std::set<int>& wanted, const std::set<int>& also, const char* language, bool serif) {
  // FcInit runs once per process, even across threads. If it failed, every later call returns an
  // empty candidate.
  static std::once_flag started;
  static bool ready = false;
  std::call_once(started, [] { ready = FcInit() == FcTrue; });
  Candidate best;
  if (!ready || wanted.empty()) return best;
  std::unique_ptr<FcCharSet, FcCloser> chars(FcCharSetCreate());
  std::unique_ptr<FcCharSet, FcCloser> others(FcCharSetCreate());
  std::unique_ptr<FcPattern, FcCloser> pattern(FcPatternCreate());
  if (!chars || !others || !pattern) return best;
  for (int cp : wanted) FcCharSetAddChar(chars.get(), static_cast<FcChar32>(cp));
  for (int cp : also) FcCharSetAddChar(others.get(), static_cast<FcChar32>(cp));
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(serif ? "serif" : "sans-serif"));
  if (language) FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>(language));
  FcPatternAddCharSet(pattern.get(), FC_CHARSET, chars.get());
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result;
  // With trim false, FcFontSort returns every font, best match first, so a font covering more than
  // the top match can still be found further down.
  std::unique_ptr<FcFontSet, FcCloser> fonts(FcFontSort(nullptr, pattern.get(), FcFalse, nullptr, &result));
  if (!fonts) return best;
  std::pair<FcChar32, FcChar32> bestScore{0, 0};
  for (int i = 0; i < fonts->nfont; ++i) {
    FcPattern* font = fonts->fonts[i];
    FcChar8* file = nullptr;
    FcChar8* format = nullptr;
    FcCharSet* covered = nullptr;
    int index = 0;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch ||
        FcPatternGetCharSet(font, FC_CHARSET, 0, &covered) != FcResultMatch)
      continue;
    // What the subsetter and the PDF writer take: TrueType and CFF outlines.
    if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch ||
        (std::string(reinterpret_cast<char*>(format)) != "TrueType" &&
         std::string(reinterpret_cast<char*>(format)) != "CFF"))
      continue;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    std::pair<FcChar32, FcChar32> score{FcCharSetIntersectCount(chars.get(), covered),
                                        FcCharSetIntersectCount(others.get(), covered)};
    // Pairs compare lexicographically: coverage of wanted decides, and coverage of also breaks
    // ties. Only a strictly higher score replaces the best, so among equals the earlier font
    // stays. EmbeddingAllowed opens the file, so it is asked only of a font that would win.
    if (score > bestScore && EmbeddingAllowed(reinterpret_cast<char*>(file), index)) {
      bestScore = score;
      best = Candidate{reinterpret_cast<char*>(file), index};
      // A font covering everything can't be beaten, so the search stops there.
      if (score.first == wanted.size() && score.second == also.size()) break;
    }
  }
  return best;
}

// The fallback hook MuPDF calls; the book's fonts are the context's user data.
fz_font* LoadFallback(fz_context* ctx, int script, int language, int serif, int bold, int) {
  auto* fonts = static_cast<BookFonts*>(fz_user_context(ctx));
  return fonts ? fonts->Fallback(ctx, script, language, serif != 0, bold != 0) : nullptr;
}

}  // namespace

int CharacterAt(const std::string& text, size_t i, size_t* length) {
  *length = 1;
  // compare returns 0 on a match. Example: &#x41; reads base 16, the digits 4 and 1 give 65, and
  // the ; makes length 6. With no ;, with more than 8 digits, or with a value past U+10FFFF, the &
  // stands alone with length 1.
  if (!text.compare(i, 2, "&#")) {
    size_t at = i + 2;
    int base = 10;
    if (at < text.size() && (text[at] == 'x' || text[at] == 'X')) {
      base = 16;
      ++at;
    }
    long value = 0;
    size_t digits = 0;
    for (; at < text.size() && digits < 8; ++at, ++digits) {
      int d = std::isdigit(static_cast<unsigned char>(text[at])) ? text[at] - '0'
              : base == 16 && std::isxdigit(static_cast<unsigned char>(text[at]))
                  ? std::tolower(static_cast<unsigned char>(text[at])) - 'a' + 10
                  : -1;
      if (d < 0) break;
      value = value * base + d;
    }
    if (digits && at < text.size() && text[at] == ';' && value <= 0x10FFFF) {
      *length = at + 1 - i;
      return static_cast<int>(value);
    }
    return '&';
  }
  const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + i;
  size_t sequence = common::Utf8SequenceLength(p, text.size() - i);
  // An invalid byte gives -1 with length 1, so AddPage skips that one byte and goes on.
  if (!sequence) return -1;
  *length = sequence;
  if (sequence == 1) return p[0];
  // 0x7F >> sequence keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07
  // for four.
  int cp = p[0] & (0x7F >> sequence);
  for (size_t k = 1; k < sequence; ++k) cp = (cp << 6) | (p[k] & 0x3F);
  return cp;
}

void BookFonts::AddPage(const std::string& page) {
  for (size_t i = 0; i < page.size();) {
    size_t length = 1;
    int cp = CharacterAt(page, i, &length);
    // Control characters, the -1 of bad bytes and references to values below 0x20 are not
    // collected.
    if (cp >= 0x20) codepoints_.insert(cp);
    i += length;
  }
}

// The list marks MuPDF draws (disc, circle, square) are characters of every book.
BookFonts::BookFonts() : codepoints_{0x2022, 0x25E6, 0x25CB, 0x25AA, 0x25A0} {}

BookFonts::~BookFonts() {
  // The cache owns one reference to each font. ctx_ is the context that was given to Install.
  for (auto& made : made_) fz_drop_font(ctx_, made.second);
}

void BookFonts::Install(fz_context* ctx) {
  ctx_ = ctx;
  // LoadFallback reads this pointer back, so this object must outlive the context's use of the
  // hook.
  fz_set_user_context(ctx, this);
  fz_install_load_system_font_funcs(ctx, nullptr, nullptr, LoadFallback);
}

fz_font* BookFonts::Fallback(fz_context* ctx, int script, int language, bool serif, bool) {
  // MuPDF keeps one font per script for the whole book, whatever the weight
  // asked first: a regular one.
  std::set<int> wanted, also;
  // Code points of the asked script are wanted. Non-ASCII Common or Inherited ones go to also and
  // only break ties, while ASCII is left out of both.
  for (int cp : codepoints_) {
    int of = ucdn_get_script(static_cast<uint32_t>(cp));
    if (of == script) wanted.insert(cp);
    else if (cp >= 0x80 && IsCommon(of)) also.insert(cp);
  }
  // For a script the book doesn't use, the search matches the shared characters alone, and also is
  // then empty.
  if (wanted.empty()) wanted.swap(also);
  Candidate found = FindFont(wanted, also, FontconfigLanguage(language, codepoints_, script), serif);
  if (found.path.empty()) return nullptr;
  // The named instances of a variable face make one subset.
  auto key = std::make_pair(found.path, static_cast<int>(FaceOf(found.index)));
  auto known = made_.find(key);
  // A cache hit hands out a new reference, and the cache keeps its own.
  if (known != made_.end()) return fz_keep_font(ctx, known->second);
  // The subset holds every code point of the book, not only wanted, so one subset serves every
  // script its font covers.
  std::string subset = SubsetFont(found.path, found.index, codepoints_);
  if (subset.empty()) return nullptr;
  fz_font* font = nullptr;
  fz_buffer* data = nullptr;
  bool ok = MuTry(ctx, [&] {
    data = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(subset.data()),
                                          subset.size());
    font = fz_new_font_from_buffer(ctx, nullptr, data, 0, 0);
  });
  // The buffer is dropped whether or not the try succeeded, since a font made from it holds its
  // own reference.
  fz_drop_buffer(ctx, data);
  if (!ok) return nullptr;
  made_[key] = font;
  return fz_keep_font(ctx, font);
}

// Keeps the low 16 bits of fontconfig's index, which select the face within a collection. The bits
// above give the named instance.
unsigned FaceOf(int index) { return static_cast<unsigned>(index) & 0xFFFF; }

bool EmbeddingAllowed(const std::string& path, int index) {
  hb_blob_t* blob = hb_blob_create_from_file_or_fail(path.c_str());
  if (!blob) return false;
  hb_face_t* face = hb_face_create(blob, FaceOf(index));
  // The face holds its own reference to the blob, so the blob can be released at once.
  hb_blob_destroy(blob);
  hb_blob_t* os2 = hb_face_reference_table(face, HB_TAG('O', 'S', '/', '2'));
  unsigned length = 0;
  // fsType is the big-endian 16-bit field at byte 8 of OS/2, so the table must be at least 10
  // bytes long.
  const auto* table = reinterpret_cast<const unsigned char*>(hb_blob_get_data(os2, &length));
  // A font without the table sets no restriction.
  unsigned fsType = table && length >= 10 ? (table[8] << 8) | table[9] : 0;
  hb_blob_destroy(os2);
  hb_face_destroy(face);
  // Restricted licence (bits 0-3 equal to 2), no subsetting (we always
  // subset), or bitmaps only (we embed outlines).
  return (fsType & 0x000F) != 0x0002 && !(fsType & 0x0100) && !(fsType & 0x0200);
}

std::string SubsetFont(const std::string& path, int index, const std::set<int>& codepoints) {
  hb_blob_t* blob = hb_blob_create_from_file_or_fail(path.c_str());
  // Any failure yields an empty string, which Fallback takes as no font.
  if (!blob) return {};
  // The named instance above the face (fontconfig's index) is not HarfBuzz's
  // to know: the subset keeps the font's variations, and draws its default.
  hb_face_t* face = hb_face_create(blob, FaceOf(index));
  hb_blob_destroy(blob);
  hb_subset_input_t* input = hb_subset_input_create_or_fail();
  std::string bytes;
  if (input) {
    // The set belongs to the input and is freed with it.
    hb_set_t* unicodes = hb_subset_input_unicode_set(input);
    for (int cp : codepoints) hb_set_add(unicodes, static_cast<hb_codepoint_t>(cp));
    hb_face_t* subset = hb_subset_or_fail(face, input);
    if (subset) {
      hb_blob_t* out = hb_face_reference_blob(subset);
      unsigned length = 0;
      const char* data = hb_blob_get_data(out, &length);
      if (data && length) bytes.assign(data, length);
      hb_blob_destroy(out);
      hb_face_destroy(subset);
    }
    hb_subset_input_destroy(input);
  }
  hb_face_destroy(face);
  return bytes;
}

}  // namespace bracken
