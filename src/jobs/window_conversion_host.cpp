/*
 * Gives the conversion worker its view of the window: each read or write of rows, cells, names,
 * folders and questions runs inside RunOnGuiThread, which returns the lambda's value to the
 * caller. Every call finds the file list or output panel by window id again, so a missing window
 * gives zero, an empty string, false or no action instead of a crash. Row and run notifications
 * are not waited for: each is allocated as an event and queued to the file list or the top window.
 * InstallWindowConversionHost registers a single static instance as the default host.
 */
#include "jobs/window_conversion_host.h"

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/window.h>

#include "core/app_util.h"
#include "core/dialog_seam.h"
#include "core/domain_option.h"
#include "core/window_ids.h"
#include "core/app_events.h"
#include "jobs/run_on_gui_thread.h"
#include "window/base/ru_grid.h"
#include "window/panel/output_window.h"
#include "window/panel/select_window.h"

namespace {

// TopWindow gives null when no app object exists; None, or any value not listed, also gives null,
// so the message box has no parent.
wxWindow* ParentWindow(MessageParent parent) {
  switch (parent) {
    case MessageParent::TopWindow:
      return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    case MessageParent::FileList:
      return wxWindow::FindWindowById(ID_FILE_LIST);
    case MessageParent::None:
      break;
  }
  return nullptr;
}

// The dynamic_cast gives null when no window has the id or it is of another class, and each caller
// below falls back to a default in that case.
SelectWindow* FindFileList() { return dynamic_cast<SelectWindow*>(wxWindow::FindWindowById(ID_FILE_LIST)); }
OutputWindow* FindOutputPanel() { return dynamic_cast<OutputWindow*>(wxWindow::FindWindowById(ID_OUTPUT_WINDOW)); }

}  // namespace

int WindowConversionHost::GetRowCount() {
  return RunOnGuiThread([] {
    SelectWindow* list = FindFileList();
    return list ? list->GetRowCount() : 0;
  });
}

wxString WindowConversionHost::GetRowPath(int row) {
  return RunOnGuiThread([row] {
    SelectWindow* list = FindFileList();
    return list ? list->GetRowPath(row) : wxString();
  });
}

wxString WindowConversionHost::GetCellValue(int row, int col) {
  return RunOnGuiThread([row, col] {
    SelectWindow* list = FindFileList();
    return list ? list->GetCellValue(row, col) : wxString();
  });
}

// A missing list or grid, or a row or column outside the grid's current size, turns the write into
// no action instead of passing a bad index to the grid.
void WindowConversionHost::SetCellValue(int row, int col, const wxString& value) {
  RunOnGuiThread([row, col, &value] {
    SelectWindow* list = FindFileList();
    RuGrid* grid = list ? list->GetGrid() : nullptr;
    if (grid && row >= 0 && row < grid->GetNumberRows() && col >= 0 && col < grid->GetNumberCols())
      grid->SetCellValue(row, col, value);
  });
}

wxString WindowConversionHost::GetMergedName() {
  return RunOnGuiThread([] {
    SelectWindow* list = FindFileList();
    return list ? list->GetMergedName() : wxString();
  });
}

// Without an output panel every row's output goes beside its source file,
// the panel's start state.
bool WindowConversionHost::IsCustomDir() {
  return RunOnGuiThread([] {
    OutputWindow* output = FindOutputPanel();
    return output && output->IsCustomDir();
  });
}

wxString WindowConversionHost::GetCustomDir() {
  return RunOnGuiThread([] {
    OutputWindow* output = FindOutputPanel();
    return output ? output->GetCustomDir() : wxString();
  });
}

// An output panel decides the folder; without one, the row's source path is cut by
// CutBeforeLastSlash, and an empty path is cut when the list is missing too.
wxString WindowConversionHost::GetOutputDir(int row) {
  return RunOnGuiThread([row] {
    if (OutputWindow* output = FindOutputPanel()) return output->GetOutputDir(row);
    SelectWindow* list = FindFileList();
    return AppUtil::CutBeforeLastSlash(list ? list->GetRowPath(row) : wxString());
  });
}

// The button wxMessageBox returns, such as wxYES or wxNO, goes straight back to the worker as its
// answer.
int WindowConversionHost::ShowMessage(const HostMessage& message) {
  return RunOnGuiThread([&message] {
    return wxMessageBox(message.text, message.caption, message.style, ParentWindow(message.parent));
  });
}

// ProcessEvent runs the top window's handler before returning, so whatever mode the handler sets
// is already in place when this call ends; without a top window nothing is asked.
void WindowConversionHost::AskConversionMode() {
  RunOnGuiThread([] {
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (!top) return;
    wxCommandEvent event(EVT_ASK_CONVERSION_MODE, ID_MAIN_FRAME);
    top->GetEventHandler()->ProcessEvent(event);
  });
}

void WindowConversionHost::OpenProDownloadPage() {
  RunOnGuiThread([] { OpenInBrowser(theDomainOption ? theDomainOption->proDownloadUrl : wxString()); });
}

// Queued rather than run, so the worker goes on converting while the list catches up later.
void WindowConversionHost::RowStarted(int row) {
  wxCommandEvent* event = new wxCommandEvent(EVT_ROW_STARTED, ID_FILE_LIST);
  event->SetInt(row);
  QueueToWindow(ID_FILE_LIST, event);
}

void WindowConversionHost::RowStatus(int row, int column, int state, int percent) {
  QueueToWindow(ID_FILE_LIST, new VoGridCellRenderCommandEvent(row, column, state, percent));
}

void WindowConversionHost::ConversionStarted() {
  QueueToTopWindow(new wxCommandEvent(EVT_CONVERSION_STARTED, ID_MAIN_FRAME));
}

void WindowConversionHost::ConversionFinished() {
  QueueToTopWindow(new wxCommandEvent(EVT_CONVERSION_FINISHED, ID_MAIN_FRAME));
}

// The function-local static gives one host for the program's life; calling this again registers
// that same instance.
void InstallWindowConversionHost() {
  static WindowConversionHost host;
  SetDefaultConversionHost(&host);
}
