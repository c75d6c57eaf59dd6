// The engine's operations behind the PdfService table. They never throw
// MuPDF's errors; the exported wrappers also stop C++ exceptions.
#ifndef BRACKEN_BRACKEN_H
#define BRACKEN_BRACKEN_H

#include "pdf_service.h"

namespace bracken {

// Page rendering resolution of RenderPages.
constexpr int kRenderDpi = 150;

int GetInfo(const char* path, PdfInfo* info);
int CheckDocument(const char* path, char* reason);
int RenderPages(const char* path, const char* range, int format, const char* folder, void* user,
                ServiceProgressCallback progress);
PdfPageImage* GetPageImage(const char* path, int page);
int ConvertToText(const char* path, const char* range, const char* textFile, void* user,
                  ServiceProgressCallback progress);
int OpenTextReader(const char* path, const char* range, void* cell, PdfTextReader* reader,
                   void* user, ServiceProgressCallback progress);
int CloseTextReader(void* cell);
int ConvertToHtml(const char* path, const char* range, const char* folder, void* user,
                  ServiceProgressCallback progress);
int ConvertToWord(const char* path, const char* range, const char* docxFile, void* user,
                  ServiceProgressCallback progress);

}  // namespace bracken

#endif
