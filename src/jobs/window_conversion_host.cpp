#include "jobs/window_conversion_host.h"

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/window.h>

#include "core/window_ids.h"
#include "jobs/app_events.h"
#include "jobs/run_on_gui_thread.h"

namespace {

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

}  // namespace

// The file list and the output panel arrive with the workspace panels; until
// then a run finds no rows.
int WindowConversionHost::GetRowCount() { return 0; }
wxString WindowConversionHost::GetRowPath(int) { return wxString(); }
wxString WindowConversionHost::GetCellValue(int, int) { return wxString(); }
void WindowConversionHost::SetCellValue(int, int, const wxString&) {}
wxString WindowConversionHost::GetMergedName() { return wxString(); }
bool WindowConversionHost::IsCustomDir() { return false; }
wxString WindowConversionHost::GetCustomDir() { return wxString(); }
wxString WindowConversionHost::GetOutputDir(int) { return wxString(); }

int WindowConversionHost::ShowMessage(const HostMessage& message) {
  return RunOnGuiThread([&message] {
    return wxMessageBox(message.text, message.caption, message.style, ParentWindow(message.parent));
  });
}

void WindowConversionHost::AskConversionMode() {
  RunOnGuiThread([] {
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (!top) return;
    wxCommandEvent event(EVT_ASK_CONVERSION_MODE, ID_MAIN_FRAME);
    top->GetEventHandler()->ProcessEvent(event);
  });
}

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
