// The container's own file for libzip: a new archive that is written under a
// passing name beside the output and renamed over it on commit.
#ifndef SEDGE_OUTPUT_SINK_H
#define SEDGE_OUTPUT_SINK_H

#include <zip.h>

// A new, empty archive that writes to `path` on zip_close; null on failure.
zip_t* OpenOutputArchive(const char* path);

#endif
