// The HTML of a converted document: one file, its images in a folder beside it.
#ifndef BRACKEN_HTML_WRITER_H
#define BRACKEN_HTML_WRITER_H

#include <string>
#include <vector>

#include "page_layout.h"

namespace bracken {

// Writes folder/stem.html and, when there are images, folder/stem_files/.
// 0 or PDF_ERR_WRITE.
int WriteHtml(const std::string& folder, const std::string& stem,
              const std::vector<PageLayout>& pages);

}  // namespace bracken

#endif
