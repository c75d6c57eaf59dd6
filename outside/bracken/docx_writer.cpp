/*
 * Builds a Word package from laid-out pages. Document walks each page's blocks, turning text
 * blocks into paragraphs and image blocks into inline pictures, and fills a media list as it goes.
 * DocumentRels then numbers one image relationship per media entry in that same order, so Document
 * must run first for the rIdImgN ids to match. WriteDocx writes the fixed parts and the generated
 * XML as deflated zip entries, then stores each image uncompressed, and deletes the file on any
 * failure.
 */
#include "docx_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "mu_context.h"
#include "line_hyphens.h"
#include "pdf_service.h"
#include "xml_text.h"

namespace bracken {

namespace {

// A point is 12700 EMU, the unit DrawingML uses for extents.
constexpr long kEmuPerPoint = 12700;
// A one-inch margin, the same 1440 twips written into the section's page margins.
constexpr float kMarginPt = 72;

// Image parts get their content type from their file extension.
const char kContentTypes[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Default Extension=\"png\" ContentType=\"image/png\"/>"
    "<Default Extension=\"jpg\" ContentType=\"image/jpeg\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "<Override PartName=\"/word/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
    "</Types>";

const char kPackageRels[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/>"
    "</Relationships>";

// The outline level is zero-based, so level 1 writes 0. The size is in half points: 36 gives 18
// pt.
std::string HeadingStyle(int level, int size) {
  std::string n = std::to_string(level);
  return "<w:style w:type=\"paragraph\" w:styleId=\"Heading" + n + "\"><w:name w:val=\"heading " + n +
         "\"/><w:basedOn w:val=\"Normal\"/><w:next w:val=\"Normal\"/><w:qFormat/>"
         "<w:pPr><w:keepNext/><w:spacing w:before=\"240\" w:after=\"120\"/><w:outlineLvl w:val=\"" +
         std::to_string(level - 1) +
         "\"/></w:pPr><w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:cs=\"Arial\"/><w:b/>"
         "<w:sz w:val=\"" + std::to_string(size) + "\"/></w:rPr></w:style>";
}

// The defaults are 12 pt text (24 half points) with 6 pt (120 twips) after each paragraph.
// Headings 1 to 3 are 18, 15 and 13 pt.
std::string Styles() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
         "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
         "<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Times New Roman\" "
         "w:hAnsi=\"Times New Roman\" w:eastAsia=\"SimSun\" w:cs=\"Times New Roman\"/>"
         "<w:sz w:val=\"24\"/><w:lang w:val=\"en-US\"/></w:rPr></w:rPrDefault>"
         "<w:pPrDefault><w:pPr><w:spacing w:after=\"120\"/></w:pPr></w:pPrDefault></w:docDefaults>"
         "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/>"
         "<w:qFormat/></w:style>" +
         HeadingStyle(1, 36) + HeadingStyle(2, 30) + HeadingStyle(3, 26) + "</w:styles>";
}

// The image pointer points into the pages passed to Document, which must outlive the media list
// until the images are written.
struct Media {
  std::string name;  // in word/media
  const LayoutImage* image;
};

// The id numbers both the drawing and its picture. cx and cy are in EMU, and relId must name a
// relationship written by DocumentRels.
void AppendPicture(std::string& xml, int id, const std::string& relId, long cx, long cy) {
  std::string n = std::to_string(id);
  xml += "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:drawing><wp:inline distT=\"0\" "
         "distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent cx=\"" + std::to_string(cx) + "\" cy=\"" +
         std::to_string(cy) + "\"/><wp:docPr id=\"" + n + "\" name=\"Picture " + n +
         "\"/><wp:cNvGraphicFramePr><a:graphicFrameLocks noChangeAspect=\"1\"/></wp:cNvGraphicFramePr>"
         "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
         "<pic:pic><pic:nvPicPr><pic:cNvPr id=\"" + n + "\" name=\"image" + n +
         "\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"" + relId +
         "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" "
         "y=\"0\"/><a:ext cx=\"" + std::to_string(cx) + "\" cy=\"" + std::to_string(cy) +
         "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>"
         "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
}

// Only the first page's size is used, for the whole document; with no pages it is 612 by 792 pt.
std::string Document(const std::vector<PageLayout>& pages, std::vector<Media>& media) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
      "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
      "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><w:body>";
  float pageWidth = pages.empty() ? 612 : pages.front().widthPt;
  float pageHeight = pages.empty() ? 792 : pages.front().heightPt;
  // The page is at least three margins wide and tall, which leaves a text area of at least 72 pt.
  pageWidth = std::max(pageWidth, 3 * kMarginPt);
  pageHeight = std::max(pageHeight, 3 * kMarginPt);
  const float textWidth = pageWidth - 2 * kMarginPt;
  const float textHeight = pageHeight - 2 * kMarginPt;
  // Indexed by page and then by block, parallel to pages[p].blocks.
  const std::vector<std::vector<std::string>> texts = ReflowedTexts(pages);
  for (size_t p = 0; p < pages.size(); ++p) {
    if (p > 0) xml += "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>";
    for (size_t b = 0; b < pages[p].blocks.size(); ++b) {
      const LayoutBlock& block = pages[p].blocks[b];
      if (block.kind == LayoutBlock::Image) {
        // An image without bytes gets no media entry and no picture.
        if (block.image.bytes.empty()) continue;
        // The scale never enlarges an image and fits it inside the text area. For example, a 600
        // by 400 pt image on a 612 by 792 page gives min(1, 468/600, 648/400) = 0.78, so 468 by
        // 312 pt, or 5943600 by 3962400 EMU.
        float scale = std::min({1.0f, textWidth / block.widthPt, textHeight / block.heightPt});
        // Images are numbered from 1 in the order they appear. The number is the list size after
        // the push, so the first image is image1, rIdImg1 and Picture 1.
        media.push_back({"image" + std::to_string(media.size() + 1) + "." + block.image.ext,
                         &block.image});
        AppendPicture(xml, static_cast<int>(media.size()), "rIdImg" + std::to_string(media.size()),
                      std::lround(block.widthPt * scale * kEmuPerPoint),
                      std::lround(block.heightPt * scale * kEmuPerPoint));
        continue;
      }
      const std::string& text = texts[p][b];
      if (text.empty()) continue;
      xml += "<w:p>";
      // Paragraph properties are written only for a heading or a right-to-left block.
      if (block.kind == LayoutBlock::Heading || block.rightToLeft) {
        xml += "<w:pPr>";
        if (block.kind == LayoutBlock::Heading)
          xml += "<w:pStyle w:val=\"Heading" + std::to_string(block.level) + "\"/>";
        if (block.rightToLeft) xml += "<w:bidi/>";
        xml += "</w:pPr>";
      }
      xml += "<w:r>";
      // Only body paragraphs get a bold run; headings take their weight from the heading style.
      if (block.bold && block.kind == LayoutBlock::Paragraph) xml += "<w:rPr><w:b/></w:rPr>";
      xml += "<w:t xml:space=\"preserve\">";
      AppendEscaped(xml, text);
      xml += "</w:t></w:r></w:p>";
    }
  }
  // A twip is 1/20 pt, so 612 pt gives 12240.
  auto twips = [](float pt) { return std::to_string(std::lround(pt * 20)); };
  xml += "<w:sectPr><w:pgSz w:w=\"" + twips(pageWidth) + "\" w:h=\"" + twips(pageHeight) +
         "\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" "
         "w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>";
  return xml;
}

std::string DocumentRels(const std::vector<Media>& media) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rIdStyles\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
      "Target=\"styles.xml\"/>";
  // Relationship ids run from 1 in media order, matching the ids Document gave AppendPicture.
  for (size_t i = 0; i < media.size(); ++i)
    xml += "<Relationship Id=\"rIdImg" + std::to_string(i + 1) +
           "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
           "Target=\"media/" + media[i].name + "\"/>";
  return xml + "</Relationships>";
}

// Adds one entry; the buffer is MuPDF's, made and dropped inside.
bool AddEntry(fz_context* ctx, fz_zip_writer* zip, const std::string& name, const void* data,
              size_t size, bool compress) {
  fz_buffer* buf = nullptr;
  bool ok = MuTry(ctx, [&] {
    buf = fz_new_buffer_from_copied_data(ctx, static_cast<const unsigned char*>(data), size);
    fz_write_zip_entry(ctx, zip, name.c_str(), buf, compress ? 1 : 0);
  });
  // The buffer is dropped whether the copy or the write failed, and stays null if the copy never
  // ran.
  fz_drop_buffer(ctx, buf);
  return ok;
}

// Text parts are always deflated.
bool AddEntry(fz_context* ctx, fz_zip_writer* zip, const std::string& name, const std::string& text) {
  return AddEntry(ctx, zip, name, text.data(), text.size(), true);
}

}  // namespace

