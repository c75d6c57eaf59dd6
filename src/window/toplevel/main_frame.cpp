#include "window/toplevel/main_frame.h"

wxIMPLEMENT_DYNAMIC_CLASS(MainFrame, wxFrame);

wxBEGIN_EVENT_TABLE(MainFrame, wxFrame)
  EVT_CLOSE(MainFrame::OnCloseEvent)
wxEND_EVENT_TABLE()

bool MainFrame::CreateFrame(int id, wxBitmap* mask, const wxString& title) {
  // The shaped, skinned frame arrives with the window toolkit; until then a
  // plain frame of the mask's size.
  wxSize size = mask && mask->IsOk() ? mask->GetSize() : wxSize(756, 561);
  delete mask;
  return wxFrame::Create(nullptr, id, title, wxDefaultPosition, size,
                         wxDEFAULT_FRAME_STYLE & ~(wxRESIZE_BORDER | wxMAXIMIZE_BOX));
}

bool MainFrame::Create(int id, const wxString& title) { return CreateFrame(id, nullptr, title); }

void MainFrame::OnClose(wxCloseEvent& /*event*/) { Destroy(); }
