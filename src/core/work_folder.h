// Whether the program's own folders can be used, told in words: the work
// folder (settings, daily log, the services' temporary folders), the
// settings file in it and the output folder shown at start.
#ifndef CORE_WORK_FOLDER_H
#define CORE_WORK_FOLDER_H

#include <wx/string.h>

// A folder in which this user may make files.
bool IsUsableFolder(const wxString& dir);
// Which of the work folder, the settings file and the output folder cannot
// be used and what will not work then, a paragraph each; "" when all can.
wxString DescribeUnusableFolders(const wxString& settingsFile, const wxString& outputDir);
// Why the output folder dir (where a file of `name` failed to be made) cannot
// be written, a paragraph: it is missing, read-only, its disk is full, or its
// disk (FAT) forbids a character of the name; "" when none of these holds.
wxString DescribeUnwritableOutputDir(const wxString& dir, const wxString& name);
// Whether a FAT or exFAT disk refuses a name for one of its characters.
bool HasFatForbiddenCharacter(const wxString& name);
// The work folder's paragraph alone; "" when it can be used. After a write
// there failed, a full disk counts too.
wxString DescribeUnusableWorkDir(bool afterFailedWrite = false);
// Removes the services' folders of jobs whose process has ended (killed
// copies of the program) from the work folder; every run starts with it.
void RemoveDeadJobFolders();

#endif
