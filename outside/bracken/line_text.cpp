#include "line_text.h"

#include <mupdf/ucdn.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "line_hyphens.h"
#include "mu_context.h"

namespace bracken {

void AppendRune(std::string& out, int rune) {
  if (rune == '\t') rune = ' ';
  // Noncharacters are left out too: U+FFFE and U+FFFF mark line ends.
  if (rune < 0x20 || (rune >= 0x7f && rune < 0xa0) || rune > 0x10ffff ||
      (rune >= 0xd800 && rune <= 0xdfff) || rune == 0xfffe || rune == 0xffff)
    return;
  char buf[FZ_UTFMAX];
  int n = fz_runetochar(buf, rune);
  out.append(buf, static_cast<size_t>(n));
}

namespace {

// A gap wider than this share of the font size parts two words; where the
// size changes (a superscript, another style), one wider than the second.
constexpr float kWordGap = 0.1f;
constexpr float kSizeChangeGap = 0.03f;

bool PartsWords(float gap, float before, float after) {
  const bool sameSize = after > before * 0.99f && after < before * 1.01f;
  return gap > (sameSize ? kWordGap : kSizeChangeGap) * before;
}

// A letter of a script written from right to left (Hebrew, Arabic, Syriac,
// Thaana, N'Ko...), as the Unicode bidirectional classes R and AL say.
bool IsRightToLeft(int c) {
  const int type = ucdn_get_bidi_class(static_cast<uint32_t>(c));
  return type == UCDN_BIDI_CLASS_R || type == UCDN_BIDI_CLASS_AL;
}

bool IsLeftToRight(int c) { return ucdn_get_bidi_class(static_cast<uint32_t>(c)) == UCDN_BIDI_CLASS_L; }

// Marks that end a sentence or a clause, Latin, Arabic and shared.
bool EndsClause(uint32_t c) {
  switch (c) {
    case '.': case ',': case ':': case ';': case '!': case '?':
    case 0x2026:  // ellipsis
    case 0x060C: case 0x061B: case 0x061F: case 0x06D4:  // Arabic comma, semicolon, question mark, full stop
      return true;
    default:
      return false;
  }
}

// The direction of a line given in visual order. A line's closing mark
// stands at its left end when it reads from right to left, at its right end
// otherwise; without that sign, most of its letters decide.
fz_bidi_direction LineDirection(const std::vector<uint32_t>& visual) {
  int strong = 0;  // right-to-left letters less left-to-right ones
  for (uint32_t c : visual) strong += IsRightToLeft(static_cast<int>(c)) ? 1 : IsLeftToRight(static_cast<int>(c)) ? -1 : 0;
  auto first = std::find_if(visual.begin(), visual.end(), [](uint32_t c) { return c != ' '; });
  auto last = std::find_if(visual.rbegin(), visual.rend(), [](uint32_t c) { return c != ' '; });
  if (first != visual.end()) {
    const bool leftMark = EndsClause(*first), rightMark = EndsClause(*last);
    if (leftMark != rightMark) return leftMark ? FZ_BIDI_RTL : FZ_BIDI_LTR;
  }
  return strong > 0 ? FZ_BIDI_RTL : FZ_BIDI_LTR;
}

// MuPDF turns every kind of horizontal space into ' '.
bool IsSpace(int c) { return c == ' ' || c == '\t'; }

float Along(fz_point dir, fz_point p) { return dir.x * p.x + dir.y * p.y; }
float Across(fz_point dir, fz_point p) { return dir.x * p.y - dir.y * p.x; }

// The pen advance of a character along its line.
float Advance(fz_point dir, const fz_stext_char* ch) {
  return Along(dir, fz_make_point(ch->quad.lr.x - ch->quad.ll.x, ch->quad.lr.y - ch->quad.ll.y));
}

void TrimTrailingSpaces(std::string& out, size_t start) {
  size_t end = out.size();
  while (end > start && out[end - 1] == ' ') --end;
  out.resize(end);
}

// Vertical text as MuPDF gives it.
void AppendVertical(const fz_stext_line* line, std::string& out) {
  const size_t start = out.size();
  for (const fz_stext_char* ch = line->first_char; ch; ch = ch->next) AppendRune(out, ch->c);
  TrimTrailingSpaces(out, start);
}

// Appends a horizontal line in MuPDF's order; false, with nothing appended,
// when it holds right-to-left text.
bool AppendLeftToRight(const fz_stext_line* line, std::string& out) {
  const size_t start = out.size();
  const fz_point dir = line->dir;
  float end = 0, size = 0;
  bool any = false;
  for (const fz_stext_char* ch = line->first_char; ch; ch = ch->next) {
    if (IsSpace(ch->c)) continue;
    if (IsRightToLeft(ch->c)) {
      out.resize(start);
      return false;
    }
    const float x = Along(dir, ch->origin);
    if (any && PartsWords(x - end, size, ch->size)) out += ' ';
    AppendRune(out, ch->c);
    end = x + Advance(dir, ch);
    size = ch->size;
    any = true;
  }
  return true;
}

bool SameBaseline(const fz_stext_line* a, const fz_stext_line* b) {
  if (b->wmode || !a->first_char || !b->first_char) return false;
  if (std::fabs(a->dir.x - b->dir.x) > 1e-3f || std::fabs(a->dir.y - b->dir.y) > 1e-3f) return false;
  const float offset = Across(a->dir, a->first_char->origin) - Across(a->dir, b->first_char->origin);
  return std::fabs(offset) < 0.25f * std::max(a->first_char->size, b->first_char->size);
}

bool HoldsRightToLeft(const fz_stext_line* line, const fz_stext_line* end) {
  for (; line != end; line = line->next)
    for (const fz_stext_char* ch = line->first_char; ch; ch = ch->next)
      if (IsRightToLeft(ch->c)) return true;
  return false;
}

// A glyph's characters: a glyph standing for several characters (an Arabic
// lam-alef) gives the first its advance and the rest none, in reading order.
struct Cluster {
  float x0, x1, size;
  uint32_t first, count;  // into the characters
};

// A cluster or a space in the visual text, with its bidirectional level.
struct Unit {
  uint32_t first, count;  // into the visual text
  int level;
};

struct BidiLevels {
  const uint32_t* text;
  std::vector<uint8_t>* levels;
};

void KeepLevel(const uint32_t* fragment, size_t length, int level, int, void* arg) {
  auto* bidi = static_cast<BidiLevels*>(arg);
  const size_t at = static_cast<size_t>(fragment - bidi->text);
  std::fill_n(bidi->levels->begin() + static_cast<std::ptrdiff_t>(at), length, static_cast<uint8_t>(level));
}

// The lines [line, end) on one baseline in reading order: their glyphs in
// visual order (left to right), spaces where the gaps are, then reordered as
// the Unicode bidirectional algorithm orders text for display, which undoes
// a display order made with one paragraph direction and no embeddings.
// True when the line reads from right to left.
bool AppendReadingOrder(fz_context* ctx, const fz_stext_line* line, const fz_stext_line* end,
                        std::string& out) {
  const fz_point dir = line->dir;
  std::vector<uint32_t> chars;
  std::vector<Cluster> clusters;
  for (const fz_stext_line* l = line; l != end; l = l->next) {
    float pen = 0;
    bool any = false;
    for (const fz_stext_char* ch = l->first_char; ch; ch = ch->next) {
      if (IsSpace(ch->c)) continue;
      const float x = Along(dir, ch->origin), advance = Advance(dir, ch);
      const bool follows = any && std::fabs(advance) < 1e-3f && std::fabs(x - pen) < 1e-2f * ch->size;
      if (follows) {
        ++clusters.back().count;
      } else {
        clusters.push_back({x, x + advance, ch->size, static_cast<uint32_t>(chars.size()), 1});
      }
      chars.push_back(static_cast<uint32_t>(ch->c));
      pen = x + advance;
      any = true;
    }
  }
  if (clusters.empty()) return false;
  std::stable_sort(clusters.begin(), clusters.end(),
                   [](const Cluster& a, const Cluster& b) { return a.x0 < b.x0; });

  // The visual text, spaces as clusters of their own.
  std::vector<uint32_t> text;
  std::vector<Unit> units;
  text.reserve(chars.size() + clusters.size());
  units.reserve(clusters.size() * 2);
  float right = clusters.front().x1, size = clusters.front().size;
  for (size_t i = 0; i < clusters.size(); ++i) {
    const Cluster& c = clusters[i];
    if (i > 0 && PartsWords(c.x0 - right, size, c.size)) {
      units.push_back({static_cast<uint32_t>(text.size()), 1, 0});
      text.push_back(' ');
    }
    units.push_back({static_cast<uint32_t>(text.size()), c.count, 0});
    for (uint32_t k = 0; k < c.count; ++k) {
      text.push_back(chars[c.first + k]);
    }
    right = std::max(right, c.x1);
    size = c.size;
  }

  std::vector<uint8_t> levels(text.size(), 0);
  BidiLevels bidi{text.data(), &levels};
  fz_bidi_direction base = LineDirection(text);
  if (!MuTry(ctx, [&] { fz_bidi_fragment_text(ctx, text.data(), text.size(), &base, KeepLevel, &bidi, 0); }))
    std::fill(levels.begin(), levels.end(), static_cast<uint8_t>(base == FZ_BIDI_RTL ? 1 : 0));
  int highest = 0, lowestOdd = 255;
  for (Unit& unit : units) {
    unit.level = levels[unit.first];
    highest = std::max(highest, unit.level);
    if (unit.level % 2) lowestOdd = std::min(lowestOdd, unit.level);
  }
  // From the highest level down to the lowest odd one, every run at that
  // level or above is reversed; a glyph's characters keep their order.
  for (int level = highest; level >= lowestOdd; --level) {
    for (auto run = units.begin(); run != units.end();) {
      if (run->level < level) {
        ++run;
        continue;
      }
      auto stop = std::find_if(run, units.end(), [level](const Unit& u) { return u.level < level; });
      std::reverse(run, stop);
      run = stop;
    }
  }
  for (const Unit& unit : units)
    for (uint32_t k = 0; k < unit.count; ++k) AppendRune(out, static_cast<int>(text[unit.first + k]));
  return base == FZ_BIDI_RTL;
}

}  // namespace

const fz_stext_line* AppendLineText(fz_context* ctx, const fz_stext_line* line, std::string& out,
                                    bool* rightToLeft, bool markHyphen) {
  if (rightToLeft) *rightToLeft = false;
  if (line->wmode) {
    AppendVertical(line, out);
    return line->next;
  }
  const fz_stext_line* end = line->next;
  while (end && SameBaseline(line, end)) end = end->next;
  if (end == line->next || !HoldsRightToLeft(line, end)) {
    const size_t start = out.size();
    if (AppendLeftToRight(line, out)) {
      if (markHyphen) MarkLineEndHyphen(out, start);
      return line->next;
    }
  }
  const bool backwards = AppendReadingOrder(ctx, line, end, out);
  if (rightToLeft) *rightToLeft = backwards;
  return end;
}

}  // namespace bracken
