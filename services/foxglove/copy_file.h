// Copying the template folder into an output folder.
#ifndef FOXGLOVE_COPY_FILE_H
#define FOXGLOVE_COPY_FILE_H

// 0, or 700 when the source cannot be read or the destination not written whole.
int CopyFile(const char* source, const char* destination);
// Copies every entry of sourceFolder into destinationFolder, folders
// recursively. 0 (also for a missing source folder) or -1 at the first failure.
int CopyFileOrDir(const char* sourceFolder, const char* destinationFolder);

#endif