int WriteDocx(fz_context* ctx, const char* path, const std::vector<PageLayout>& pages) {
  std::vector<Media> media;
  const std::string document = Document(pages, media);
  fz_zip_writer* zip = nullptr;
  // If the zip cannot be created, nothing is written and nothing is removed.
  if (!MuTry(ctx, [&] { zip = fz_new_zip_writer(ctx, path); }) || !zip) return PDF_ERR_WRITE;
  // The first failed entry stops the remaining parts from being written.
  bool ok = AddEntry(ctx, zip, "[Content_Types].xml", kContentTypes) &&
            AddEntry(ctx, zip, "_rels/.rels", kPackageRels) &&
            AddEntry(ctx, zip, "word/document.xml", document) &&
            AddEntry(ctx, zip, "word/styles.xml", Styles()) &&
            AddEntry(ctx, zip, "word/_rels/document.xml.rels", DocumentRels(media));
  for (size_t i = 0; ok && i < media.size(); ++i) {
    const std::vector<unsigned char>& bytes = media[i].image->bytes;
    // Images are compressed already.
    ok = AddEntry(ctx, zip, "word/media/" + media[i].name, bytes.data(), bytes.size(), false);
  }
  // The zip is closed even after a failed entry so the writer is finished before it is dropped; a
  // failure to close also fails the result.
  ok = MuTry(ctx, [&] { fz_close_zip_writer(ctx, zip); }) && ok;
  fz_drop_zip_writer(ctx, zip);
  if (!ok) {
    // The partly written file is deleted.
    std::remove(path);
    return PDF_ERR_WRITE;
  }
  return 0;
}

}  // namespace bracken
