// What poppler's tools read from a PDF: page count and size, text, images.
// Header only; the tests that use it link platform.
#ifndef TESTS_SUPPORT_PDF_FACTS_H
#define TESTS_SUPPORT_PDF_FACTS_H

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "platform.h"
#include "test_folder.h"

// What a tool prints on a file ("" when it fails); scratch is a folder for its output.
inline std::string ToolOutput(const std::string& scratch, const std::vector<std::string>& argv) {
  os::ProcessOptions options;
  options.outputFile = scratch + "/tool.out";
  options.timeoutMs = 60000;
  os::ProcessResult result = os::RunProcess(argv, options);
  std::string said = result.exitCode == 0 ? ReadFile(options.outputFile) : "";
  std::error_code ignored;
  std::filesystem::remove(options.outputFile, ignored);
  return said;
}

struct PdfFacts {
  int pages = 0;          // 0: pdfinfo could not read it
  std::string info;       // pdfinfo's text
  std::string text;       // pdftotext, UTF-8
  int images = 0;         // pictures pdfimages lists (soft masks not counted)
};

inline PdfFacts ReadPdfFacts(const std::string& scratch, const std::string& pdf) {
  PdfFacts facts;
  facts.info = ToolOutput(scratch, {"pdfinfo", pdf});
  std::smatch pages;
  if (std::regex_search(facts.info, pages, std::regex("Pages:\\s+(\\d+)"))) facts.pages = std::stoi(pages[1]);
  facts.text = ToolOutput(scratch, {"pdftotext", "-enc", "UTF-8", pdf, "-"});
  std::string list = ToolOutput(scratch, {"pdfimages", "-list", pdf});
  const std::regex row("\\n\\s+\\d+\\s+\\d+\\s+image");
  for (std::sregex_iterator it(list.begin(), list.end(), row), end; it != end; ++it) ++facts.images;
  return facts;
}

#endif
