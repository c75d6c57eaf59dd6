// The exported table. No exception leaves the library: each slot turns one
// into a result code (or NULL).
#include <new>

#include "bracken.h"

namespace {

// Runs one slot's work and maps exceptions to result codes: allocation failure becomes
// PDF_ERR_MEMORY and anything else PDF_ERR_ENGINE. A returned code passes through unchanged.
template <class Fn>
int Guard(Fn fn) {
  try {
    return fn();
  } catch (const std::bad_alloc&) {
    return PDF_ERR_MEMORY;
  } catch (...) {
    return PDF_ERR_ENGINE;
  }
}

int SlotGetInfo(const char* path, PdfInfo* info) {
  return Guard([&] { return bracken::GetInfo(path, info); });
}

int SlotRenderPages(const char* path, const char* range, int format, const char* folder, void* user,
                    ServiceProgressCallback progress) {
  return Guard([&] { return bracken::RenderPages(path, range, format, folder, user, progress); });
}

int SlotConvertToText(const char* path, const char* range, const char* textFile, void* user,
                      ServiceProgressCallback progress) {
  return Guard([&] { return bracken::ConvertToText(path, range, textFile, user, progress); });
}

// The work folder is not needed: the reader keeps its lines in memory.
int SlotOpenTextReader(const char* path, const char* range, void* cell, PdfTextReader* reader,
                       const char*, void* user, ServiceProgressCallback progress) {
  // The unnamed const char* only keeps the table's signature; cell and reader go straight to
  // OpenTextReader.
  return Guard([&] { return bracken::OpenTextReader(path, range, cell, reader, user, progress); });
}

int SlotCheckDocument(const char* path, char* reason) {
  return Guard([&] { return bracken::CheckDocument(path, reason); });
}

int SlotCloseTextReader(void* cell) {
  return Guard([&] { return bracken::CloseTextReader(cell); });
}

int SlotConvertToHtml(const char* path, const char* range, const char* folder, void* user,
                      ServiceProgressCallback progress) {
  return Guard([&] { return bracken::ConvertToHtml(path, range, folder, user, progress); });
}

// The DOCX is written straight to its place; no work folder is needed.
int SlotConvertToWord(const char* path, const char* range, const char* docxFile, const char*,
                      void* user, ServiceProgressCallback progress) {
  // The unnamed const char* is accepted and ignored, like the work folder of OpenTextReader.
  return Guard([&] { return bracken::ConvertToWord(path, range, docxFile, user, progress); });
}

// It returns a pointer rather than a code, so it cannot use Guard; any exception, allocation
// failure included, becomes nullptr.
PdfPageImage* SlotGetPageImage(const char* path, int page) {
  try {
    return bracken::GetPageImage(path, page);
  } catch (...) {
    return nullptr;
  }
}

// Fills both reserved slots, so a caller that invokes them gets PDF_ERR_ARGUMENT rather than a
// null function pointer.
int SlotReserved() { return PDF_ERR_ARGUMENT; }

}  // namespace

// Fills every function pointer in the caller's table and returns 0. The slots are file-local
// functions, so the pointers stay usable while the library is loaded.
SERVICE_EXPORT int CreatePdfService(PdfService* table) {
  if (!table) return PDF_ERR_ARGUMENT;
  table->GetInfo = SlotGetInfo;
  table->RenderPages = SlotRenderPages;
  table->ConvertToText = SlotConvertToText;
  table->OpenTextReader = SlotOpenTextReader;
  table->CheckDocument = SlotCheckDocument;
  table->CloseTextReader = SlotCloseTextReader;
  table->ConvertToHtml = SlotConvertToHtml;
  table->ConvertToWord = SlotConvertToWord;
  table->GetPageImage = SlotGetPageImage;
  table->Reserved1 = SlotReserved;
  table->Reserved2 = SlotReserved;
  return 0;
}
