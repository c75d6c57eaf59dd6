// Draws the theme images and writes them into Themes/default.zip.
//
// Usage: make_theme [--family FAMILY] OUTPUT.zip   (the fonts are the ones the build was configured with)
//        make_theme [--family FAMILY] --table        (prints "name width height" per image, in archive order)
//
// Runs at build time without a display: shapes come from a small supersampling
// rasteriser, words from FreeType; the images go through the shared PNG
// encoder into a libzip archive. Entries carry a fixed time and are written in
// table order, so two runs give identical bytes.
//
// The window image and the images that sit in its panels are drawn for one
// family of editions ("pdf-tabs", the default, "ebook-tabs", "pdf-list" or
// "document-list"): every panel rectangle of the family's layouts is shown as
// its own area.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "png_encoder.h"

namespace {

// ---------------------------------------------------------------- colours

struct Rgb {
  int r, g, b;
};

Rgb Hex(unsigned v) { return {int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255)}; }

// One palette for every image.
const Rgb kHeader = Hex(0x1E3250);       // caption and menu band, about strip
const Rgb kHeaderHover = Hex(0x34507A);
const Rgb kHeaderPressed = Hex(0x46679A);
const Rgb kBody = Hex(0xE8EDF3);         // window body behind the panels
const Rgb kCard = Hex(0xFFFFFF);         // panels
const Rgb kCardBorder = Hex(0xD0D8E2);
const Rgb kInk = Hex(0x1F2A37);          // words on light areas
const Rgb kInkSoft = Hex(0x5E6E80);
const Rgb kInkFaint = Hex(0xA9B5C3);
const Rgb kWhite = Hex(0xFFFFFF);
const Rgb kAccent = Hex(0x2F7FEA);
const Rgb kAccentHover = Hex(0x4B93F2);
const Rgb kAccentPressed = Hex(0x1D63C4);
const Rgb kAccentTint = Hex(0xE1ECFC);
const Rgb kAccentTintDeep = Hex(0xC9DCF9);
const Rgb kGo = Hex(0x23A26B);
const Rgb kGoHover = Hex(0x2DB87B);
const Rgb kGoPressed = Hex(0x198456);
const Rgb kHalt = Hex(0xE0474C);
const Rgb kHaltHover = Hex(0xEC5F63);
const Rgb kHaltPressed = Hex(0xBE3338);
const Rgb kDark = Hex(0x26364A);         // preview panel
const Rgb kDarkHover = Hex(0x3A4F69);
const Rgb kPage = Hex(0xF3F6F9);

// Format colours of the tab icons.
const Rgb kPdf = Hex(0xE0474C);
const Rgb kHtml = Hex(0xEE8A2F);
const Rgb kEpub = Hex(0x23A26B);
const Rgb kImage = Hex(0x8E55D6);
const Rgb kText = Hex(0x6A7B90);
const Rgb kWord = Hex(0x2F7FEA);
const Rgb kMobi = Hex(0x149C9C);

// ---------------------------------------------------------------- canvas

struct Canvas {
  int w, h;
  std::vector<double> rgb;    // 3 per pixel, 0..255
  std::vector<double> shape;  // coverage of the image's outline, 0..1
  Canvas(int width, int height, Rgb fill)
      : w(width), h(height), rgb(size_t(width) * height * 3), shape(size_t(width) * height, 1.0) {
    for (size_t i = 0; i < size_t(w) * h; ++i) {
      rgb[i * 3] = fill.r;
      rgb[i * 3 + 1] = fill.g;
      rgb[i * 3 + 2] = fill.b;
    }
  }
  void Blend(int x, int y, Rgb c, double a) {
    if (x < 0 || y < 0 || x >= w || y >= h || a <= 0) return;
    if (a > 1) a = 1;
    double* p = &rgb[(size_t(y) * w + x) * 3];
    p[0] = p[0] * (1 - a) + c.r * a;
    p[1] = p[1] * (1 - a) + c.g * a;
    p[2] = p[2] * (1 - a) + c.b * a;
  }
};

// A region given by an inside test and its bounding box.
struct Shape {
  std::function<bool(double, double)> in;
  double x0, y0, x1, y1;
};

constexpr int kSub = 4;  // 4 x 4 samples per pixel

double Coverage(const Shape& s, int x, int y) {
  int hits = 0;
  for (int j = 0; j < kSub; ++j)
    for (int i = 0; i < kSub; ++i)
      if (s.in(x + (i + 0.5) / kSub, y + (j + 0.5) / kSub)) ++hits;
  return double(hits) / (kSub * kSub);
}

void Fill(Canvas& c, const Shape& s, Rgb colour, double opacity = 1.0) {
  int x0 = std::max(0, int(std::floor(s.x0))), y0 = std::max(0, int(std::floor(s.y0)));
  int x1 = std::min(c.w, int(std::ceil(s.x1))), y1 = std::min(c.h, int(std::ceil(s.y1)));
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) c.Blend(x, y, colour, Coverage(s, x, y) * opacity);
}

// The image's outline: pixels covered less than half become transparent.
void SetOutline(Canvas& c, const Shape& s) {
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) c.shape[size_t(y) * c.w + x] = Coverage(s, x, y);
}

Shape Rect(double x0, double y0, double x1, double y1) {
  return {[=](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; }, x0, y0, x1, y1};
}

