// The exported functions of larkspur and the slots of its table.
#include "epub_service.h"

#include <cstdlib>
#include <cstring>

SERVICE_EXPORT EpubService* CreateEpubService(void) {
  return nullptr;
}

SERVICE_EXPORT void FreeEpubService(EpubService* service) {
  (void)service;
}

SERVICE_EXPORT char* GetEpubCopyright(void) {
  return strdup("larkspur EPUB service. Copyright (c) Tandrel.");
}
