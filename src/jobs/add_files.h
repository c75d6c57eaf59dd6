// Input files reach the file list from the file dialog and from folder scans
// as one path list: every path followed by "|".
#ifndef JOBS_ADD_FILES_H
#define JOBS_ADD_FILES_H

#include <wx/arrstr.h>
#include <wx/string.h>

class wxWindow;

// The multiple-selection file dialog filtered by the current kind: the chosen
// files the kind accepts; "" when cancelled or nothing was chosen. A refused
// file gets its own " Fail to open file " notice. GUI thread.
wxString ChooseInputFiles(const wxString& defaultFolder);

// What one folder scan needs, taken on the GUI thread when the scan is
// started: the worker never reads the current kind, which a tab may change.
struct FolderScan {
  explicit FolderScan(const wxString& folder);
  wxString folder;
  wxArrayString wildcards;
  wxString typeName;
};

// Entry of a folder-scan TaskThread; userData is a heap FolderScan, which
// the thread's exit callback deletes. Queues EVT_ADD_FILES to the file list, or shows the nothing-added
// notice; a stopped scan does neither.
int AddFolderTask(void* userData);
// Starts the scan of one folder for the current kind on its own worker;
// nothing once the program is closing (theAbortRequested) or while scans are
// stopped.
void StartFolderScan(const wxString& folder);
// The closing main window's: the scans at work end without adding or telling
// anything, and no new one starts, until ResumeFolderScans (the window's
// end). The window still waits for their threads (AnyTaskThreadLive).
void StopFolderScans();
void ResumeFolderScans();
bool FolderScansStopped();
// "Select a folder" from the last input folder; on OK the folder becomes the
// last input folder (before the scan starts) and is scanned. Cancel changes
// nothing. GUI thread.
void ChooseFolderAndScan(wxWindow* parent);

// The row probes' first test: a name that exists but is no regular file (a
// FIFO, socket, device or folder) gets the " Fail to open file " notice and
// true, before anything opens it; so does a name that is not UTF-8, the
// notice naming it with its other bytes as "\xNN". Any thread.
bool RefuseNonRegularFile(const wxString& path);

// A path as the file list holds it: only the platform's own separator
// becomes "/" ("\" is an ordinary character of a Linux name).
wxString ListFormPath(const wxString& path);

// Name order as a folder view lists names: letters without regard to case,
// a run of digits by its number ("part-2" before "part-10"); names equal so
// far by their exact text. Negative, 0 or positive.
int CompareNaturally(const wxString& a, const wxString& b);
// Appends the plain files of folder that match any of the wildcards to out,
// all in one name order whatever their type (the disk's own order is
// arbitrary).
void ListFolderFiles(const wxString& folder, const wxArrayString& wildcards, wxArrayString& out);

// Appends the matching plain files of folder, in the order of
// ListFolderFiles, to out; returns how many were appended.
int CollectFolderFiles(const wxArrayString& wildcards, const wxString& folder, wxString& out);

// Appends each path followed by "|" to out; returns how many. A path that
// holds "|" itself cannot be listed and is refused with the notice.
int JoinPaths(const wxArrayString& paths, wxString& out);

#endif
