/*
 * C entry points that check the two paths, turn null optional strings into empty ones, and hand
 * the work to the one-off export or the long-lived office session.
 */
#include "clover.h"

#include <string>

#include "office_session.h"
#include "platform.h"
#include "word_export.h"

int word_to_html(const char* wordFile, const char* htmlFile) {
  // A null converter, timeout 0 and null profile select the defaults.
  return word_to_html_with(wordFile, htmlFile, nullptr, 0, nullptr);
}

int word_to_html_with(const char* wordFile, const char* htmlFile, const char* converter, int timeoutMs,
                      const char* profileDir) {
  if (!wordFile || !htmlFile) return CLOVER_ERR_ARGUMENT;
  return clover::ExportToHtml(wordFile, htmlFile, converter ? converter : "", timeoutMs,
                              profileDir ? profileDir : "");
}

int word_to_html_kept(const char* wordFile, const char* htmlFile, const char* profileDir, int timeoutMs) {
  if (!wordFile || !htmlFile) return CLOVER_ERR_ARGUMENT;
  std::string input;
  // CheckExport validates the paths and fills input before any converter is looked for; a non-zero
  // code returns as it is.
  if (int rc = clover::CheckExport(wordFile, htmlFile, &input)) return rc;
  std::string office = os::FindOfficeConverter();
  if (office.empty()) return CLOVER_ERR_NO_CONVERTER;
  std::string profile = profileDir ? profileDir : "";
  int rc = clover::ExportInSession(office, input, htmlFile, timeoutMs, profile);
  // Only kNoBridge falls back to the one-off export, with the same profile folder and time limit.
  return rc != clover::kNoBridge ? rc : clover::ExportToHtml(wordFile, htmlFile, "", timeoutMs, profile);
}

void word_to_html_stop_with(CloverStopCallback stop, void* user) {
  // The C callback and its user pointer become one closure; null clears the stop.
  clover::SetSessionStop(stop ? std::function<bool()>([stop, user] { return stop(user) != 0; })
                              : std::function<bool()>());
}

void word_to_html_end(void) { clover::EndSession(); }

int word_to_html_available(void) { return os::IsOfficeConverterInstalled() ? 1 : 0; }
