/* sedge: packs an assembled EPUB folder into the container file. */
#ifndef SEDGE_H
#define SEDGE_H

#include "service_export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Codes of the packer; 0 is success. They stay clear of 0, -1, -2 and the
   401 to 417 of larkspur, so a caller can tell whose failure it is. */
#define SEDGE_ERR_ARGUMENT 601    /* a null or empty folder or output path */
#define SEDGE_ERR_NO_MIMETYPE 602 /* the folder holds no regular file "mimetype" */
#define SEDGE_ERR_READ_DIR 603    /* the folder or one of its subfolders cannot be listed */
#define SEDGE_ERR_CREATE 604      /* the output (its temporary file) cannot be created */
#define SEDGE_ERR_ADD 605         /* a file cannot be added to the container */
#define SEDGE_ERR_WRITE 606       /* writing or renaming the container failed */

/* Writes the folder's regular files as an OCF container at outputEpub:
   "mimetype" first and stored, everything else deflated under its "/" path
   relative to the folder. Symbolic links are not followed. The container is
   written to a temporary file beside the output and renamed over it at the
   end, so a failure leaves no partial book (and any old file as it was). */
SERVICE_EXPORT int MV_CreateEpubFromDir(const char* folder, const char* outputEpub);

#ifdef __cplusplus
}
#endif

#endif
