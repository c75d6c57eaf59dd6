/*
 * Defines the run state shared by the GUI thread and the worker, starting with no run, no worker
 * thread, no abort and no services set.
 */
#include "jobs/process_values.h"

std::atomic<int> theConversionState{0};
std::atomic<bool> theAbortRequested{false};
std::atomic<int> theThreadFinished{1};
int theCurrentRow = 0;
bool theMergeOutput = false;
wxString theConversionMode;
int theConversionModeForAll = 0;
int theWordInstalled = 1;

PdfService* thePdfService = nullptr;
EpubService* theEpubService = nullptr;
YarrowService* theYarrowService = nullptr;
SorrelService* theSorrelService = nullptr;
FoxgloveService* theFoxgloveService = nullptr;
