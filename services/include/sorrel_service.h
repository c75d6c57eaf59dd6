/* sorrel: one or more Word files turned into one EPUB book, through the DOCX
   reader (heather) or the Word-to-HTML export (clover). Plain C; paths are
   UTF-8 with "/" separators. */
#ifndef SORREL_SERVICE_H
#define SORREL_SERVICE_H

#include "epub_service.h"
#include "service_export.h"
#include "service_progress.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes; 0 is success. larkspur's, heather's and clover's codes pass through. */
#define SORREL_ERR_WORK_DIR (-33)     /* null context or missing work folder, or a queued item of unknown type */
#define SORREL_ERR_ARGUMENT (-11)     /* null context, no list yet, or the file does not exist */
#define SORREL_ERR_NO_FILES (-12)     /* Convert with no file queued */
#define SORREL_ERR_DOCX_SERVICE (-2)  /* the DOCX reader could not be created */
#define SORREL_ERR_DOCX_ELEMENT (-4)  /* the DOCX reader delivered an element of unknown kind */
#define SORREL_CANCELLED 120          /* stopped through the progress callback; Convert returns 0 for it */

/* Item types. */
#define WORD_ITEM_DOCX 0
#define WORD_ITEM_WORD 1

typedef struct WordFileItem {
  int type;
  char* path; /* malloc'ed copy */
} WordFileItem;

/* The queued files in the order added. The cursor starts at the end; next
   gives the first item from the end, else the item after the cursor, or null
   past the last one (and the call after a null starts over). */
typedef struct WordFileList {
  WordFileItem** items;
  int size;
  int capacity;
  int cursor; /* index of the item given last; size or more means "at the end" */
  int docxCount;
  int wordCount;
} WordFileList;

typedef struct SorrelContext {
  EpubService* epub;
  WordFileList* files; /* null until SetWorkDir */
  char* workDir;       /* malloc'ed, null until SetWorkDir */
  char* jobDir;        /* malloc'ed: a folder of ours in workDir holding word_temp, null until a Word-route file */
  /* The Word-route files the last Convert left out of its book because their
     export failed: failed[2k] is the file's 1-based number, failed[2k+1] its
     code; failedCount pairs (malloc'ed, null when none). */
  int* failed;
  int failedCount;
} SorrelContext;

/* Every slot takes the context, not the table. */
typedef struct SorrelService {
  SorrelContext* context;
  /* Keeps the work folder, starts an empty list and begins the book. */
  int (*SetWorkDir)(SorrelContext* context, const char* dir);
  /* Queue a file: 0, -11, or the DOCX reader's open code for a package it
     cannot open (every DOCX-route file, and a Word-route file named .docx). */
  int (*AddDocxFile)(SorrelContext* context, const char* path);
  int (*AddWordFile)(SorrelContext* context, const char* path);
  /* Converts the queued files in order into the book and writes it; the
     progress index is the file's 1-based number. A Word-route file whose
     export fails is left out (listed in failed) and the others make the
     book; only when none is left is the first failure returned. */
  int (*Convert)(SorrelContext* context, const char* outputEpub, void* user, ServiceProgressCallback progress);
  /* Releases the book, the work folder and the list. */
  void (*Reset)(SorrelContext* context);
} SorrelService;

/* malloc'ed table and context with a new EpubService, or null. */
SERVICE_EXPORT SorrelService* CreateSorrelService(void);
/* Reset, then frees the EpubService, the context and the table; null is ignored. */
SERVICE_EXPORT void FreeSorrelService(SorrelService* service);
/* malloc'ed one-line ownership notice; the caller frees it. */
SERVICE_EXPORT char* GetSorrelCopyright(void);

#ifdef __cplusplus
}
#endif

#endif
