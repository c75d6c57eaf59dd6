/* foxglove: a compiled HTML help file (CHM) to a browsable HTML folder. */
#ifndef FOXGLOVE_SERVICE_H
#define FOXGLOVE_SERVICE_H

#include "service_export.h"
#include "service_progress.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes (0 is success). */
#define FOXGLOVE_ERR_INPUT 700     /* no CHM file, no template folder, or a refused output folder */
#define FOXGLOVE_ERR_OPEN 701      /* the CHM cannot be opened */
#define FOXGLOVE_ERR_EXTRACT 702   /* extracting the objects failed */
#define FOXGLOVE_ERR_TOC 703       /* the contents file cannot be opened */
#define FOXGLOVE_ERR_LIST_PAGE 704 /* the tree page, or the output in its place, cannot be written */

typedef struct FoxgloveService FoxgloveService;

/* Extracts chmPath into the folder beside indexHtmlPath named after it (the
   index path without its extension), writes the tree page frame.html there,
   the two-frame index page at indexHtmlPath, and copies templateDir's files
   into the folder. Reports steps 1 to 5 of 5 with index 1; an answer of
   PROGRESS_CANCEL stops the job, removes the folder and gives 0. */
typedef int (*FoxgloveChmToHtmlFunc)(FoxgloveService* service, const char* chmPath,
                                     const char* indexHtmlPath, const char* templateDir,
                                     ServiceProgressCallback progress, void* user);

struct FoxgloveService {
  FoxgloveChmToHtmlFunc ChmToHtml;
};

/* malloc'ed table, or null when malloc fails. */
SERVICE_EXPORT FoxgloveService* CreateFoxgloveService(void);
/* Frees the table; null is ignored. */
SERVICE_EXPORT void FreeFoxgloveService(FoxgloveService* service);
/* 1 when the folder beside indexHtmlPath that ChmToHtml would write (the
   path without its extension) is there as the output of an earlier call for
   that page: the page is the index page ChmToHtml writes for it and the
   folder holds its tree page. 0 for anything else standing there (a folder
   of the user's, a link, a page of another maker), or nothing. */
SERVICE_EXPORT int FoxgloveIsOwnFolder(const char* indexHtmlPath);
/* malloc'ed one-line ownership notice; the caller frees it. */
SERVICE_EXPORT char* GetFoxgloveCopyright(void);

#ifdef __cplusplus
}
#endif

#endif
