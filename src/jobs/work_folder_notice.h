// A run's word on an unusable work folder: the services fail their rows with
// a code alone when they cannot make their temporary folders there.
#ifndef JOBS_WORK_FOLDER_NOTICE_H
#define JOBS_WORK_FOLDER_NOTICE_H

// At the start of a run: the next failed row may tell again.
void ResetWorkFolderNotice();
// After a row failed with code: when the work folder cannot be used, the
// notice naming it and the code, once per run. Any thread.
void TellUnusableWorkFolder(int code);

#endif
