/*
 * Turns page layouts into one HTML file. Each page becomes a div sized in points, each text block
 * a heading or paragraph, and each image block a file in the stem_files folder that an img tag
 * links to by a relative path. The image folder is made only when the first image turns up. The
 * whole page is built in memory and written last, and any write failure returns PDF_ERR_WRITE at
 * once, so images already written stay on disk.
 */
#include "html_writer.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "common/percent.h"
#include "image_writers.h"
#include "line_hyphens.h"
#include "pdf_service.h"
#include "xml_text.h"

namespace bracken {

namespace {

// Prints a length with one decimal and the unit, e.g. 595.28 gives "595.3pt".
std::string Points(float value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1fpt", static_cast<double>(value));
  return buf;
}

const char kStyle[] =
    "body{margin:0;background:#e6e6e6;font-family:\"Times New Roman\",serif;line-height:1.3}\n"
    ".page{background:#fff;margin:12px auto;padding:54pt 60pt;box-sizing:border-box;"
    "max-width:100%;box-shadow:0 0 4px #999}\n"
    "h1,h2,h3{font-family:Arial,Helvetica,sans-serif;line-height:1.2}\n"
    "img{display:block;margin:6pt auto;max-width:100%;height:auto}\n";

}  // namespace

int WriteHtml(const std::string& folder, const std::string& stem,
              const std::vector<PageLayout>& pages) {
  const std::string imageFolderName = stem + "_files";
  const std::string imageFolder = folder + "/" + imageFolderName;
  bool folderMade = false;
  // One string per block, indexed like pages[p].blocks[b]; image blocks take their content from
  // their own bytes instead.
  const std::vector<std::vector<std::string>> texts = ReflowedTexts(pages);
  std::string html = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>";
  AppendEscaped(html, stem);
  html += "</title>\n<style>\n";
  html += kStyle;
  html += "</style>\n</head>\n<body>\n";
  for (size_t p = 0; p < pages.size(); ++p) {
    const PageLayout& page = pages[p];
    html += "<div class=\"page\" id=\"page-" + std::to_string(p + 1) + "\" style=\"width:" +
            Points(page.widthPt) + ";min-height:" + Points(page.heightPt) + "\">\n";
    // Counts from 1 again on each page, so names run page-3-1.png, page-3-2.png and so on.
    int imageNumber = 0;
    for (size_t b = 0; b < page.blocks.size(); ++b) {
      const LayoutBlock& block = page.blocks[b];
      if (block.kind == LayoutBlock::Image) {
        if (!folderMade) {
          // EEXIST is accepted so an existing folder of that name is reused; folderMade keeps
          // mkdir to one attempt per call.
          if (mkdir(imageFolder.c_str(), 0755) != 0 && errno != EEXIST) return PDF_ERR_WRITE;
          folderMade = true;
        }
        std::string name = "page-" + std::to_string(p + 1) + "-" + std::to_string(++imageNumber) +
                           "." + block.image.ext;
        const std::vector<unsigned char>& bytes = block.image.bytes;
        if (!WriteFileBytes((imageFolder + "/" + name).c_str(), bytes.data(), bytes.size()))
          return PDF_ERR_WRITE;
        // Only the folder name, which comes from the stem, is percent-encoded; the file name is
        // built from digits, hyphens and the extension, so it goes in as it is.
        html += "<img src=\"" + common::PercentEncode(imageFolderName, "-._~") + "/" + name + "\" alt=\"\" style=\"width:" +
                Points(block.widthPt) + "\">\n";
        continue;
      }
      const std::string& text = texts[p][b];
      // Blocks that reflowed to no text are left out of the page.
      if (text.empty()) continue;
      std::string tag = block.kind == LayoutBlock::Heading ? "h" + std::to_string(block.level) : "p";
      html += "<" + tag + (block.rightToLeft ? " dir=\"rtl\">" : ">");
      // Only paragraphs get an explicit bold; headings are bold through the h1–h3 style.
      if (block.bold && block.kind == LayoutBlock::Paragraph) html += "<b>";
      AppendEscaped(html, text);
      if (block.bold && block.kind == LayoutBlock::Paragraph) html += "</b>";
      html += "</" + tag + ">\n";
    }
    html += "</div>\n";
  }
  html += "</body>\n</html>\n";
  const std::string path = folder + "/" + stem + ".html";
  return WriteFileBytes(path.c_str(), html.data(), html.size()) ? 0 : PDF_ERR_WRITE;
}

}  // namespace bracken
