// Precondition reports of the toolkit: made through the assertion handler
// only while one is installed, then the method goes on.
#ifndef WINDOW_BASE_TOOLKIT_CHECK_H
#define WINDOW_BASE_TOOLKIT_CHECK_H

#include <wx/string.h>

// owner is "class::method", as in "kyPieceWindow::Create"; the message reads
// owner + "():" + condition + " failed".
void ToolkitReport(const char* file, int line, const char* func, const char* condition, const wxString& owner);
// The same report with a message of its own.
void ToolkitReportMessage(const char* file, int line, const char* func, const char* condition,
                          const wxString& message);

#define TOOLKIT_CHECK(condition, owner)                                     \
  do {                                                                      \
    if (!(condition)) ToolkitReport(__FILE__, __LINE__, __func__, #condition, owner); \
  } while (0)

#define TOOLKIT_CHECK_MSG(condition, message)                                              \
  do {                                                                                     \
    if (!(condition)) ToolkitReportMessage(__FILE__, __LINE__, __func__, #condition, message); \
  } while (0)

#endif
