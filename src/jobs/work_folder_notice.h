// A run's word on folders that cannot be written: the services fail their
// rows with a code alone when they cannot make their files in the work folder
// or the output folder (missing, read-only, a full disk, a name a FAT disk
// forbids).
#ifndef JOBS_WORK_FOLDER_NOTICE_H
#define JOBS_WORK_FOLDER_NOTICE_H

// At the start of a run: the next failed row may tell again.
void ResetWorkFolderNotice();
// After the current row failed with code: when the work folder, or the row's
// output folder, cannot be written, the notice naming it, why, and the code,
// once per run for each folder. Any thread.
void TellUnusableFolders(int code);

#endif
