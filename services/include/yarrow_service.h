/* yarrow: a PDF turned into an EPUB book, by text (one book page per PDF
   page's lines) or by images (one book page per rendered PDF page). Plain C;
   texts are UTF-8, paths use "/". */
#ifndef YARROW_SERVICE_H
#define YARROW_SERVICE_H

#include "epub_service.h"
#include "pdf_service.h"
#include "service_export.h"
#include "service_progress.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes; 0 is success. The PDF engine's and larkspur's codes pass through. */
#define YARROW_ERR_SOURCE 501        /* the PDF does not exist */
#define YARROW_ERR_WORK_DIR 502      /* the work folder does not exist (or its image folder cannot be made) */
#define YARROW_ERR_RANGE 503         /* the range selects no page, or a page outside the document */
#define YARROW_ERR_ARGUMENT 504      /* bad arguments of SetWorkDir and ConvertImages */
#define YARROW_ERR_TEXT_ARGUMENT (-1) /* bad arguments of ConvertText */
#define YARROW_CANCELLED 3           /* stopped through the progress callback; both routes return 0 for it */

/* The longest work folder that workDir holds. */
#define YARROW_WORK_DIR_MAX 255

typedef struct YarrowService YarrowService;

/* Both conversions take (service, range, outputEpub, pdfPath, user, progress).
   A range is "-1" (all pages) or items joined by ",": "N" or "A-B". Progress
   runs in two halves: the engine's (rendering or reading), then the book's
   pages (total + k, total), ending at (2 * total + 1, total); the index is 0. */
typedef int (*YarrowConvert)(YarrowService* service, const char* range, const char* outputEpub,
                             const char* pdfPath, void* user, ServiceProgressCallback progress);

struct YarrowService {
  void* readerCell;       /* malloc'ed pointer-sized cell, the text reader's handle */
  PdfService* pdf;        /* filled by CreatePdfService */
  PdfTextReader* reader;  /* filled by OpenTextReader */
  EpubService* epub;
  char workDir[YARROW_WORK_DIR_MAX + 1];
  int (*SetWorkDir)(YarrowService* service, const char* dir);
  YarrowConvert ConvertText;
  YarrowConvert ConvertImages;
};

/* malloc'ed service with its PDF engine and book tables, or null. */
SERVICE_EXPORT YarrowService* CreateYarrowService(void);
/* Releases everything the service owns, then the table; null is ignored. */
SERVICE_EXPORT void FreeYarrowService(YarrowService* service);
/* malloc'ed one-line ownership notice; the caller frees it. */
SERVICE_EXPORT char* GetYarrowCopyright(void);

#ifdef __cplusplus
}
#endif

#endif
