// A page as flowing content for the HTML and DOCX writers: paragraphs and
// headings made from the lines of the structured text, and images.
#ifndef BRACKEN_PAGE_LAYOUT_H
#define BRACKEN_PAGE_LAYOUT_H

#include <mupdf/fitz.h>

#include <string>
#include <vector>

namespace bracken {

struct LayoutImage {
  std::vector<unsigned char> bytes;  // a whole PNG or JPEG file
  const char* ext = "png";           // "png" or "jpg"
  int pixelWidth = 0;
  int pixelHeight = 0;
};

struct LayoutBlock {
  enum Kind { Paragraph, Heading, Image } kind = Paragraph;
  int level = 0;      // 1..3 for headings
  std::string text;   // UTF-8
  float size = 0;     // font size in points
  bool bold = false;
  bool rightToLeft = false;  // the paragraph reads from right to left
  float widthPt = 0;  // images: the size shown on the page
  float heightPt = 0;
  LayoutImage image;
};

struct PageLayout {
  float widthPt = 0;
  float heightPt = 0;
  std::vector<LayoutBlock> blocks;
};

// The paragraphs and images of a structured-text page made with images.
// False when MuPDF fails on an image.
bool BuildPageLayout(fz_context* ctx, const fz_stext_page* page, PageLayout& layout);

// Turns paragraphs set larger than the body text into headings 1 to 3.
void AssignHeadings(std::vector<PageLayout>& pages);

// Reads the page's structured text and builds its layout; 0 or a result code.
int LoadPageLayout(fz_context* ctx, fz_document* doc, int index, PageLayout& layout);

// The name of a file without its folder and its last extension.
std::string FileStem(const char* path);

}  // namespace bracken

#endif
