// The host of the program: the file list (ID_FILE_LIST) and the output panel
// (ID_OUTPUT_WINDOW) found by their ids, message boxes over the program's
// windows, and the reports queued to the file list and the top window. Every
// call that touches a window runs on the GUI thread (RunOnGuiThread) while a
// worker waits; the reports are queued events.
#ifndef JOBS_WINDOW_CONVERSION_HOST_H
#define JOBS_WINDOW_CONVERSION_HOST_H

#include "jobs/conversion_host.h"

class WindowConversionHost : public ConversionHost {
 public:
  int GetRowCount() override;
  wxString GetRowPath(int row) override;
  wxString GetCellValue(int row, int col) override;
  void SetCellValue(int row, int col, const wxString& value) override;
  wxString GetMergedName() override;

  bool IsCustomDir() override;
  wxString GetCustomDir() override;
  wxString GetOutputDir(int row) override;

  int ShowMessage(const HostMessage& message) override;
  void AskConversionMode() override;
  void OpenProDownloadPage() override;

  void RowStarted(int row) override;
  void RowStatus(int row, int column, int state, int percent) override;
  void ConversionStarted() override;
  void ConversionFinished() override;
};

// Makes the program's window host the default host of every run: called once
// where a program with windows starts (start-up, the window tests' main).
void InstallWindowConversionHost();

#endif
