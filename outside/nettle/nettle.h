/* nettle: the small file and string utilities the service libraries share. */
#ifndef NETTLE_H
#define NETTLE_H

#include <stdint.h>

#include "service_export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* An open file stream. `files` points at a table whose first entry is the open
   file, or null when the file could not be opened. */
typedef struct MVFileStream {
  void** files;
  int count;
} MVFileStream;

SERVICE_EXPORT int MVIsStrNullOrEmpty(const char* text);
/* Non-zero only for an existing regular file (a folder gives 0). */
SERVICE_EXPORT int MVIsFileExists(const char* path);
SERVICE_EXPORT int MVIsFileOrDirExists(const char* path);
/* Makes one folder whose parent exists. */
SERVICE_EXPORT void MVMkdir(const char* path);
/* Deletes a folder with everything in it, never following symbolic links.
   0 on success; a missing folder is success. */
SERVICE_EXPORT int MVDeleteDir(const char* path);
/* malloc'ed folder part of a path, no trailing separator; the caller frees it. */
SERVICE_EXPORT char* MVGetRunDirectory(const char* path);
/* malloc'ed local time in a strftime pattern, at most size - 1 characters. */
SERVICE_EXPORT char* MVGetLocalCurrentTime(const char* pattern, int size);

SERVICE_EXPORT MVFileStream* MVFileStreamOpen(char** paths, int count, const char* mode);
/* Reads size * count bytes at most; returns the number of bytes read. */
SERVICE_EXPORT int MVFileStreamRead(void* buffer, int size, int count, MVFileStream* stream);
/* whence 0 counts from the start, 1 from the current position, 2 from the end. */
SERVICE_EXPORT int MVFileStreamSeek(MVFileStream* stream, int64_t offset, int whence);
SERVICE_EXPORT int64_t MVFileStreamTell(MVFileStream* stream);
/* The file's length in bytes, -1 when unknown. */
SERVICE_EXPORT int64_t MVFileStreamSize(MVFileStream* stream);
SERVICE_EXPORT void MVFileStreamClose(MVFileStream* stream);

#ifdef __cplusplus
}
#endif

#endif
