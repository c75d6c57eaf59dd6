#include "word_to_epub.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "clover.h"
#include "common/staged_output.h"
#include "docx_service.h"
#include "nettle.h"
#include "word_file_list.h"

namespace sorrel {
namespace {

bool Cancelled(void* user, ServiceProgressCallback progress, int current, int total, int i) {
  return progress && progress(user, current, total, i) == PROGRESS_CANCEL;
}

bool EndsWithDocx(const char* path) {
  size_t length = std::strlen(path);
  return length >= 5 && strcasecmp(path + length - 5, ".docx") == 0;
}

// Whether the DOCX reader can open the package and find its main document:
// 0 or the reader's open code.
int OpenPackage(const char* path, const char* workDir) {
  DocxService* docx = CreateDocxService();
  if (!docx) return SORREL_ERR_DOCX_SERVICE;
  int result = docx->Open(docx->handle, path, workDir);
  if (result == 0) docx->Close(docx->handle);
  FreeDocxService(docx);
  return result;
}

int AddFile(SorrelContext* context, const char* path, int type) {
  if (!context || !context->files || !MVIsFileExists(path)) return SORREL_ERR_ARGUMENT;
  // A package that cannot be opened is refused when it is queued, so that it
  // fails alone and the book is made of the others. The office suite would
  // read a .docx that is no package as plain text; other Word files are its
  // to judge.
  if (type == WORD_ITEM_DOCX || EndsWithDocx(path)) {
    if (int opened = OpenPackage(path, context->workDir)) return opened;
  }
  return AddWordFileItem(context->files, type, path) ? 0 : SORREL_ERR_ARGUMENT;
}

void FreeElement(DocxElement* element) {
  std::free(element->text);
  std::free(element->image);
  std::free(element);
}

// The elements of an open document into the open page; 0, a failure or SORREL_CANCELLED.
int AddElements(EpubService* epub, DocxService* docx, int i, void* user, ServiceProgressCallback progress) {
  while (DocxElement* element = docx->NextElement(docx->handle)) {
    int result = 0;
    switch (element->kind) {
      case DOCX_ELEMENT_TEXT:
        result = epub->AddTextLine(epub->handle, element->text);
        break;
      case DOCX_ELEMENT_IMAGE:
        result = epub->AddInlineImage(epub->handle, element->image);
        break;
      case DOCX_ELEMENT_SKIP:
        break;
      default:
        result = SORREL_ERR_DOCX_ELEMENT;
    }
    FreeElement(element);
    if (result) return result;
    if (Cancelled(user, progress, 3, 5, i)) return SORREL_CANCELLED;
  }
  // A document that breaks off part-way is a failure, not a shorter book.
  return docx->GetError(docx->handle);
}

}  // namespace

int SetWorkDir(SorrelContext* context, const char* dir) {
  if (!context || !MVIsFileOrDirExists(dir)) return SORREL_ERR_WORK_DIR;
  char* copy = strdup(dir);
  WordFileList* files = CreateWordFileList();
  if (!copy || !files) {
    std::free(copy);
    DestroyWordFileList(files);
    return SORREL_ERR_WORK_DIR;
  }
  std::free(context->workDir);
  DestroyWordFileList(context->files);
  context->workDir = copy;
  context->files = files;
  return context->epub->BeginEpub(context->epub->handle, dir, "", "");
}

int AddDocxFile(SorrelContext* context, const char* path) { return AddFile(context, path, WORD_ITEM_DOCX); }

int AddWordFile(SorrelContext* context, const char* path) { return AddFile(context, path, WORD_ITEM_WORD); }

void ClearFailed(SorrelContext* context) {
  std::free(context->failed);
  context->failed = nullptr;
  context->failedCount = 0;
}

int Convert(SorrelContext* context, const char* outputEpub, void* user, ServiceProgressCallback progress) {
  if (!context || !context->files) return SORREL_ERR_ARGUMENT;
  ClearFailed(context);
  int size = WordFileListSize(context->files);
  if (size == 0) return SORREL_ERR_NO_FILES;
  int inBook = 0, firstFailure = 0;
  for (int i = 1; i <= size; ++i) {
    WordFileItem* item = NextWordFileItem(context->files);
    if (!item) continue;
    int result;
    if (item->type == WORD_ITEM_DOCX)
      result = ConvertDocx(context, item->path, i, user, progress);
    else if (item->type == WORD_ITEM_WORD)
      result = ConvertWord(context, item->path, i, user, progress);
    else
      result = SORREL_ERR_WORK_DIR;
    if (result == SORREL_CANCELLED) return 0;
    // A Word file the office suite cannot export left nothing in the book
    // (its HTML is imported only after a good export): it fails alone, as a
    // package the DOCX reader refuses when it is queued.
    if (result && item->type == WORD_ITEM_WORD) {
      int* grown = static_cast<int*>(std::realloc(context->failed, sizeof(int) * 2 * (context->failedCount + 1)));
      if (!grown) return result;
      context->failed = grown;
      context->failed[2 * context->failedCount] = i;
      context->failed[2 * context->failedCount + 1] = result;
      ++context->failedCount;
      if (!firstFailure) firstFailure = result;
      continue;
    }
    if (result) return result;
    ++inBook;
  }
  if (inBook == 0 && firstFailure) return firstFailure;
  return context->epub->FinishEpub(context->epub->handle, outputEpub);
}

void Reset(SorrelContext* context) {
  if (!context) return;
  context->epub->ReleaseEpub(context->epub->handle);
  if (context->jobDir) common::RemoveTree(context->jobDir);
  std::free(context->jobDir);
  context->jobDir = nullptr;
  std::free(context->workDir);
  context->workDir = nullptr;
  DestroyWordFileList(context->files);
  context->files = nullptr;
  ClearFailed(context);
}

int ConvertDocx(SorrelContext* context, const char* path, int i, void* user, ServiceProgressCallback progress) {
  if (!context || !MVIsFileExists(path)) return SORREL_ERR_ARGUMENT;
  DocxService* docx = CreateDocxService();
  if (!docx) return SORREL_ERR_DOCX_SERVICE;
  EpubService* epub = context->epub;
  int result = Cancelled(user, progress, 1, 5, i) ? SORREL_CANCELLED : 0;
  if (result == 0) result = docx->Open(docx->handle, path, context->workDir);
  if (result) {
    FreeDocxService(docx);
    return result;
  }
  if (Cancelled(user, progress, 2, 5, i)) {
    result = SORREL_CANCELLED;
  } else {
    result = epub->NewPage(epub->handle);
    if (result == 0) {
      result = AddElements(epub, docx, i, user, progress);
      int ended = epub->EndPage(epub->handle);  // the page is closed whatever happened
      if (result == 0) result = ended;
      if (result == 0 && Cancelled(user, progress, 4, 5, i)) result = SORREL_CANCELLED;
    }
  }
  // Closing removes the images the reader wrote; the book holds its own copies.
  docx->Close(docx->handle);
  // The last report's answer does not matter: the file is done.
  if (result == 0 && progress) progress(user, 5, 5, i);
  FreeDocxService(docx);
  return result;
}

int ConvertWord(SorrelContext* context, const char* path, int i, void* user, ServiceProgressCallback progress) {
  if (!context || !MVIsFileExists(path)) return SORREL_ERR_ARGUMENT;
  std::string workDir = context->workDir ? context->workDir : "";
  // word_temp lies in a folder of this book's own, so that another copy of
  // the program never exports into it; the book's Reset removes it.
  if (!context->jobDir) {
    std::string jobDir = common::MakeTemporaryFolder(workDir);
    if (!jobDir.empty()) context->jobDir = strdup(jobDir.c_str());
  }
  std::string tempDir = context->jobDir ? std::string(context->jobDir) + "/word_temp" : workDir + "/word_temp";
  MVDeleteDir(tempDir.c_str());
  MVMkdir(tempDir.c_str());
  if (Cancelled(user, progress, 1, 3, i)) return SORREL_CANCELLED;
  std::string html = tempDir + "/word.html";
  // The converter's profile is kept in the work folder, so later exports
  // start faster; the office process holds it while it serves the run's
  // files (while another copy of the program holds it, a fresh one serves).
  int result = word_to_html_kept(path, html.c_str(), (workDir + "/word_profile").c_str(), 0);
  if (result == CLOVER_STOPPED) return SORREL_CANCELLED;
  if (result) return result;
  if (Cancelled(user, progress, 2, 3, i)) return SORREL_CANCELLED;
  // The table answers only with the image folder; an import that fails is
  // kept by the book, and FinishEpub at the end of Convert returns its code.
  std::free(context->epub->AddHtmlFile(context->epub->handle, html.c_str()));
  return Cancelled(user, progress, 3, 3, i) ? SORREL_CANCELLED : 0;
}

}  // namespace sorrel
