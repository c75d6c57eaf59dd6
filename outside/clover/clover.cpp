#include "clover.h"

#include "platform.h"
#include "word_export.h"

int word_to_html(const char* wordFile, const char* htmlFile) {
  return word_to_html_with(wordFile, htmlFile, nullptr, 0, nullptr);
}

int word_to_html_with(const char* wordFile, const char* htmlFile, const char* converter, int timeoutMs,
                      const char* profileDir) {
  if (!wordFile || !htmlFile) return CLOVER_ERR_ARGUMENT;
  return clover::ExportToHtml(wordFile, htmlFile, converter ? converter : "", timeoutMs,
                              profileDir ? profileDir : "");
}

int word_to_html_available(void) { return os::IsOfficeConverterInstalled() ? 1 : 0; }
