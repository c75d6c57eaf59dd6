/* The PDF engine's table of operations (bracken). Texts are UTF-8; a page
   range is "-1" (all pages) or items joined by ",", each a page or a span
   "a-b", pages counted from 1. Results are 0 for success. */
#ifndef PDF_SERVICE_H
#define PDF_SERVICE_H

#include "service_export.h"
#include "service_progress.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Image formats of RenderPages. */
#define PDF_IMAGE_PNG 0
#define PDF_IMAGE_TIF 1
#define PDF_IMAGE_JPG 2
#define PDF_IMAGE_BMP 3
#define PDF_IMAGE_GIF 4

/* The progress callback answered PROGRESS_CANCEL. */
#define PDF_CANCELLED (-110)

/* The engine's own failures. */
#define PDF_ERR_ARGUMENT 111   /* null or empty argument, unknown image format */
#define PDF_ERR_OPEN 112       /* missing, empty, not a PDF or broken beyond repair */
#define PDF_ERR_PASSWORD 113   /* the document needs a password */
#define PDF_ERR_RESTRICTED 114 /* the owner forbids copying its text */
#define PDF_ERR_RANGE 115      /* the range names no page or a page outside the document */
#define PDF_ERR_WRITE 116      /* an output file or folder could not be written */
#define PDF_ERR_ENGINE 117     /* the engine failed on a page */
#define PDF_ERR_MEMORY 118
#define PDF_ERR_PAGE 119       /* a page of the range cannot be loaded (the file claims pages it does not hold) */

/* Zeroed by the caller; GetInfo fills it. */
typedef struct PdfInfo {
  int pageCount;
  int encrypted;  /* needs a password to open */
  int restricted; /* the owner's permissions forbid copying text */
  int scanned;    /* pages of images without extractable text */
} PdfInfo;

/* One rendered page: width * height * 3 bytes of RGB. The record and rgb come
   from malloc; the caller frees both. */
typedef struct PdfPageImage {
  unsigned char* rgb;
  int width;
  int height;
} PdfPageImage;

/* The line reader that OpenTextReader fills. `cell` is the caller's
   pointer-sized block handed to OpenTextReader. */
typedef struct PdfTextReader {
  /* Page (1-based) of the line read last; before the first read, of the first line. */
  int (*GetPage)(void* cell);
  /* Number of lines of the reader (the system does not call it). */
  int (*GetLineCount)(void* cell);
  /* Non-zero when no line is left. */
  int (*IsEnd)(void* cell);
  /* Writes at most `size` bytes of the next line and a terminator into
     buffer (which holds size + 1 bytes); a longer line goes on at the next
     call. Lines are never empty. 0 when a line was written. */
  int (*ReadLine)(char* buffer, int size, void* cell);
} PdfTextReader;

/* The preview panel's page box; GetPageImage renders to exactly this size. */
#define PDF_PREVIEW_WIDTH 200
#define PDF_PREVIEW_HEIGHT 202

/* Eleven slots; the caller allocates the table with malloc and frees it. */
typedef struct PdfService {
  int (*GetInfo)(const char* path, PdfInfo* info);
  int (*RenderPages)(const char* path, const char* range, int format, const char* folder,
                     void* user, ServiceProgressCallback progress);
  int (*ConvertToText)(const char* path, const char* range, const char* textFile, void* user,
                       ServiceProgressCallback progress);
  int (*OpenTextReader)(const char* path, const char* range, void* cell, PdfTextReader* reader,
                        const char* workDir, void* user, ServiceProgressCallback progress);
  /* reason holds 201 bytes; it gets a short text when the result is not 0. */
  int (*CheckDocument)(const char* path, char* reason);
  int (*CloseTextReader)(void* cell);
  /* Writes <name>.html and the folder <name>_files beside it into folder. */
  int (*ConvertToHtml)(const char* path, const char* range, const char* folder, void* user,
                       ServiceProgressCallback progress);
  int (*ConvertToWord)(const char* path, const char* range, const char* docxFile,
                       const char* workDir, void* user, ServiceProgressCallback progress);
  /* NULL when the page cannot be rendered. */
  PdfPageImage* (*GetPageImage)(const char* path, int page);
  /* Not called by the system; they answer PDF_ERR_ARGUMENT. */
  int (*Reserved1)(void);
  int (*Reserved2)(void);
} PdfService;

/* Fills the table; 0 on success. */
SERVICE_EXPORT int CreatePdfService(PdfService* table);

#ifdef __cplusplus
}
#endif

#endif
