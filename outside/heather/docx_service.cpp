/*
 * Wraps a heap-allocated DocxReader in a C table of function pointers. CreateDocxService callocs
 * the table, puts the reader into its handle with a nothrow new and fills the four slots. Each
 * slot casts the handle back and forwards to the reader. FreeDocxService deletes the reader, whose
 * destructor closes it, and then frees the table.
 */
#include "docx_service.h"

#include <cstdlib>
#include <new>

#include "docx_reader.h"

namespace {

heather::DocxReader* Reader(void* handle) { return static_cast<heather::DocxReader*>(handle); }

int Open(void* handle, const char* docxPath, const char* workDir) {
  if (!handle || !docxPath || !workDir) return DOCX_ERR_ARGUMENT;
  return Reader(handle)->Open(docxPath, workDir);
}

DocxElement* NextElement(void* handle) { return handle ? Reader(handle)->Next() : nullptr; }

void Close(void* handle) {
  if (handle) Reader(handle)->Close();
}

// A null handle reads as "not open" here, while Open reports a null handle as an argument error.
int GetError(void* handle) { return handle ? Reader(handle)->error() : DOCX_ERR_NOT_OPEN; }

}  // namespace

DocxService* CreateDocxService(void) {
  DocxService* service = static_cast<DocxService*>(std::calloc(1, sizeof(DocxService)));
  if (!service) return nullptr;
  service->handle = new (std::nothrow) heather::DocxReader;
  if (!service->handle) {
    std::free(service);
    return nullptr;
  }
  service->Open = Open;
  service->NextElement = NextElement;
  service->Close = Close;
  service->GetError = GetError;
  return service;
}

void FreeDocxService(DocxService* service) {
  if (!service) return;
  delete Reader(service->handle);
  std::free(service);
}
