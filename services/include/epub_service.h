/* larkspur: EPUB 2 books assembled page by page, and whole text and MOBI files
   converted in one call. Plain C; texts are UTF-8, paths use "/". */
#ifndef EPUB_SERVICE_H
#define EPUB_SERVICE_H

#include "service_export.h"
#include "service_progress.h"

#ifdef __cplusplus
class EpubBuilder;
extern "C" {
#else
typedef struct EpubBuilder EpubBuilder;
#endif

/* Result codes; 0 is success. */
#define EPUB_ERR_CREATE 401           /* allocation of a builder, job, page or document failed */
#define EPUB_ERR_NOT_FOUND 402        /* input file, image or work folder missing, or empty copy path */
#define EPUB_ERR_OPEN 404             /* a file cannot be opened, read or parsed */
#define EPUB_ERR_CSS 406              /* main.css cannot be written */
#define EPUB_ERR_EMPTY_LINE 407       /* AddTextLine with a null or empty line */
#define EPUB_ERR_NO_PAGE_FOR_TEXT 408 /* a pending paragraph must be written but no page is open */
#define EPUB_ERR_NO_PAGE 409          /* no open page, or a document of the book is missing */
#define EPUB_ERR_NO_BOOK 410          /* the handle cell holds no builder */
#define EPUB_ERR_ARGUMENT 411         /* an empty or missing path or name */
#define EPUB_ERR_OUTPUT_DIR 412       /* the folder of the output (or of a copy's destination) is missing */
#define EPUB_ERR_SAVE 413             /* an XML document cannot be saved */
#define EPUB_ERR_NOT_MOBI 414         /* the PalmDB type and creator are not "BOOKMOBI" */
#define EPUB_ERR_NO_ELEMENT 415       /* an element path found nothing */
#define EPUB_ERR_NO_DOCUMENT 416      /* save on an XML helper that holds no document */
#define EPUB_ERR_MOBI_HTML 417        /* the fixed-up MOBI HTML cannot be saved */
#define EPUB_ERR_KF8_TEXT 418         /* a KF8 book's text cannot be read: broken flow table, or parts without text */
#define EPUB_ERR_WRITE 419            /* the book's work files cannot be written (a full disk, a read-only folder) */
#define EPUB_ERR_ENCODING 420         /* an HTML page's text cannot be read in the encoding it has or declares */

typedef struct EpubService {
  EpubBuilder** handle; /* malloc'ed cell; null until BeginEpub and after ReleaseEpub */
  int (*BeginEpub)(EpubBuilder** handle, const char* workDir, const char* title, const char* author);
  void (*ReleaseEpub)(EpubBuilder** handle);
  int (*NewPage)(EpubBuilder** handle);
  int (*EndPage)(EpubBuilder** handle);
  int (*AddTextLine)(EpubBuilder** handle, const char* utf8Line);
  int (*AddInlineImage)(EpubBuilder** handle, const char* imagePath);
  int (*AddImagePage)(EpubBuilder** handle, const char* imagePath);
  int (*FinishEpub)(EpubBuilder** handle, const char* outputEpub);
  /* malloc'ed folder of the last image the file referenced, or null; the caller frees it. */
  char* (*AddHtmlFile)(EpubBuilder** handle, const char* htmlPath);
  int (*ConvertTxtToEpub)(const char* txtPath, const char* outputEpub, const char* workDir,
                          int reserved1, int reserved2, int user, EpubProgressCallback progress);
  int (*ConvertMobiToEpub)(const char* mobiPath, const char* outputEpub, const char* workDir,
                           int user, EpubProgressCallback progress);
  /* An HTML file as a page of its own, for a book made of several files: 0,
     the import's code, or EPUB_ERR_NO_PAGE when the file holds nothing to
     read. A refused file leaves no page and does not fail the book. */
  int (*ImportHtmlFile)(EpubBuilder** handle, const char* htmlPath);
} EpubService;

/* malloc'ed table with an empty handle cell, or null. */
SERVICE_EXPORT EpubService* CreateEpubService(void);
/* Releases the open book (and its epub_temp folder), the cell and the table. */
SERVICE_EXPORT void FreeEpubService(EpubService* service);
/* malloc'ed one-line ownership notice; the caller frees it. */
SERVICE_EXPORT char* GetEpubCopyright(void);

#ifdef __cplusplus
}
#endif

#endif
