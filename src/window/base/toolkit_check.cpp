/*
 * Builds the report message from the owner and the condition, then passes it with the file, line,
 * function and condition to wxTheAssertHandler.
 */
#include "window/base/toolkit_check.h"

#include <wx/debug.h>

void ToolkitReport(const char* file, int line, const char* func, const char* condition, const wxString& owner) {
  // Owner "TuRoundDialog::Create" and condition "background != NULL" give
  // "TuRoundDialog::Create():background != NULL failed".
  ToolkitReportMessage(file, line, func, condition, owner + "():" + condition + " failed");
}

void ToolkitReportMessage(const char* file, int line, const char* func, const char* condition,
                          const wxString& message) {
  if (!wxTheAssertHandler) return;
  wxTheAssertHandler(file, line, func, condition, message);
}
