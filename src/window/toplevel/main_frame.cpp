#include "window/toplevel/main_frame.h"

#include <cstdlib>

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "core/dialog_seam.h"
#include "core/domain_option.h"
#include "core/product_identity.h"
#include "core/app_events.h"
#include "jobs/add_files.h"
#include "jobs/process_values.h"
#include "jobs/task_thread.h"
#include "pdf_service.h"
#include "window/base/gtk_symbol.h"
#include "window/base/ru_grid.h"
#include "window/base/tu_grid_cell_renderer.h"
#include "window/panel/select_window.h"
#include "window/panel/select_window_epub.h"
#include "window/panel/select_window_pdf.h"
#include "window/panel/tu_dialog.h"

wxIMPLEMENT_DYNAMIC_CLASS(MainFrame, wxFrame);

wxBEGIN_EVENT_TABLE(MainFrame, KYDazzleFrame)
  EVT_CLOSE(MainFrame::OnCloseEvent)
  EVT_COMMAND(wxID_ANY, EVT_UPDATE_CHECKED, MainFrame::OnUpdateChecked)
wxEND_EVENT_TABLE()

namespace {

// How often the close wait looks at the worker.
const int kCloseWaitMs = 10;

// The conversion worker has ended, and so has every folder scan: a scan may
// still queue its files or ask the GUI thread for a notice.
bool WorkersGone() { return theThreadFinished == 1 && !AnyTaskThreadLive(); }

}  // namespace

PdfService* NewPdfService() {
  auto* table = static_cast<PdfService*>(std::calloc(1, sizeof(PdfService)));
  if (table && CreatePdfService(table) != 0) {
    std::free(table);
    table = nullptr;
  }
  return table;
}

MainFrame::MainFrame() : closeWait(this) {
  Bind(wxEVT_TIMER, &MainFrame::OnCloseWait, this, closeWait.GetId());
  // Before the edition's own handler, which still runs.
  Bind(EVT_CONVERSION_FINISHED, &MainFrame::OnRunEnded, this);
}

// A run that ends while the exit question is up leaves nothing to ask
// about: the question goes as Cancel would end it, and the program stays.
void MainFrame::OnRunEnded(wxCommandEvent& event) {
  event.Skip();
  if (!exitQuestion) return;
  // The toolkit's message box runs the native dialog's own loop, which
  // only a response ends.
  static auto respond = FindGtkSymbol<void (*)(void*, int)>("gtk_dialog_response");
  const int kGtkResponseCancel = -6;
  if (respond && exitQuestion->GetHandle())
    respond(exitQuestion->GetHandle(), kGtkResponseCancel);
  else
    exitQuestion->EndModal(wxID_CANCEL);
}

MainFrame::~MainFrame() {
  closeWait.Stop();
  // The close waited for the stopped scans; a next window may scan again.
  if (closing) ResumeFolderScans();
}

bool MainFrame::CreateFrame(int id, wxBitmap* mask, const wxString& title) {
  SetMask(mask);
  return KYDazzleFrame::Create(nullptr, id, title, wxDefaultPosition);
}

bool MainFrame::Create(int id, const wxString& title) { return CreateFrame(id, nullptr, title); }

// The worker, or a folder scan, may still be sending reports when the user
// closes: the frame stays (and keeps handling them) until they have gone,
// and is then destroyed once. The wait is a timer, not a loop inside this handler.
void MainFrame::OnClose(wxCloseEvent& event) {
  // A second request while the frame waits changes nothing, unless it
  // cannot be refused.
  if (closing && event.CanVeto()) {
    event.Veto();
    return;
  }
  // A close that cannot be refused is not asked about.
  if (!closing && event.CanVeto() && theConversionState == CONVERSION_RUNNING) {
    wxMessageDialog question(nullptr, "The file is converting, do you want to exit this program?",
                             GetMessageCaption(), wxOK | wxCANCEL | wxCANCEL_DEFAULT | wxICON_INFORMATION);
    exitQuestion = &question;
    const int answer = question.ShowModal();
    exitQuestion = nullptr;
    if (answer != wxID_OK) {
      event.Veto();
      return;
    }
  }
  closing = true;
  // Also a run already stopping: no new run may start behind the close.
  if (theThreadFinished == 0) theAbortRequested = true;
  StopFolderScans();
  if (WorkersGone()) {
    Finish();
    return;
  }
  if (event.CanVeto()) {
    event.Veto();
    closeWait.Start(kCloseWaitMs);
    return;
  }
  // The window goes whatever happens here: the worker's calls to the GUI
  // thread are served until it has ended.
  while (!WorkersGone()) {
    if (wxTheApp) wxTheApp->ProcessPendingEvents();
    wxMilliSleep(kCloseWaitMs);
  }
  Finish();
}

