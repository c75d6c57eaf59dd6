/* Marks the functions a shared library exports; everything else stays hidden. */
#ifndef SERVICE_EXPORT_H
#define SERVICE_EXPORT_H

#ifdef __cplusplus
#define SERVICE_EXTERN_C extern "C"
#else
#define SERVICE_EXTERN_C
#endif

#define SERVICE_EXPORT SERVICE_EXTERN_C __attribute__((visibility("default")))

#endif
