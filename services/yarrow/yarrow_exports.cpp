/*
 * Builds and frees the conversion service object. Creation zero-fills the service and its reader
 * cell, text reader and PDF service, wires the three conversion entry points, then makes the EPUB
 * service and starts the PDF service. Any failure along the way frees what was made and yields
 * null.
 */
#include <cstdlib>
#include <cstring>

#include "yarrow_convert.h"
#include "yarrow_service.h"

YarrowService* CreateYarrowService(void) {
  YarrowService* service = static_cast<YarrowService*>(std::calloc(1, sizeof(YarrowService)));
  if (!service) return nullptr;
  service->readerCell = std::calloc(1, sizeof(void*));
  service->reader = static_cast<PdfTextReader*>(std::calloc(1, sizeof(PdfTextReader)));
  service->pdf = static_cast<PdfService*>(std::calloc(1, sizeof(PdfService)));
  service->SetWorkDir = yarrow::SetWorkDir;
  service->ConvertText = yarrow::ConvertText;
  service->ConvertImages = yarrow::ConvertImages;
  if (service->readerCell && service->reader && service->pdf) {
    service->epub = CreateEpubService();
    // CreatePdfService reports success with 0; a null EPUB service or any other result falls
    // through to the cleanup below.
    if (service->epub && CreatePdfService(service->pdf) == 0) return service;
  }
  FreeYarrowService(service);
  return nullptr;
}

void FreeYarrowService(YarrowService* service) {
  if (!service) return;
  std::free(service->readerCell);
  std::free(service->reader);
  std::free(service->pdf);
  FreeEpubService(service->epub);
  std::free(service);
}

// strdup hands the caller a heap copy that the caller must free.
char* GetYarrowCopyright(void) { return strdup("Yarrow PDF to EPUB service. Copyright (C) Tandrel. All rights reserved."); }
