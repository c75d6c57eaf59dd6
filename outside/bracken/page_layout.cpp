/*
 * Turns a MuPDF structured-text page into a PageLayout of paragraphs and images, then marks
 * headings across a whole document. BuildPageLayout walks the page's blocks in MuPDF's order. Text
 * blocks go through AddTextBlock, which groups the visual lines from DescribeLine into paragraphs
 * and starts a new one when the size, boldness, direction or vertical gap changes, or when a list
 * marker appears. Image blocks go through AddImageBlock, which copies plain JPEG bytes or draws
 * the image into a PNG. JoinBullets then puts lone bullet paragraphs back in front of the item
 * after them. AssignHeadings is called separately on the finished layouts of all pages, because it
 * needs the size counts of the whole document.
 */
#include "page_layout.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>

#include "image_writers.h"
#include "line_text.h"
#include "mu_context.h"
#include "pdf_service.h"

namespace bracken {

namespace {

// Images are kept at their own resolution, but no larger than this.
constexpr int kMaxImageSide = 2400;

// One visual line as AddTextBlock compares it: its text, the mean size of its non-space
// characters, whether most of them are bold, its direction, and the union of the boxes of the
// MuPDF lines it covers.
struct LineInfo {
  std::string text;
  float size = 0;
  bool bold = false;
  bool rightToLeft = false;
  fz_rect bbox = fz_empty_rect;
};

// The line starting at line (see AppendLineText); next is the line after it.
LineInfo DescribeLine(fz_context* ctx, const fz_stext_line* line, const fz_stext_line*& next) {
  LineInfo info;
  // AppendLineText returns the first MuPDF line it did not take, and the loop below walks exactly
  // the lines from line up to that one.
  next = AppendLineText(ctx, line, info.text, &info.rightToLeft);
  double sum = 0;
  int count = 0, bold = 0;
  for (; line != next; line = line->next) {
    info.bbox = fz_union_rect(info.bbox, line->bbox);
    for (const fz_stext_char* ch = line->first_char; ch; ch = ch->next) {
      // Spaces and control characters are skipped so they pull neither the average size nor the
      // bold count.
      if (ch->c <= ' ') continue;
      sum += ch->size;
      ++count;
      if (ch->font && fz_font_is_bold(ctx, ch->font)) ++bold;
    }
  }
  // The mean over counted characters, 0 when there are none; sizes 10, 10 and 12 give 10.67.
  info.size = count ? static_cast<float>(sum / count) : 0;
  // Bold only by strict majority: 2 bold characters of 4 is not bold, 3 of 5 is.
  info.bold = count && bold * 2 > count;
  return info;
}

// "1. ", "a) ", "• ": a line that opens a list item.
bool StartsListItem(const std::string& line) {
  // Up to three letters or digits, then '.' or ')' and a space: "12. " and "a) " qualify. A run of
  // more than one character counts only when it starts with a digit, so "iv) " is rejected and
  // "1a) " passes.
  size_t i = 0;
  while (i < line.size() && i < 3 && std::isalnum(static_cast<unsigned char>(line[i]))) ++i;
  if (i > 0 && i + 1 < line.size() && (line[i] == '.' || line[i] == ')') && line[i + 1] == ' ')
    return std::isdigit(static_cast<unsigned char>(line[0])) || i == 1;
  // The bullet is three UTF-8 bytes, and the space makes four, hence the length 4; a shorter line
  // compares unequal.
  return line.compare(0, 4, "\u2022 ") == 0;
}

// The first line of a paragraph is taken as it is, so a paragraph never begins with a joining
// space.
void AppendLine(std::string& paragraph, const std::string& line) {
  if (paragraph.empty()) {
    paragraph = line;
    return;
  }
  // A word broken at the end of the line keeps its hyphen and joins up.
  if (paragraph.back() != '-') paragraph += ' ';
  paragraph += line;
}

// Splits one MuPDF text block into paragraphs appended to layout.blocks. current is the paragraph
// being built; lastBottom and lastHeight describe the previous kept line for the gap test.
void AddTextBlock(fz_context* ctx, const fz_stext_block* block, PageLayout& layout) {
  LayoutBlock current;
  float lastBottom = 0, lastHeight = 0;
  // Pushes current only when it has text, then resets it, so an empty block or a second flush adds
  // nothing.
  auto flush = [&] {
    if (!current.text.empty()) layout.blocks.push_back(std::move(current));
    current = LayoutBlock();
  };
  // next is set by DescribeLine inside the body before the loop step reads it.
  for (const fz_stext_line* line = block->u.t.first_line, *next; line; line = next) {
    LineInfo info = DescribeLine(ctx, line, next);
    // Empty lines are skipped without updating lastBottom, so the gap is measured from the last
    // line that had text.
    if (info.text.empty()) continue;
    float height = info.bbox.y1 - info.bbox.y0;
    bool newParagraph = false;
    if (!current.text.empty()) {
      float gap = info.bbox.y0 - lastBottom;
      // The size is checked against 10% of the paragraph's own size (11.2 against 10 breaks). The
      // gap limit is 0.8 times the taller of this line and the last one: with heights 10 and 12
      // the limit is 9.6, so a gap of 10 breaks and a gap of 9 does not.
      newParagraph = std::fabs(info.size - current.size) > current.size * 0.1f ||
                     info.bold != current.bold || info.rightToLeft != current.rightToLeft ||
                     gap > std::max(height, lastHeight) * 0.8f ||
                     StartsListItem(info.text);
    }
    if (newParagraph) flush();
    // Size, boldness and direction are fixed by the paragraph's first line; later lines are
    // compared with it, not with each other.
    if (current.text.empty()) {
      current.size = info.size;
      current.bold = info.bold;
      current.rightToLeft = info.rightToLeft;
    }
    AppendLine(current.text, info.text);
    lastBottom = info.bbox.y1;
    lastHeight = height;
  }
  // Keeps the block's last paragraph; a paragraph never runs across two blocks.
  flush();
}

// True when the JPEG stream can be written out unchanged as a file. Nothing may alter it: no mask,
// colour key, decode array or stencil. It must be grey or RGB, and no side may exceed
// kMaxImageSide. Four-component images take the drawn path.
bool IsPlainJpeg(fz_context* ctx, fz_image* image) {
  fz_compressed_buffer* buffer = fz_compressed_image_buffer(ctx, image);
  if (!buffer || buffer->params.type != FZ_IMAGE_JPEG || !buffer->buffer) return false;
  if (image->mask || image->use_colorkey || image->use_decode || image->imagemask) return false;
  // An image with no colourspace counts as 0 components and fails the test.
  int n = image->colorspace ? fz_colorspace_n(ctx, image->colorspace) : 0;
  return (n == 1 || n == 3) && image->w <= kMaxImageSide && image->h <= kMaxImageSide;
}

// Returns false only when drawing or PNG encoding fails; a tiny or missing image is dropped and
// the function still returns true.
bool AddImageBlock(fz_context* ctx, const fz_stext_block* block, PageLayout& layout) {
  fz_image* image = block->u.i.image;
  LayoutBlock out;
  out.kind = LayoutBlock::Image;
  out.widthPt = block->bbox.x1 - block->bbox.x0;
  out.heightPt = block->bbox.y1 - block->bbox.y0;
  // Blocks under one point on either side, or without an image, add no block.
  if (out.widthPt < 1 || out.heightPt < 1 || !image) return true;
  if (IsPlainJpeg(ctx, image)) {
    // IsPlainJpeg has already checked that this buffer and its data exist.
    fz_buffer* buffer = fz_compressed_image_buffer(ctx, image)->buffer;
    out.image.bytes.assign(buffer->data, buffer->data + buffer->len);
    out.image.ext = "jpg";
    out.image.pixelWidth = image->w;
    out.image.pixelHeight = image->h;
  } else {
    // At the image's own resolution, within bounds.
    float scale = std::min(1.0f, static_cast<float>(kMaxImageSide) / std::max(image->w, image->h));
    // A 4800 x 1200 image gets scale 0.5 and becomes 2400 x 600; the max with 1 keeps a very thin
    // image at least one pixel across.
    const int w = std::max(1, static_cast<int>(image->w * scale));
    const int h = std::max(1, static_cast<int>(image->h * scale));
    // Drawn rather than decoded, so that masks and decode arrays apply.
    PixmapPtr pix = DrawOnWhite(ctx, w, h, [&](fz_device* dev) {
      // fz_scale(w, h) maps the image's unit square onto the whole w x h pixmap.
      fz_fill_image(ctx, dev, image, fz_scale(static_cast<float>(w), static_cast<float>(h)), 1.0f,
                    fz_default_color_params);
    });
    if (!pix) return false;
    // rgb points into pix's samples, so it is used only while pix is alive in this branch.
    RgbImage rgb{fz_pixmap_samples(ctx, pix.get()), fz_pixmap_width(ctx, pix.get()),
                 fz_pixmap_height(ctx, pix.get()), static_cast<size_t>(fz_pixmap_stride(ctx, pix.get()))};
    if (!EncodePng(rgb, out.image.bytes)) return false;
    // The pixel size is the drawn size, while widthPt and heightPt keep the size shown on the
    // page.
    out.image.pixelWidth = rgb.width;
    out.image.pixelHeight = rgb.height;
  }
  layout.blocks.push_back(std::move(out));
  return true;
}

// Matches the whole text against a fixed list of bullet and dash marks; anything extra, even a
// trailing space, fails the match.
bool IsLoneBullet(const std::string& text) {
  static const char* const kBullets[] = {"\u2022", "\u25e6", "\u25aa", "\u2023", "\u2219",
                                         "\u00b7", "\u2013", "-", "*", "\u25cf", "\u25a0"};
  for (const char* bullet : kBullets)
    if (text == bullet) return true;
  return false;
}

// A list's bullets are set apart from their items: they go back in front.
void JoinBullets(std::vector<LayoutBlock>& blocks) {
  // i advances only when nothing was merged, because the erase moves the merged item into position
  // i.
  for (size_t i = 0; i + 1 < blocks.size();) {
    LayoutBlock& block = blocks[i];
    LayoutBlock& next = blocks[i + 1];
    // Only paragraph pairs merge, so a bullet before an image stays alone; within BuildPageLayout
    // no headings exist yet.
    if (block.kind == LayoutBlock::Paragraph && next.kind == LayoutBlock::Paragraph &&
        IsLoneBullet(block.text)) {
      next.text = block.text + " " + next.text;
      blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

}  // namespace

// The page size comes from the mediabox. The first failed image stops the page with false and
// leaves the blocks added so far in layout.
bool BuildPageLayout(fz_context* ctx, const fz_stext_page* page, PageLayout& layout) {
  layout.widthPt = page->mediabox.x1 - page->mediabox.x0;
  layout.heightPt = page->mediabox.y1 - page->mediabox.y0;
  for (const fz_stext_block* block = page->first_block; block; block = block->next) {
    if (block->type == FZ_STEXT_BLOCK_TEXT)
      AddTextBlock(ctx, block, layout);
    else if (block->type == FZ_STEXT_BLOCK_IMAGE && !AddImageBlock(ctx, block, layout))
      return false;
  }
  // Runs after all blocks are added, so a bullet that ends one text block can join an item that
  // opens the next.
  JoinBullets(layout.blocks);
  return true;
}

// Needs every page's layout at once, because the body size is a majority over the whole document.
void AssignHeadings(std::vector<PageLayout>& pages) {
  // The body size is the size most characters are set in (to half a point).
  std::map<int, size_t> chars;
  // Sizes are keyed in half points: 10.2 rounds to 20 and 10.3 to 21. Each paragraph weighs its
  // UTF-8 byte count, so long paragraphs decide the body size.
  for (const PageLayout& page : pages)
    for (const LayoutBlock& block : page.blocks)
      if (block.kind == LayoutBlock::Paragraph) chars[std::lround(block.size * 2)] += block.text.size();
  // With no paragraphs anywhere there is nothing to mark.
  if (chars.empty()) return;
  // max_element keeps the first of equal counts, and the map is ordered by key, so a tie goes to
  // the smaller size.
  int body = std::max_element(chars.begin(), chars.end(), [](const auto& a, const auto& b) {
               return a.second < b.second;
             })->first;
  // Headings are short paragraphs clearly larger than the body; the larger
  // sizes get the higher levels.
  const size_t kMaxHeading = 200;
  std::vector<int> sizes;
  for (const auto& entry : chars)
    if (entry.first * 100 >= body * 115) sizes.push_back(entry.first);
  // Sorted largest first, so the largest qualifying size becomes level 1.
  std::sort(sizes.rbegin(), sizes.rend());
  for (PageLayout& page : pages) {
    for (LayoutBlock& block : page.blocks) {
      // Paragraphs over 200 bytes stay paragraphs however large they are set.
      if (block.kind != LayoutBlock::Paragraph || block.text.size() > kMaxHeading) continue;
      int size = std::lround(block.size * 2);
      auto at = std::find(sizes.begin(), sizes.end(), size);
      if (at != sizes.end()) {
        block.kind = LayoutBlock::Heading;
        // The fourth and smaller heading sizes share level 3: keys 36, 28, 24 and 23 give levels
        // 1, 2, 3 and 3.
        block.level = std::min(3, static_cast<int>(at - sizes.begin()) + 1);
      }
    }
  }
}

// A failed BuildPageLayout becomes PDF_ERR_ENGINE; any other result comes from WithPageText.
int LoadPageLayout(fz_context* ctx, fz_document* doc, int index, PageLayout& layout) {
  return WithPageText(ctx, doc, index, true, [&](const fz_stext_page* text) {
    return BuildPageLayout(ctx, text, layout) ? 0 : PDF_ERR_ENGINE;
  });
}

// "/docs/a.tar.gz" gives "a.tar". ".profile" stays as it is, because a dot at position 0 is kept.
// A null path gives an empty string, and only '/' separates folders.
std::string FileStem(const char* path) {
  std::string name(path ? path : "");
  size_t slash = name.find_last_of('/');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

}  // namespace bracken
