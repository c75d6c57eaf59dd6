// The exported functions of larkspur and the slots of its table. No
// exception leaves a slot: an allocation that fails is a code.
#include "epub_builder.h"
#include "epub_service.h"
#include "convert_job.h"
#include "nettle.h"
#include "xml_arena.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Gives the current builder, or null both when the handle itself is null and when no book has been
// begun.
EpubBuilder* BuilderOf(EpubBuilder** handle) { return handle ? *handle : nullptr; }

// Deletes the builder's temporary folder, then the builder, and clears the handle so a later
// BeginEpub or FreeEpubService finds no book; with no book it does nothing.
void ReleaseEpubSlot(EpubBuilder** handle) {
  EpubBuilder* builder = BuilderOf(handle);
  if (!builder) return;
  builder->DeleteTempDir();
  delete builder;
  *handle = nullptr;
}

// Replaces whatever book the handle held with a fresh builder and begins it; a null title or
// author reaches Begin as an empty text.
int BeginEpubSlot(EpubBuilder** handle, const char* workDir, const char* title, const char* author) {
  if (!handle) return EPUB_ERR_NO_BOOK;
  // The old book goes with its folder.
  delete *handle;
  *handle = new (std::nothrow) EpubBuilder;
  // The handle is then null, so every later slot answers EPUB_ERR_NO_BOOK until a BeginEpub
  // succeeds.
  if (!*handle) return EPUB_ERR_CREATE;
  try {
    return (*handle)->Begin(workDir, title ? title : "", author ? author : "");
  } catch (...) {
    // A throwing Begin leaves the new builder in the handle, where a later ReleaseEpub or
    // BeginEpub deletes it.
    return EPUB_ERR_CREATE;
  }
}

// Runs a builder operation, 410 without a book.
template <typename Operation>
int WithBuilder(EpubBuilder** handle, Operation operation) {
  EpubBuilder* builder = BuilderOf(handle);
  if (!builder) return EPUB_ERR_NO_BOOK;
  try {
    // The lambdas capture the slot's text pointers by reference, which holds because the call ends
    // before the slot returns.
    return operation(*builder);
  } catch (...) {
    // Every exception, whichever operation raised it, is reported as the same code,
    // EPUB_ERR_CREATE.
    return EPUB_ERR_CREATE;
  }
}

int NewPageSlot(EpubBuilder** handle) {
  return WithBuilder(handle, [](EpubBuilder& b) { return b.NewPage(); });
}

int EndPageSlot(EpubBuilder** handle) {
  return WithBuilder(handle, [](EpubBuilder& b) { return b.EndPage(); });
}

int AddTextLineSlot(EpubBuilder** handle, const char* utf8Line) {
  return WithBuilder(handle, [&](EpubBuilder& b) { return b.AddTextLine(utf8Line); });
}

int AddInlineImageSlot(EpubBuilder** handle, const char* imagePath) {
  return WithBuilder(handle, [&](EpubBuilder& b) { return b.AddInlineImage(imagePath); });
}

int AddImagePageSlot(EpubBuilder** handle, const char* imagePath) {
  return WithBuilder(handle, [&](EpubBuilder& b) { return b.AddImagePage(imagePath); });
}

int FinishEpubSlot(EpubBuilder** handle, const char* outputEpub) {
  return WithBuilder(handle, [&](EpubBuilder& b) { return b.Finish(outputEpub); });
}

char* AddHtmlFileSlot(EpubBuilder** handle, const char* htmlPath) {
  EpubBuilder* builder = BuilderOf(handle);
  if (!builder) return nullptr;
  // The slot answers only with the image folder; a failed import (a path
  // that names no file among them) is kept by the builder, and FinishEpub
  // reports it.
  char* imageFolder = nullptr;
  try {
    // The scope closes before the folder is returned, so only the folder text outlives the call;
    // the caller releases it with free.
    XmlArena::Scope region;  // the page's trees are built and freed in the call
    builder->AddHtmlFile(htmlPath, &imageFolder);
  } catch (...) {
    // The builder may have set the folder before throwing, so it is freed here and a failed call
    // returns null.
    std::free(imageFolder);
    return nullptr;
  }
  return imageFolder;
}

int ImportHtmlFileSlot(EpubBuilder** handle, const char* htmlPath) {
  return WithBuilder(handle, [&](EpubBuilder& b) {
    // The scope is opened inside the lambda, so it has closed before WithBuilder's catch sees an
    // exception.
    XmlArena::Scope region;
    return b.ImportHtmlFile(htmlPath);
  });
}

// reserved1 and reserved2 are passed on unchanged; the slot only turns exceptions into
// EPUB_ERR_CREATE.
int ConvertTxtToEpubSlot(const char* txtPath, const char* outputEpub, const char* workDir, int reserved1,
                         int reserved2, int user, EpubProgressCallback progress) {
  try {
    return ConvertTxtToEpub(txtPath, outputEpub, workDir, reserved1, reserved2, user, progress);
  } catch (...) {
    return EPUB_ERR_CREATE;
  }
}

int ConvertMobiToEpubSlot(const char* mobiPath, const char* outputEpub, const char* workDir, int user,
                          EpubProgressCallback progress) {
  try {
    return ConvertMobiToEpub(mobiPath, outputEpub, workDir, user, progress);
  } catch (...) {
    return EPUB_ERR_CREATE;
  }
}

}  // namespace

SERVICE_EXPORT EpubService* CreateEpubService(void) {
  // The table is allocated with malloc and released with free in FreeEpubService; no constructor
  // runs, so every field is set below.
  auto* service = static_cast<EpubService*>(std::malloc(sizeof(EpubService)));
  if (!service) return nullptr;
  service->handle = static_cast<EpubBuilder**>(std::malloc(sizeof(EpubBuilder*)));
  if (!service->handle) {
    std::free(service);
    return nullptr;
  }
  *service->handle = nullptr;
  service->BeginEpub = BeginEpubSlot;
  service->ReleaseEpub = ReleaseEpubSlot;
  service->NewPage = NewPageSlot;
  service->EndPage = EndPageSlot;
  service->AddTextLine = AddTextLineSlot;
  service->AddInlineImage = AddInlineImageSlot;
  service->AddImagePage = AddImagePageSlot;
  service->FinishEpub = FinishEpubSlot;
  service->AddHtmlFile = AddHtmlFileSlot;
  service->ConvertTxtToEpub = ConvertTxtToEpubSlot;
  service->ConvertMobiToEpub = ConvertMobiToEpubSlot;
  service->ImportHtmlFile = ImportHtmlFileSlot;
  return service;
}

SERVICE_EXPORT void FreeEpubService(EpubService* service) {
  if (!service) return;
  if (service->handle) {
    // Releases any open book, its temporary folder included, before the handle cell and the table
    // are freed.
    ReleaseEpubSlot(service->handle);
    std::free(service->handle);
  }
  std::free(service);
}

SERVICE_EXPORT char* GetEpubCopyright(void) {
  // The caller owns the returned copy and releases it with free.
  return strdup("larkspur EPUB service. Copyright (c) Tandrel. All rights reserved.");
}