Shape RoundRect(double x0, double y0, double x1, double y1, double r) {
  return {[=](double x, double y) {
            if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
            double cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
            double dx = x - cx, dy = y - cy;
            return dx * dx + dy * dy <= r * r;
          },
          x0, y0, x1, y1};
}

// Rounded only at the top corners.
Shape TopRoundRect(double x0, double y0, double x1, double y1, double r) {
  Shape round = RoundRect(x0, y0, x1, y1 + r, r);
  return {[=](double x, double y) { return y < y1 && round.in(x, y); }, x0, y0, x1, y1};
}

Shape Circle(double cx, double cy, double r) {
  return {[=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; },
          cx - r, cy - r, cx + r, cy + r};
}

Shape Ring(double cx, double cy, double r, double width) {
  double inner = r - width;
  return {[=](double x, double y) {
            double d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            return d <= r * r && d > inner * inner;
          },
          cx - r, cy - r, cx + r, cy + r};
}

struct Pt {
  double x, y;
};

// The box around everything added to it.
struct Bounds {
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  void Add(double left, double top, double right, double bottom) {
    x0 = std::min(x0, left);
    y0 = std::min(y0, top);
    x1 = std::max(x1, right);
    y1 = std::max(y1, bottom);
  }
};

Shape Polygon(std::vector<Pt> pts) {
  Bounds box;
  for (const Pt& p : pts) box.Add(p.x, p.y, p.x, p.y);
  return {[pts](double x, double y) {
            bool inside = false;
            for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
              if ((pts[i].y > y) != (pts[j].y > y) &&
                  x < (pts[j].x - pts[i].x) * (y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x)
                inside = !inside;
            }
            return inside;
          },
          box.x0, box.y0, box.x1, box.y1};
}

// A stroke from a to b with round caps.
Shape Segment(Pt a, Pt b, double width) {
  double r = width / 2;
  return {[=](double x, double y) {
            double vx = b.x - a.x, vy = b.y - a.y;
            double len2 = vx * vx + vy * vy;
            double t = len2 > 0 ? std::clamp(((x - a.x) * vx + (y - a.y) * vy) / len2, 0.0, 1.0) : 0.0;
            double dx = x - (a.x + t * vx), dy = y - (a.y + t * vy);
            return dx * dx + dy * dy <= r * r;
          },
          std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::max(a.x, b.x) + r, std::max(a.y, b.y) + r};
}

void Stroke(Canvas& c, const std::vector<Pt>& pts, double width, Rgb colour, bool closed = false) {
  std::vector<Shape> parts;
  for (size_t i = 0; i + 1 < pts.size(); ++i) parts.push_back(Segment(pts[i], pts[i + 1], width));
  if (closed && pts.size() > 2) parts.push_back(Segment(pts.back(), pts.front(), width));
  Bounds box;
  for (const Shape& s : parts) box.Add(s.x0, s.y0, s.x1, s.y1);
  // One shape, so that joints are not blended twice.
  Fill(c, {[parts](double x, double y) {
             for (const Shape& s : parts)
               if (s.in(x, y)) return true;
             return false;
           },
           box.x0, box.y0, box.x1, box.y1},
       colour);
}

// A filled rounded rectangle with a border of the given width.
void Card(Canvas& c, double x0, double y0, double x1, double y1, double r, Rgb fill, Rgb border,
          double borderWidth = 1) {
  Fill(c, RoundRect(x0, y0, x1, y1, r), border);
  Fill(c, RoundRect(x0 + borderWidth, y0 + borderWidth, x1 - borderWidth, y1 - borderWidth,
                    std::max(0.0, r - borderWidth)),
       fill);
}

// ---------------------------------------------------------------- words

class Fonts {
 public:
  bool Open(const char* regular, const char* bold) {
    if (FT_Init_FreeType(&lib_)) return false;
    return !FT_New_Face(lib_, regular, 0, &faces_[0]) && !FT_New_Face(lib_, bold, 0, &faces_[1]);
  }
  ~Fonts() {
    for (FT_Face f : faces_)
      if (f) FT_Done_Face(f);
    if (lib_) FT_Done_FreeType(lib_);
  }
  FT_Face Face(bool bold, int px) {
    FT_Face f = faces_[bold ? 1 : 0];
    FT_Set_Pixel_Sizes(f, 0, px);
    return f;
  }

 private:
  FT_Library lib_ = nullptr;
  FT_Face faces_[2] = {nullptr, nullptr};
};

Fonts* theFonts = nullptr;

double TextWidth(const std::string& text, int px, bool bold) {
  FT_Face f = theFonts->Face(bold, px);
  double width = 0;
  for (unsigned char ch : text) {
    if (FT_Load_Char(f, ch, FT_LOAD_DEFAULT)) continue;
    width += f->glyph->advance.x / 64.0;
  }
  return width;
}

// Height of the capitals, for centring a line on its visual middle.
double CapHeight(int px, bool bold) {
  FT_Face f = theFonts->Face(bold, px);
  if (FT_Load_Char(f, 'H', FT_LOAD_RENDER)) return px * 0.73;
  return f->glyph->bitmap_top;
}