void MainFrame::OnCloseWait(wxTimerEvent&) {
  if (!WorkersGone()) return;
  Finish();
}

void MainFrame::Finish() {
  closeWait.Stop();
  if (!IsBeingDeleted()) Destroy();
}

void MainFrame::OnUpdateChecked(wxCommandEvent& event) {
  const wxString title = GetProductTitle();
  const wxString latest = event.GetString();
  if (latest.empty()) {
    wxMessageBox("Update failed!Please check if the network is available.", title, wxOK);
    return;
  }
  if (CompareVersion(GetVersion(), latest) < 0) {
    wxMessageDialog offer(this, "A new version of " + title + "(" + latest + ") is available. Click Yes to open download page.",
                          title, wxYES_NO | wxYES_DEFAULT);
    if (offer.ShowModal() == wxID_YES) OpenInBrowser(theDomainOption ? theDomainOption->downloadUrl : wxString());
    return;
  }
  wxMessageBox("This version of " + title + "(" + GetVersion() + ") is the latest version.", title, wxOK);
}

void MainFrame::OnAskConversionMode(wxCommandEvent&) {
  auto* list = dynamic_cast<SelectWindow*>(FindWindowById(ID_FILE_LIST));
  TuDialog dialog;
  dialog.SetFontSize(9);
  dialog.Create(this, -1, theConversionMode, list ? list->GetChoices() : wxArrayString(), GetMessageCaption(),
                wxDefaultPosition, wxSize(460, 280), wxDEFAULT_DIALOG_STYLE);
  if (dialog.ShowModal() == ID_MODE_OK) theConversionMode = dialog.GetMode();
  theConversionModeForAll = dialog.IsDontShowAgain();
}

void MainFrame::ResetRowOutputTypes(SelectWindow* list, const wxString& types) {
  RuGrid* grid = list ? list->GetGrid() : nullptr;
  if (!grid) return;
  const int typeColumn =
      dynamic_cast<SelectWindowPDF*>(list) ? static_cast<int>(PDF_COL_OUTPUT_TYPE) : static_cast<int>(EPUB_COL_OUTPUT_TYPE);
  const int statusColumn = list->GetStatusColumn();
  const wxArrayString choices = list->GetChoices();
  const wxString first = choices.empty() ? wxString() : choices[0];
  const int columns = grid->GetNumberCols();
  grid->BeginBatch();
  for (int row = 0; row < grid->GetNumberRows(); ++row) {
    if (typeColumn < columns) {
      if (auto* editor = dynamic_cast<wxGridCellChoiceEditor*>(grid->BorrowCellEditor(row, typeColumn))) {
        editor->SetParameters(types);
        if (editor->IsCreated()) {
          if (auto* combo = dynamic_cast<wxComboBox*>(editor->GetControl())) {
            combo->Clear();
            combo->Append(choices);
          }
        }
      }
      grid->SetCellValue(row, typeColumn, first);
    }
    if (statusColumn >= 0 && statusColumn < columns) {
      if (auto* renderer = dynamic_cast<TuGridCellRenderer*>(grid->BorrowCellRenderer(row, statusColumn))) {
        renderer->percent = 0;
        renderer->SetText(wxString());
      }
      grid->SetCellAlignment(row, statusColumn, wxALIGN_LEFT, wxALIGN_CENTRE);
      grid->SetCellValue(row, statusColumn, "Not Converted");
      grid->SetReadOnly(row, statusColumn);
    }
  }
  grid->EndBatch();
  grid->ForceRefresh();
}
