// The queue of Word files of one book.
#ifndef SORREL_WORD_FILE_LIST_H
#define SORREL_WORD_FILE_LIST_H

#include "sorrel_service.h"

namespace sorrel {

WordFileList* CreateWordFileList();
void DestroyWordFileList(WordFileList* list);
// A null path or an unknown type is ignored; false only when memory runs out.
bool AddWordFileItem(WordFileList* list, int type, const char* path);
int WordFileListSize(const WordFileList* list);
WordFileItem* NextWordFileItem(WordFileList* list);

}  // namespace sorrel

#endif
