/* clover: a Word document (DOC, DOCX, or anything the office suite reads)
   exported as one HTML file with its images beside it, through LibreOffice's
   headless converter. Plain C; paths are UTF-8 with "/" separators. */
#ifndef CLOVER_H
#define CLOVER_H

#include "service_export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes; 0 is success. */
#define CLOVER_ERR_ARGUMENT 901     /* empty path, input not a file, or the HTML's folder missing */
#define CLOVER_ERR_NO_CONVERTER 902 /* the office suite's converter is not installed */
#define CLOVER_ERR_START 903        /* the converter could not be started */
#define CLOVER_ERR_TIMEOUT 904      /* the converter did not finish in time and was ended */
#define CLOVER_ERR_CONVERT 905      /* the converter failed or wrote no readable HTML */
#define CLOVER_ERR_WRITE 906        /* the private folder or an output file cannot be written */
#define CLOVER_STOPPED 907          /* the caller's stop answered non-zero; the office process was ended */

/* The time a conversion may take before the converter is ended. */
#define CLOVER_DEFAULT_TIMEOUT_MS 180000

/* Writes wordFile as HTML at htmlFile; its images go beside it under names made
   from the HTML's name. */
SERVICE_EXPORT int word_to_html(const char* wordFile, const char* htmlFile);

/* The same with a converter program of the caller's (null or empty: the
   installed one), a time limit in milliseconds (0 or less: the default) and a
   profile folder for the converter to keep between calls (null or empty: a
   fresh one beside the HTML, removed afterwards). A kept profile makes later
   exports start faster; one profile must not serve two exports at once. */
SERVICE_EXPORT int word_to_html_with(const char* wordFile, const char* htmlFile, const char* converter,
                                     int timeoutMs, const char* profileDir);

/* The same through this program's office process, which the first call
   starts and later calls reuse, so that only the first file of a run waits
   for the office suite to start (one export at a time: a second caller waits
   for the first). profileDir is a clean profile kept between runs: each
   office process starts from a copy of it, and the profile of the first one
   that quits well becomes it when there is none (null or empty: a fresh
   profile, and the process ends with this call). When timeoutMs (0 or less:
   the default) is up for this file, or the office process dies under it or
   its connection drops, the process is ended and the next call starts a
   fresh one. Where the office suite's UNO bridge (python3-uno) is missing,
   the file goes through word_to_html_with; a passing failure to start it
   fails this file with CLOVER_ERR_START. */
SERVICE_EXPORT int word_to_html_kept(const char* wordFile, const char* htmlFile, const char* profileDir,
                                     int timeoutMs);

/* Asked every tenth of a second while a word_to_html_kept call waits for the
   office suite: once it answers non-zero, the office process is ended at
   once and the call returns CLOVER_STOPPED. */
typedef int (*CloverStopCallback)(void* user);

/* The stop of every later word_to_html_kept call of the process (null: none),
   so that the caller's Stop reaches an export under way. */
SERVICE_EXPORT void word_to_html_stop_with(CloverStopCallback stop, void* user);

/* Ends the office process of word_to_html_kept, if one runs: it is asked to
   quit and killed when it does not soon. The end of a run calls it; the next
   call starts a fresh process. */
SERVICE_EXPORT void word_to_html_end(void);

/* Non-zero when the converter is installed. */
SERVICE_EXPORT int word_to_html_available(void);

#ifdef __cplusplus
}
#endif

#endif