void DrawText(Canvas& c, const std::string& text, int px, bool bold, double x, int baseline, Rgb colour) {
  FT_Face f = theFonts->Face(bold, px);
  double pen = x;
  for (unsigned char ch : text) {
    if (FT_Load_Char(f, ch, FT_LOAD_RENDER)) continue;
    FT_GlyphSlot g = f->glyph;
    int left = int(std::lround(pen)) + g->bitmap_left;
    int top = baseline - g->bitmap_top;
    for (unsigned row = 0; row < g->bitmap.rows; ++row)
      for (unsigned col = 0; col < g->bitmap.width; ++col)
        c.Blend(left + int(col), top + int(row), colour, g->bitmap.buffer[row * g->bitmap.pitch + col] / 255.0);
    pen += g->advance.x / 64.0;
  }
}

// A line centred on (cx, cy).
void DrawCentred(Canvas& c, const std::string& text, int px, bool bold, double cx, double cy, Rgb colour) {
  double w = TextWidth(text, px, bold);
  DrawText(c, text, px, bold, std::round(cx - w / 2), int(std::lround(cy + CapHeight(px, bold) / 2)), colour);
}

// ---------------------------------------------------------------- icons

// A page with a folded corner, top-left at (x, y).
void PageIcon(Canvas& c, double x, double y, double w, double h, Rgb body, Rgb line, Rgb fold) {
  double f = w * 0.35;
  std::vector<Pt> outline = {{x, y}, {x + w - f, y}, {x + w, y + f}, {x + w, y + h}, {x, y + h}};
  Fill(c, Polygon(outline), body);
  Stroke(c, outline, 1.3, line, true);
  Fill(c, Polygon({{x + w - f, y}, {x + w - f, y + f}, {x + w, y + f}}), fold);
}

// Source page, an arrow, target page: the picture on the conversion tabs.
void ConversionIcon(Canvas& c, double cx, double top, Rgb from, Rgb to, Rgb arrow, Rgb paper) {
  double pw = 15, ph = 19;
  PageIcon(c, cx - 25, top, pw, ph, paper, from, from);
  Fill(c, Rect(cx - 25 + 2, top + ph - 6, cx - 25 + pw - 2, top + ph - 3), from);
  PageIcon(c, cx + 10, top, pw, ph, paper, to, to);
  Fill(c, Rect(cx + 10 + 2, top + ph - 6, cx + 10 + pw - 2, top + ph - 3), to);
  double ay = top + ph / 2;
  Stroke(c, {{cx - 6, ay}, {cx + 5, ay}}, 1.8, arrow);
  Stroke(c, {{cx + 1.5, ay - 3.5}, {cx + 5, ay}, {cx + 1.5, ay + 3.5}}, 1.8, arrow);
}

// ---------------------------------------------------------------- PNG and zip

// RGBA, binary alpha: a pixel is inside the outline or fully transparent
// (and then black, so that colour-key and alpha shapes agree).
bool EncodeImage(const Canvas& c, std::vector<unsigned char>& out) {
  png::Encoder encoder(c.w, c.h, png::Colour::kRgba, out, 9);
  std::vector<unsigned char> row(size_t(c.w) * 4);
  for (int y = 0; y < c.h; ++y) {
    for (int x = 0; x < c.w; ++x) {
      size_t i = size_t(y) * c.w + x;
      unsigned char* p = &row[size_t(x) * 4];
      if (c.shape[i] < 0.5) {
        p[0] = p[1] = p[2] = p[3] = 0;
        continue;
      }
      int r = int(std::lround(c.rgb[i * 3])), g = int(std::lround(c.rgb[i * 3 + 1])),
          b = int(std::lround(c.rgb[i * 3 + 2]));
      if (r + g + b == 0) r = g = b = 1;  // pure black is the mask colour
      p[0] = static_cast<unsigned char>(r);
      p[1] = static_cast<unsigned char>(g);
      p[2] = static_cast<unsigned char>(b);
      p[3] = 255;
    }
    if (!encoder.AddRow(row.data())) return false;
  }
  return encoder.Finish();
}

// The entries' time, 2020-01-01 00:00. libzip turns a time_t into the DOS
// fields through localtime, so the time is made through mktime: the fields
// come out the same in every time zone.
time_t EntryTime() {
  std::tm fields{};
  fields.tm_year = 2020 - 1900;
  fields.tm_mday = 1;
  fields.tm_isdst = -1;
  return std::mktime(&fields);
}

struct Entry {
  std::string name;
  std::vector<unsigned char> data;
};

