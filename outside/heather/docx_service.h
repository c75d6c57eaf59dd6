/* heather: reads the main document of a DOCX package as a stream of elements
   (paragraph texts and images) for a book page. Plain C; texts are UTF-8. */
#ifndef DOCX_SERVICE_H
#define DOCX_SERVICE_H

#include "service_export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Element kinds. */
#define DOCX_ELEMENT_TEXT 1  /* text: one paragraph (or the part of one up to a line break) */
#define DOCX_ELEMENT_IMAGE 2 /* image: path of an image file written into the work folder */
#define DOCX_ELEMENT_SKIP 3  /* nothing to add */

/* Result codes of Open and GetError; 0 is success. */
#define DOCX_ERR_ARGUMENT 801    /* null handle, empty path, or a work folder that does not exist */
#define DOCX_ERR_NOT_ZIP 802     /* the file cannot be opened as a zip package */
#define DOCX_ERR_NO_DOCUMENT 803 /* no main document part found through the relationships */
#define DOCX_ERR_XML 804         /* the main document (or a relationship part) is not well-formed */
#define DOCX_ERR_WORK_DIR 805    /* the media folder or an image file cannot be written */
#define DOCX_ERR_NOT_OPEN 806    /* no document is open */
#define DOCX_ERR_TOO_LARGE 807   /* a part inflates past its bound (a ratio to its compressed size, a cap) */

/* An element; the element and its strings are malloc'ed and freed by the caller. */
typedef struct DocxElement {
  int kind;
  char* text;  /* DOCX_ELEMENT_TEXT: never empty, starts with a line feed for a new paragraph */
  char* image; /* DOCX_ELEMENT_IMAGE: the image file */
} DocxElement;

typedef struct DocxService {
  void* handle; /* opaque; the first argument of every slot */
  /* Opens a DOCX package; images go into a folder of their own under workDir. */
  int (*Open)(void* handle, const char* docxPath, const char* workDir);
  /* The next element, or null at the end of the document or on an error (see GetError). */
  DocxElement* (*NextElement)(void* handle);
  /* Closes the package and removes the images it wrote. */
  void (*Close)(void* handle);
  /* 0, or the code of the error that ended the element stream early. */
  int (*GetError)(void* handle);
} DocxService;

/* malloc'ed table, or null. */
SERVICE_EXPORT DocxService* CreateDocxService(void);
/* Closes what is open and frees the table; null is ignored. */
SERVICE_EXPORT void FreeDocxService(DocxService* service);

#ifdef __cplusplus
}
#endif

#endif
