// Values shared by the GUI thread and the conversion worker.
#ifndef JOBS_PROCESS_VALUES_H
#define JOBS_PROCESS_VALUES_H

#include <atomic>

#include <wx/string.h>

// The service tables (each library's header in services/include defines
// its table as a struct of the same tag).
struct PdfService;
struct EpubService;
struct YarrowService;
struct SorrelService;
struct FoxgloveService;

enum {
  CONVERSION_RUNNING = 1,
  CONVERSION_STOPPING = 2,
  CONVERSION_FINISHED = 3,
};

// 0 before the first run.
extern std::atomic<int> theConversionState;
// Set when the user confirms exit during a run; never cleared.
extern std::atomic<bool> theAbortRequested;
// 1 while no conversion worker exists.
extern std::atomic<int> theThreadFinished;
// The row the run's reports name; the worker's alone during a run.
extern int theCurrentRow;
extern bool theMergeOutput;
// "Text Mode" or "Image Mode", last chosen.
extern wxString theConversionMode;
extern int theConversionModeForAll;
extern int theWordInstalled;

// The running edition's services; its frame owns them.
extern PdfService* thePdfService;
extern EpubService* theEpubService;
extern YarrowService* theYarrowService;
extern SorrelService* theSorrelService;
extern FoxgloveService* theFoxgloveService;

#endif
