/*
 * Keeps a book's queued Word files in a growable array of malloc'ed items, with a cursor that
 * NextWordFileItem walks. An add made while the cursor stands at the end keeps it at size. The
 * next call then wraps to item 0, and stepping past the last item gives null and leaves the cursor
 * at size again, so each round ends with one null.
 */
#include "word_file_list.h"

#include <cstdlib>
#include <cstring>

namespace sorrel {

WordFileList* CreateWordFileList() { return static_cast<WordFileList*>(std::calloc(1, sizeof(WordFileList))); }

void DestroyWordFileList(WordFileList* list) {
  if (!list) return;
  for (int i = 0; i < list->size; ++i) {
    std::free(list->items[i]->path);
    std::free(list->items[i]);
  }
  std::free(list->items);
  std::free(list);
}

bool AddWordFileItem(WordFileList* list, int type, const char* path) {
  if (!list || !path || (type != WORD_ITEM_DOCX && type != WORD_ITEM_WORD)) return true;
  // The cursor stays "at the end" while it stands there.
  bool atEnd = list->cursor >= list->size;
  if (list->size == list->capacity) {
    // Capacity doubles starting from 8; when realloc fails, the list stays unchanged.
    int capacity = list->capacity ? list->capacity * 2 : 8;
    void* grown = std::realloc(list->items, sizeof(WordFileItem*) * static_cast<size_t>(capacity));
    if (!grown) return false;
    list->items = static_cast<WordFileItem**>(grown);
    list->capacity = capacity;
  }
  WordFileItem* item = static_cast<WordFileItem*>(std::malloc(sizeof(WordFileItem)));
  char* copy = strdup(path);
  if (!item || !copy) {
    std::free(item);
    std::free(copy);
    return false;
  }
  item->type = type;
  item->path = copy;
  list->items[list->size++] = item;
  // A cursor in the middle of the list stays put, so an item added during a walk is reached later
  // in that walk.
  if (atEnd) list->cursor = list->size;
  (type == WORD_ITEM_DOCX ? list->docxCount : list->wordCount)++;
  return true;
}

int WordFileListSize(const WordFileList* list) { return list ? list->size : 0; }

WordFileItem* NextWordFileItem(WordFileList* list) {
  if (!list || list->size == 0) return nullptr;
  if (list->cursor >= list->size) {
    list->cursor = 0;
    return list->items[0];
  }
  ++list->cursor;
  // Past the last item: null, and the cursor stands at the end again.
  return list->cursor < list->size ? list->items[list->cursor] : nullptr;
}

}  // namespace sorrel
