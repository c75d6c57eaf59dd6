// Starting the MOBI-to-PDF program ferrule for one row and waiting for it.
#ifndef JOBS_FERRULE_PROCESS_H
#define JOBS_FERRULE_PROCESS_H

#include <string>
#include <vector>

#include <wx/string.h>

// Failure codes of a row that ferrule's own exit code does not give (a
// non-zero exit is logged with the exit code itself).
enum {
  FERRULE_ERR_START = 950,      // the program is missing or cannot be started
  FERRULE_ERR_KILLED = 951,     // it ended by a signal (also when a close ended it)
  FERRULE_ERR_NO_OUTPUT = 952,  // it ended well but wrote no PDF
  FERRULE_STOPPED = -2,         // Stop ended it (no failure: the row is stopped)
};

// How long a program asked to stop may take before it is killed.
constexpr int kFerruleGraceMs = 3000;

// The program: "ferrule" in the program folder. Tests put a stand-in in its
// place; an empty path restores the default. Returns the one it replaces.
wxString GetFerruleProgram();
wxString SetFerruleProgram(const wxString& path);

// The argument vector: the program, the input, the output and the work folder
// with a "/" after it, each one argument as it stands (no shell, no quoting).
std::vector<std::string> MakeFerruleArguments(const wxString& input, const wxString& output);

// Starts ferrule (standard input closed, its own process group, ended with
// the thread that waits for it) and waits for it; Stop or a close request
// (theAbortRequested) ends it. 0 when it ended well and the output is a
// non-empty file, FERRULE_STOPPED when Stop ended it, else the row's failure
// code.
int RunFerrule(const wxString& input, const wxString& output);

#endif
