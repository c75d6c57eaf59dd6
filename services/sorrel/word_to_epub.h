// The slots of the Word service: the book's work folder, the queue, and the
// two routes of a file into the book.
#ifndef SORREL_WORD_TO_EPUB_H
#define SORREL_WORD_TO_EPUB_H

#include "sorrel_service.h"

namespace sorrel {

int SetWorkDir(SorrelContext* context, const char* dir);
int AddDocxFile(SorrelContext* context, const char* path);
int AddWordFile(SorrelContext* context, const char* path);
int Convert(SorrelContext* context, const char* outputEpub, void* user, ServiceProgressCallback progress);
void Reset(SorrelContext* context);

// One DOCX file through the DOCX reader into one book page (index i of the run).
int ConvertDocx(SorrelContext* context, const char* path, int i, void* user, ServiceProgressCallback progress);
// One Word file exported as HTML and imported as a page.
int ConvertWord(SorrelContext* context, const char* path, int i, void* user, ServiceProgressCallback progress);

}  // namespace sorrel

#endif
