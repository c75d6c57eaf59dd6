/* Progress callbacks shared by the service libraries, the PDF engine and the program. */
#ifndef SERVICE_PROGRESS_H
#define SERVICE_PROGRESS_H

#ifdef __cplusplus
extern "C" {
#endif

/* The answer of a progress callback that stops the job. A stopped job returns 0. */
#define PROGRESS_CANCEL (-2)

/* Whole-file jobs of larkspur: (user, step, total). */
typedef int (*EpubProgressCallback)(int user, int step, int total);

/* foxglove, yarrow, sorrel and the PDF engine: (user, current, total, 1-based file index). */
typedef int (*ServiceProgressCallback)(void* user, int current, int total, int index);

#ifdef __cplusplus
}
#endif

#endif
