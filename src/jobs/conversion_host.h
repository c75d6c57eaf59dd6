// What a conversion run needs of the windows, behind one interface: the file
// list's rows and cells, the output folder of a row, the merged book's name,
// questions and notices, and the sink of the run's reports. The program
// installs the window-backed host; tests and tools install a headless one,
// so the loops and steps run the same code without a window.
#ifndef JOBS_CONVERSION_HOST_H
#define JOBS_CONVERSION_HOST_H

#include <wx/string.h>

// The window a message box is shown over.
enum class MessageParent { None, TopWindow, FileList };

struct HostMessage {
  wxString text;
  wxString caption;
  // wxOK or wxYES_NO, with the icon and wxCENTRE where the box has them.
  long style = 0;
  MessageParent parent = MessageParent::None;
};

class ConversionHost {
 public:
  virtual ~ConversionHost() {}

  // The file list (rows are grid row numbers). Paths are as the list holds
  // them.
  virtual int GetRowCount() = 0;
  virtual wxString GetRowPath(int row) = 0;
  // "" for a cell that does not exist.
  virtual wxString GetCellValue(int row, int col) = 0;
  virtual void SetCellValue(int row, int col, const wxString& value) = 0;
  virtual wxString GetMergedName() = 0;

  // The output panel.
  virtual bool IsCustomDir() = 0;
  virtual wxString GetCustomDir() = 0;
  // The folder the row's output goes to; no trailing "/".
  virtual wxString GetOutputDir(int row) = 0;

  // Shows a notice or asks a question; the answer is wxOK, wxYES, wxNO or
  // wxCANCEL.
  virtual int ShowMessage(const HostMessage& message) = 0;
  // The PDF-to-EPUB mode question: stores theConversionMode and
  // theConversionModeForAll (the main frame's EVT_ASK_CONVERSION_MODE
  // handler in the program).
  virtual void AskConversionMode() = 0;
  // Opens the download page of the version that reads scanned PDFs (the
  // install settings' proDownloadUrl), for the scanned notice's Yes.
  virtual void OpenProDownloadPage() {}

  // The run's reports, in the order they are sent: a row started, a row's
  // status (VoGridCellRenderCommandEvent's row, column, state and
  // percentage), and the run's start and end.
  virtual void RowStarted(int row) = 0;
  virtual void RowStatus(int row, int column, int state, int percent) = 0;
  virtual void ConversionStarted() = 0;
  virtual void ConversionFinished() = 0;
};

// The host of the running program (not owned); set on the GUI thread while no
// run is going. Null restores the default host.
void SetConversionHost(ConversionHost* host);
// The host installed, or the default one: the window-backed host in every
// program that links the windows, else a headless one.
ConversionHost& GetConversionHost();
// Makes host the default (the window-backed host does at start-up).
void SetDefaultConversionHost(ConversionHost* host);

#endif
