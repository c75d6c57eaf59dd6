// Exporting a document to HTML through the office suite's converter, and
// confining what the HTML links to the files the converter wrote.
#ifndef CLOVER_WORD_EXPORT_H
#define CLOVER_WORD_EXPORT_H

#include <string>
#include <vector>

namespace clover {

// One export through a converter process of its own (the office suite's
// command line), started for it and ended with it.
int ExportToHtml(const std::string& wordFile, const std::string& htmlFile, std::string converter,
                 int timeoutMs, std::string profileDir);

// The checks every export makes first: 0 with the input's real path (an
// absolute path never starts with "-", so no converter takes it for an
// option), else CLOVER_ERR_ARGUMENT.
int CheckExport(const std::string& wordFile, const std::string& htmlFile, std::string* input);

// The converter's environment: the private folder is its home too, so its
// settings and caches (dconf, fonts) go there and away with it, not into the
// user's own; its temporary files go to tempDir.
std::vector<std::string> PrivateEnvironment(const std::string& folder, const std::string& tempDir);

std::string FileUrl(const std::string& path);

// The one HTML file the converter wrote in outDir, placed as htmlFile
// (PlaceHtml); CLOVER_ERR_CONVERT when it wrote none.
int PlaceWrittenHtml(const std::string& outDir, const std::string& htmlFile);

// Rewrites the HTML that the converter wrote in outDir as htmlFile: every image
// that is a file of outDir moves beside htmlFile under a plain name made from
// prefix; every other image and every stylesheet link is dropped. Markup that
// a book page cannot hold (presentational attributes and elements) goes too.
int PlaceHtml(const std::string& writtenHtml, const std::string& outDir, const std::string& htmlFile);

}  // namespace clover

#endif
