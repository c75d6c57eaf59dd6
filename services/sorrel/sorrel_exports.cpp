/*
 * Builds the C entry table of the service: a zeroed service and context, the EPUB builder that the
 * context holds, and function pointers that route each call to the sorrel functions.
 * FreeSorrelService undoes it in reverse, after Reset has cleared the book's queue and folders.
 */
#include <cstdlib>
#include <cstring>

#include "clover.h"
#include "sorrel_service.h"
#include "word_to_epub.h"

SorrelService* CreateSorrelService(void) {
  SorrelService* service = static_cast<SorrelService*>(std::calloc(1, sizeof(SorrelService)));
  SorrelContext* context = static_cast<SorrelContext*>(std::calloc(1, sizeof(SorrelContext)));
  // The EPUB service is made only when both allocations succeeded; any failure frees both (freeing
  // null does nothing) and gives null.
  EpubService* epub = service && context ? CreateEpubService() : nullptr;
  if (!epub) {
    std::free(service);
    std::free(context);
    return nullptr;
  }
  context->epub = epub;
  service->context = context;
  service->SetWorkDir = sorrel::SetWorkDir;
  service->AddDocxFile = sorrel::AddDocxFile;
  service->AddWordFile = sorrel::AddWordFile;
  service->Convert = sorrel::Convert;
  service->Reset = sorrel::Reset;
  return service;
}

void FreeSorrelService(SorrelService* service) {
  if (!service) return;
  sorrel::Reset(service->context);
  // The office process of the Word route ends with the service.
  word_to_html_end();
  FreeEpubService(service->context->epub);
  std::free(service->context);
  std::free(service);
}

char* GetSorrelCopyright(void) { return strdup("Sorrel Word to EPUB service. Copyright (C) Tandrel. All rights reserved."); }
