// A Word document (DOCX) of the converted pages: paragraphs, headings 1 to 3
// as Word's heading styles, images inline, a page break between pages.
#ifndef BRACKEN_DOCX_WRITER_H
#define BRACKEN_DOCX_WRITER_H

#include <mupdf/fitz.h>

#include <vector>

#include "page_layout.h"

namespace bracken {

// 0 or PDF_ERR_WRITE; a failed file is removed.
int WriteDocx(fz_context* ctx, const char* path, const std::vector<PageLayout>& pages);

}  // namespace bracken

#endif
