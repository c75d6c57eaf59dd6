// Exporting a document to HTML through the office suite's converter, and
// confining what the HTML links to the files the converter wrote.
#ifndef CLOVER_WORD_EXPORT_H
#define CLOVER_WORD_EXPORT_H

#include <string>

namespace clover {

int ExportToHtml(const std::string& wordFile, const std::string& htmlFile, std::string converter,
                 int timeoutMs, std::string profileDir);

// Rewrites the HTML that the converter wrote in outDir as htmlFile: every image
// that is a file of outDir moves beside htmlFile under a plain name made from
// prefix; every other image and every stylesheet link is dropped. Markup that
// a book page cannot hold (presentational attributes and elements) goes too.
int PlaceHtml(const std::string& writtenHtml, const std::string& outDir, const std::string& htmlFile);

}  // namespace clover

#endif