// Writes the entries in order, deflated, with one fixed time: the same
// entries give the same bytes. The archive replaces `path` only when complete.
bool WriteZip(const std::string& path, const std::vector<Entry>& entries) {
  std::string temp = path + ".tmp";
  int error = 0;
  zip_t* archive = zip_open(temp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) return false;
  const time_t when = EntryTime();
  for (const Entry& e : entries) {
    zip_source_t* source = zip_source_buffer(archive, e.data.data(), e.data.size(), 0);
    zip_int64_t index = source ? zip_file_add(archive, e.name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
      if (source) zip_source_free(source);
      zip_discard(archive);
      return false;
    }
    zip_uint64_t at = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(archive, at, ZIP_CM_DEFLATE, 9) != 0 ||
        zip_file_set_mtime(archive, at, when, 0) != 0) {
      zip_discard(archive);
      return false;
    }
  }
  if (zip_close(archive) != 0) {
    zip_discard(archive);
    std::remove(temp.c_str());
    return false;
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- the images

// Disabled images are drawn for every control that a panel switches off:
// the same picture with its colours washed to grey.
enum State { kNormal, kCurrent, kPressed, kDisabled };

// Ink of a switched-off control on a light and on a dark area.
const Rgb kOffInk = Hex(0xB3BDC9);
const Rgb kOffInkDark = Hex(0x60686F);
const Rgb kOffFace = Hex(0xC4CCD6);

// The window picture of one family of editions: its size, the bottom of the
// dark caption and menu band, and the panel rectangles of the family's layout
// (a box of no width: the family has no such panel), with the sizes of the
// images that must fit its panels.
struct Box {
  double x, y, w, h;
  bool empty() const { return w <= 0; }
};

struct Family {
  const char* name;
  int w, h;
  double band;
  Box list, radio, output, preview, pageRange;
  Box page;  // the preview's page area, within the preview
  const char* hint;
  int startW, startH;  // the start and stop images
  int outputButtonW;   // browse and open
};

// The first is drawn when no family is named.
const Family kFamilies[] = {
    // MainFrameOSPREY: PDF to several targets on a tab bar under the list.
    {"pdf-tabs", 756, 561, 60, {10, 94, 480, 284}, {10, 378, 480, 69}, {10, 447, 620, 114}, {492, 60, 256, 256},
     {492, 330, 256, 118}, {29, 0, 206, 219}, "Drop PDF files here", 93, 90, 68},
    // MainFrameFALCON: several inputs to EPUB, the tab bar over the list; its
    // start panel is 137 x 70 at x 610 and its output panel 598 wide, so
    // narrower output buttons.
    {"ebook-tabs", 756, 567, 62, {12, 130, 740, 287}, {12, 62, 742, 68}, {10, 453, 598, 114}, {}, {}, {},
     "Drop your files here", 137, 70, 58},
    // The PDF-list editions (BITTERN ... SISKIN). The preview panel's window
    // starts at y 54, under the menu bar's last 4 pixels: its card and page
    // are drawn from y 58.
    {"pdf-list", 756, 524, 57, {10, 104, 496, 312}, {}, {10, 416, 620, 108}, {508, 58, 244, 232},
     {508, 310, 244, 106}, {23, 0, 200, 202}, "Drop PDF files here", 93, 90, 68},
    // The document-list editions (IBIS ... RUFF); the caption bar shows the
    // band from 2 pixels down.
    {"document-list", 756, 524, 60, {8, 105, 740, 312}, {}, {10, 416, 620, 108}, {}, {}, {},
     "Drop your files here", 93, 90, 68},
};

const Family* FindFamily(const std::string& name) {
  for (const Family& family : kFamilies)
    if (name == family.name) return &family;
  return nullptr;
}

void DrawScreen(Canvas& c, const Family& fam) {
  const double r = 10;
  const double band = fam.band;
  SetOutline(c, RoundRect(0, 0, c.w, c.h, r));
  Fill(c, RoundRect(0, 0, c.w, c.h, r), kHeader);
  Fill(c, Rect(1, band, c.w - 1, c.h - r), kBody);
  Fill(c, RoundRect(1, band, c.w - 1, c.h - 1, r - 1), kBody);
  // A thin accent line under the menu band.
  Fill(c, Rect(1, band - 1, c.w - 1, band), kAccent);

  // File list: an empty-list hint shows while the grid is hidden.
  const Box& f = fam.list;
  Card(c, f.x, f.y + 2, f.x + f.w, f.y + f.h - 2, 6, kCard, kCardBorder);
  double cx = f.x + f.w / 2.0, cy = f.y + f.h / 2.0;
  Fill(c, Circle(cx, cy - 26, 30), kAccentTint);
  PageIcon(c, cx - 13, cy - 46, 26, 34, kCard, kAccent, kAccentTintDeep);
  Stroke(c, {{cx, cy - 34}, {cx, cy - 19}}, 2.2, kAccent);
  Stroke(c, {{cx - 6, cy - 25}, {cx, cy - 19}, {cx + 6, cy - 25}}, 2.2, kAccent);
  DrawCentred(c, fam.hint, 14, true, cx, cy + 24, kInk);
  DrawCentred(c, "or use Add File(s) and Add Folder", 11, false, cx, cy + 45, kInkSoft);

  // Tab bar: a track under the tabs.
  const Box& t = fam.radio;
  if (!t.empty()) Fill(c, Rect(t.x, t.y + t.h - 2, t.x + t.w, t.y + t.h - 1), kCardBorder);

  // Output panel.
  const Box& o = fam.output;
  Card(c, o.x, o.y + 2, o.x + o.w, o.y + o.h - 6, 6, kCard, kCardBorder);

  // Preview: dark panel, the page area, the navigator row under it.
  const Box& p = fam.preview;
  if (!p.empty()) {
    const Box& a = fam.page;
    Fill(c, RoundRect(p.x, p.y, p.x + p.w, p.y + p.h, 6), kDark);
    Card(c, p.x + a.x, p.y + a.y, p.x + a.x + a.w, p.y + a.y + a.h, 2, kPage, Hex(0x4A5D75));
    double px = p.x + a.x + a.w / 2.0, py = p.y + a.y + a.h * 95 / 219;
    PageIcon(c, px - 18, py - 28, 36, 46, kCard, kInkFaint, Hex(0xDCE3EB));
    for (int i = 0; i < 4; ++i)
      Fill(c, Rect(px - 11, py - 10 + i * 7, px + (i == 3 ? 2 : 11), py - 8 + i * 7), kInkFaint);
    DrawCentred(c, "No preview", 12, false, px, py + 40, kInkSoft);
  }

  // Page range panel.
  const Box& g = fam.pageRange;
  if (!g.empty()) {
    Card(c, g.x, g.y + 2, g.x + g.w, g.y + g.h - 2, 6, kCard, kCardBorder);
    Fill(c, Rect(g.x + 10, g.y + 52, g.x + g.w - 10, g.y + 53), Hex(0xE6EBF1));
  }
}

// Caption buttons, 18 x 18, on the dark band.
void DrawCaptionButton(Canvas& c, State s, bool close) {
  SetOutline(c, RoundRect(0, 0, c.w, c.h, 4));
  Rgb face = s == kNormal ? kHeader : s == kCurrent ? (close ? kHaltHover : kHeaderHover)
                                                    : (close ? kHaltPressed : kHeaderPressed);
  Fill(c, RoundRect(0, 0, c.w, c.h, 4), face);
  Rgb ink = s == kNormal ? Hex(0xC9D4E3) : kWhite;
  if (close) {
    Stroke(c, {{5, 5}, {13, 13}}, 1.8, ink);
    Stroke(c, {{13, 5}, {5, 13}}, 1.8, ink);
  } else {
    Stroke(c, {{5, 12}, {13, 12}}, 1.8, ink);
  }
}

void DrawApplicationIcon(Canvas& c) {
  SetOutline(c, RoundRect(0, 0, 16, 16, 3.5));
  Fill(c, RoundRect(0, 0, 16, 16, 3.5), kAccent);
  PageIcon(c, 4, 3, 8, 10, kWhite, kWhite, kAccentTintDeep);
  Fill(c, Rect(5.5, 9, 10.5, 10.2), kAccent);
}

void DrawRadio(Canvas& c, bool checked, bool disabled) {
  double m = c.w / 2.0;
  SetOutline(c, Circle(m, m, m));
  Rgb ring = disabled ? Hex(0xCBD3DC) : checked ? kAccent : Hex(0x9AA8B8);
  Fill(c, Circle(m, m, m), ring);
  Fill(c, Circle(m, m, m - 1.4), disabled ? Hex(0xF2F4F7) : kWhite);
  if (checked) Fill(c, Circle(m, m, m - 4), disabled ? kOffInk : kAccent);
}

void DrawInformation(Canvas& c) {
  double m = c.w / 2.0;
  SetOutline(c, Circle(m, m, m));
  Fill(c, Circle(m, m, m), kAccent);
  Fill(c, Circle(m, 9.5, 2.2), kWhite);
  Fill(c, RoundRect(m - 2, 13.5, m + 2, 25, 1), kWhite);
}

// The about box: a dark drag strip, a white body and the product emblem.
void DrawAboutBackground(Canvas& c) {
  SetOutline(c, RoundRect(0, 0, c.w, c.h, 10));
  Fill(c, RoundRect(0, 0, c.w, c.h, 10), kHeader);
  Fill(c, RoundRect(1, 25, c.w - 1, c.h - 1, 9), kCard);
  Fill(c, Rect(1, 25, c.w - 1, 40), kCard);
  Fill(c, Rect(1, 25, c.w - 1, 27), kAccent);
  double cx = c.w / 2.0;
  Fill(c, RoundRect(cx - 26, 46, cx + 26, 98, 12), kAccent);
  PageIcon(c, cx - 13, 56, 26, 32, kWhite, kWhite, kAccentTintDeep);
  Stroke(c, {{cx - 6, 76}, {cx + 6, 76}}, 2, kAccent);
  Stroke(c, {{cx + 2, 72}, {cx + 6, 76}, {cx + 2, 80}}, 2, kAccent);
  Fill(c, Rect(20, 140, c.w - 20, 141), Hex(0xE6EBF1));
}

// A rounded push button with a centred word.
void DrawWordButton(Canvas& c, const std::string& word, State s, bool primary) {
  double r = 5;
  SetOutline(c, RoundRect(0, 0, c.w, c.h, r));
  if (s == kDisabled) {
    Card(c, 0, 0, c.w, c.h, r, Hex(0xF1F3F6), Hex(0xD3DAE2), 1.2);
    DrawCentred(c, word, 12, true, c.w / 2.0, c.h / 2.0, kOffInk);
  } else if (primary) {
    Fill(c, RoundRect(0, 0, c.w, c.h, r), s == kNormal ? kAccent : s == kCurrent ? kAccentHover : kAccentPressed);
    DrawCentred(c, word, 12, true, c.w / 2.0, c.h / 2.0, kWhite);
  } else {
    Rgb fill = s == kNormal ? kCard : s == kCurrent ? kAccentTint : kAccentTintDeep;
    Card(c, 0, 0, c.w, c.h, r, fill, kAccent, 1.2);
    DrawCentred(c, word, 12, true, c.w / 2.0, c.h / 2.0, kAccentPressed);
  }
}

void DrawMenuTitle(Canvas& c, const std::string& word, bool pressed) {
  SetOutline(c, RoundRect(0, 0, c.w, c.h, 4));
  Fill(c, RoundRect(0, 0, c.w, c.h, 4), pressed ? kHeaderHover : kHeader);
  DrawCentred(c, word, 12, false, c.w / 2.0, c.h / 2.0, pressed ? kWhite : Hex(0xDCE4EF));
}

enum ToolIcon { kAddFile, kAddFolder, kDelete, kClearAll };

void DrawToolButton(Canvas& c, ToolIcon icon, const std::string& word, State s) {
  SetOutline(c, RoundRect(0, 0, c.w, c.h, 6));
  Fill(c, Rect(0, 0, c.w, c.h), kBody);
  if (s == kCurrent || s == kPressed)
    Fill(c, RoundRect(1, 2, c.w - 1, c.h - 2, 6), s == kCurrent ? kAccentTint : kAccent);
  Rgb ink = s == kPressed ? kWhite : s == kDisabled ? kOffInk : kInk;
  Rgb mark = s == kPressed ? kWhite : s == kDisabled ? kOffInk : kAccent;
  Rgb paper = s == kPressed ? kAccent : s == kCurrent ? kAccentTint : kBody;
  double x = 10, y = 9;
  switch (icon) {
    case kAddFile:
      PageIcon(c, x, y, 13, 16, paper, mark, mark);
      Stroke(c, {{x + 6.5, y + 7}, {x + 6.5, y + 13}}, 1.6, mark);
      Stroke(c, {{x + 3.5, y + 10}, {x + 9.5, y + 10}}, 1.6, mark);
      break;
    case kAddFolder: {
      std::vector<Pt> folder = {{x, y + 2}, {x + 6, y + 2}, {x + 8, y + 4}, {x + 16, y + 4}, {x + 16, y + 15}, {x, y + 15}};
      Stroke(c, folder, 1.4, mark, true);
      Stroke(c, {{x + 8, y + 7}, {x + 8, y + 13}}, 1.6, mark);
      Stroke(c, {{x + 5, y + 10}, {x + 11, y + 10}}, 1.6, mark);
      break;
    }
    case kDelete:
      Stroke(c, {{x + 1, y + 3}, {x + 15, y + 3}}, 1.6, mark);
      Stroke(c, {{x + 6, y + 3}, {x + 6, y + 1}, {x + 10, y + 1}, {x + 10, y + 3}}, 1.4, mark);
      Stroke(c, {{x + 3, y + 5}, {x + 4, y + 16}, {x + 12, y + 16}, {x + 13, y + 5}}, 1.4, mark);
      Stroke(c, {{x + 6.5, y + 7.5}, {x + 6.5, y + 13.5}}, 1.2, mark);
      Stroke(c, {{x + 9.5, y + 7.5}, {x + 9.5, y + 13.5}}, 1.2, mark);
      break;
    case kClearAll:
      Fill(c, Ring(x + 8, y + 8.5, 7.5, 1.5), mark);
      Stroke(c, {{x + 5, y + 5.5}, {x + 11, y + 11.5}}, 1.6, mark);
      Stroke(c, {{x + 11, y + 5.5}, {x + 5, y + 11.5}}, 1.6, mark);
      break;
  }
  DrawText(c, word, 12, true, 33, int(std::lround(c.h / 2.0 + CapHeight(12, true) / 2)), ink);
}

struct TabInfo {
  const char* label;
  Rgb from, to;
};

void DrawTab(Canvas& c, const TabInfo& tab, bool pressed, bool disabled) {
  SetOutline(c, TopRoundRect(1, 0, c.w - 1, c.h, 7));
  Fill(c, Rect(0, 0, c.w, c.h), kBody);
  if (pressed) {
    Fill(c, TopRoundRect(1, 0, c.w - 1, c.h, 7), disabled ? kOffFace : kAccent);
  } else {
    Fill(c, TopRoundRect(1, 0, c.w - 1, c.h, 7), kCardBorder);
    Fill(c, TopRoundRect(2, 1, c.w - 2, c.h, 6), kCard);
  }
  Rgb from = disabled ? kOffInk : tab.from, to = disabled ? kOffInk : tab.to;
  Rgb ink = pressed ? kWhite : disabled ? kOffInk : kInk;
  ConversionIcon(c, c.w / 2.0, 12, from, to, pressed ? kWhite : disabled ? kOffInk : kInkSoft, kWhite);
  DrawCentred(c, tab.label, 11, true, c.w / 2.0, 50, ink);
}

enum ArrowState { kArrowNormal, kArrowEnter, kArrowDisable };

void DrawArrow(Canvas& c, bool left, ArrowState s) {
  SetOutline(c, TopRoundRect(1, 0, c.w - 1, c.h, 6));
  Fill(c, Rect(0, 0, c.w, c.h), kBody);
  if (s == kArrowEnter) Fill(c, TopRoundRect(1, 0, c.w - 1, c.h, 6), kAccentTint);
  Rgb ink = s == kArrowDisable ? Hex(0xBAC5D2) : s == kArrowEnter ? kAccent : kInkSoft;
  double m = c.w / 2.0, y = c.h / 2.0;
  if (left)
    Stroke(c, {{m + 3, y - 7}, {m - 4, y}, {m + 3, y + 7}}, 2.4, ink);
  else
    Stroke(c, {{m - 3, y - 7}, {m + 4, y}, {m - 3, y + 7}}, 2.4, ink);
}

void DrawStartStop(Canvas& c, bool start, State s) {
  SetOutline(c, RoundRect(2, 2, c.w - 2, c.h - 2, 14));
  Rgb face = s == kDisabled ? kOffFace
             : start ? (s == kNormal ? kGo : s == kCurrent ? kGoHover : kGoPressed)
                     : (s == kNormal ? kHalt : s == kCurrent ? kHaltHover : kHaltPressed);
  Fill(c, RoundRect(2, 2, c.w - 2, c.h - 2, 14), face);
  // A low button has the word beside the icon, a tall one under it.
  const bool low = c.h < 80;
  double m = low ? 36 : c.w / 2.0, y = low ? c.h / 2.0 : 35;
  Fill(c, Circle(m, y, 19), kWhite, 0.18);
  if (start)
    Fill(c, Polygon({{m - 6, y - 10}, {m - 6, y + 10}, {m + 11, y}}), kWhite);
  else
    Fill(c, RoundRect(m - 8, y - 8, m + 8, y + 8, 2), kWhite);
  if (low)
    DrawCentred(c, start ? "Start" : "Stop", 16, true, (m + 21 + c.w - 6) / 2.0, y, kWhite);
  else
    DrawCentred(c, start ? "Start" : "Stop", 14, true, m, 70, kWhite);
}

enum NavIcon { kFirst, kPrev, kNext, kLast };

void DrawNavButton(Canvas& c, NavIcon icon, State s) {
  SetOutline(c, RoundRect(0, 0, c.w, c.h, 5));
  Fill(c, RoundRect(0, 0, c.w, c.h, 5),
       s == kNormal || s == kDisabled ? kDark : s == kCurrent ? kDarkHover : kAccent);
  Rgb ink = s == kNormal ? Hex(0xD5DEE9) : s == kDisabled ? kOffInkDark : kWhite;
  double m = c.w / 2.0;
  bool back = icon == kFirst || icon == kPrev;
  double tip = back ? m - 4 : m + 4, tail = back ? m + 3 : m - 3;
  Fill(c, Polygon({{tail, m - 6}, {tip, m}, {tail, m + 6}}), ink);
  if (icon == kFirst) Fill(c, Rect(m - 7, m - 6, m - 5, m + 6), ink);
  if (icon == kLast) Fill(c, Rect(m + 5, m - 6, m + 7, m + 6), ink);
}

// ---------------------------------------------------------------- the table

struct Image {
  std::string name;
  int w, h;
  Rgb backdrop;  // what lies under the image where it is shown
  std::function<void(Canvas&)> draw;
};

std::vector<Image> Table(const Family& fam) {
  std::vector<Image> t;
  const char* states[] = {"normal", "current", "pressed", "disable"};
  t.push_back({"image/screen1.png", fam.w, fam.h, kHeader, [&fam](Canvas& c) { DrawScreen(c, fam); }});
  t.push_back({"image/application/application.png", 16, 16, kHeader, DrawApplicationIcon});
  for (int s = 0; s < 3; ++s)
    t.push_back({std::string("image/titlebar/minimize-") + states[s] + ".png", 18, 18, kHeader,
                 [s](Canvas& c) { DrawCaptionButton(c, State(s), false); }});
  for (int s = 0; s < 3; ++s)
    t.push_back({std::string("image/base/close-") + states[s] + ".png", 18, 18, kHeader,
                 [s](Canvas& c) { DrawCaptionButton(c, State(s), true); }});
  t.push_back({"image/base/radio-uncheck.png", 13, 13, kCard, [](Canvas& c) { DrawRadio(c, false, false); }});
  t.push_back({"image/base/radio-checked.png", 13, 13, kCard, [](Canvas& c) { DrawRadio(c, true, false); }});
  t.push_back({"image/base/radio-uncheck-disable.png", 13, 13, kCard, [](Canvas& c) { DrawRadio(c, false, true); }});
  t.push_back({"image/base/radio-checked-disable.png", 13, 13, kCard, [](Canvas& c) { DrawRadio(c, true, true); }});
  t.push_back({"image/base/background.png", 420, 280, kHeader, DrawAboutBackground});
  t.push_back({"image/base/information.png", 32, 32, kCard, DrawInformation});

  const char* menus[][2] = {{"file", "File"}, {"edit", "Edit"}, {"help", "Help"}};
  for (auto& m : menus) {
    std::string word = m[1];
    t.push_back({std::string("image/menubar/") + m[0] + "-normal.png", 44, 22, kHeader,
                 [word](Canvas& c) { DrawMenuTitle(c, word, false); }});
    t.push_back({std::string("image/menubar/") + m[0] + "-pressed.png", 44, 22, kHeader,
                 [word](Canvas& c) { DrawMenuTitle(c, word, true); }});
  }

  struct Tool {
    const char* stem;
    const char* word;
    ToolIcon icon;
  } tools[] = {{"add-file", "Add File(s)", kAddFile},
               {"add-folder", "Add Folder", kAddFolder},
               {"delete", "Delete", kDelete},
               {"clear-all", "Clear All", kClearAll}};
  for (const Tool& tool : tools)
    for (int s = 0; s < 4; ++s) {
      Tool copy = tool;
      t.push_back({std::string("image/toolbar/") + tool.stem + "-" + states[s] + ".png", 116, 34, kBody,
                   [copy, s](Canvas& c) { DrawToolButton(c, copy.icon, copy.word, State(s)); }});
    }

  // PDF tabs share one width: arrow 28 + 3 + 4 tabs x 104 + arrow 28 <= 480.
  struct Tab {
    const char* stem;
    TabInfo info;
    int w;
  } tabs[] = {{"pdf-to-html", {"PDF to HTML", kPdf, kHtml}, 104},
              {"pdf-to-epub", {"PDF to EPUB", kPdf, kEpub}, 104},
              {"pdf-to-image", {"PDF to Image", kPdf, kImage}, 104},
              {"pdf-to-text", {"PDF to Text", kPdf, kText}, 104},
              {"pdf-to-word", {"PDF to Word", kPdf, kWord}, 104},
              {"html-to-epub", {"HTML to EPUB", kHtml, kEpub}, 148},
              {"mobi-to-epub", {"MOBI to EPUB", kMobi, kEpub}, 148},
              {"text-to-epub", {"Text to EPUB", kText, kEpub}, 148},
              {"word-to-epub", {"Word to EPUB", kWord, kEpub}, 148}};
  for (const Tab& tab : tabs)
    for (int disabled = 0; disabled < 2; ++disabled)
      for (int pressed = 0; pressed < 2; ++pressed) {
        TabInfo info = tab.info;
        const char* suffix = disabled ? (pressed ? "-pressed-disable.png" : "-disable.png")
                                      : (pressed ? "-pressed.png" : "-normal.png");
        t.push_back({std::string("image/radiobar/") + tab.stem + suffix, tab.w, 68, kBody,
                     [info, pressed, disabled](Canvas& c) { DrawTab(c, info, pressed != 0, disabled != 0); }});
      }
  const char* arrowStates[] = {"normal", "enter", "disable"};
  for (int left = 1; left >= 0; --left)
    for (int s = 0; s < 3; ++s)
      t.push_back({std::string("image/radiobar/arrow-") + (left ? "left-" : "right-") + arrowStates[s] + ".png", 28,
                   68, kBody, [left, s](Canvas& c) { DrawArrow(c, left != 0, ArrowState(s)); }});

  for (int s = 0; s < 4; ++s) {
    t.push_back({std::string("image/output/browse-") + states[s] + ".png", fam.outputButtonW, 26, kCard,
                 [s](Canvas& c) { DrawWordButton(c, "Browse", State(s), true); }});
    t.push_back({std::string("image/output/open-") + states[s] + ".png", fam.outputButtonW, 26, kCard,
                 [s](Canvas& c) { DrawWordButton(c, "Open", State(s), false); }});
  }
  for (int start = 1; start >= 0; --start)
    for (int s = 0; s < 4; ++s)
      t.push_back({std::string("image/start/") + (start ? "start-" : "stop-") + states[s] + ".png", fam.startW,
                   fam.startH, kBody,
                   [start, s](Canvas& c) { DrawStartStop(c, start != 0, State(s)); }});

  const char* navStems[] = {"firstpage", "prev", "nextpage", "lastpage"};
  for (int n = 0; n < 4; ++n)
    for (int s = 0; s < 4; ++s)
      t.push_back({std::string("image/preview/") + navStems[n] + "-" + states[s] + ".png", 24, 24, kDark,
                   [n, s](Canvas& c) { DrawNavButton(c, NavIcon(n), State(s)); }});
  for (int s = 0; s < 3; ++s)
    t.push_back({std::string("image/about/ok-") + states[s] + ".png", 70, 26, kCard,
                 [s](Canvas& c) { DrawWordButton(c, "OK", State(s), true); }});
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const Family* family = &kFamilies[0];
  if (args.size() >= 2 && args[0] == "--family") {
    family = FindFamily(args[1]);
    if (!family) {
      std::fprintf(stderr, "make_theme: no family \"%s\" (pdf-tabs, ebook-tabs, pdf-list, document-list)\n",
                   args[1].c_str());
      return 2;
    }
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: make_theme [--family FAMILY] OUTPUT.zip | --table\n");
    return 2;
  }
  std::vector<Image> table = Table(*family);
  if (args[0] == "--table") {
    for (const Image& image : table) std::printf("%s %d %d\n", image.name.c_str(), image.w, image.h);
    return 0;
  }
  Fonts fonts;
  if (!fonts.Open(THEME_FONT_REGULAR, THEME_FONT_BOLD)) {
    std::fprintf(stderr, "make_theme: cannot open the fonts %s and %s\n", THEME_FONT_REGULAR, THEME_FONT_BOLD);
    return 1;
  }
  theFonts = &fonts;
  std::vector<Entry> entries;
  for (const Image& image : table) {
    Canvas canvas(image.w, image.h, image.backdrop);
    image.draw(canvas);
    entries.push_back({image.name, {}});
    if (!EncodeImage(canvas, entries.back().data)) {
      std::fprintf(stderr, "make_theme: cannot encode %s\n", image.name.c_str());
      return 1;
    }
  }
  if (!WriteZip(args[0], entries)) {
    std::fprintf(stderr, "make_theme: cannot write %s\n", args[0].c_str());
    return 1;
  }
  return 0;
}
