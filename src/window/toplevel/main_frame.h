// The main window: base of every edition frame.
#ifndef WINDOW_TOPLEVEL_MAIN_FRAME_H
#define WINDOW_TOPLEVEL_MAIN_FRAME_H

#include <wx/bitmap.h>
#include <wx/frame.h>

#include "core/window_ids.h"

class MainFrame : public wxFrame {
 public:
  MainFrame() {}

  virtual bool CreateFrame(int id, wxBitmap* mask, const wxString& title);
  // Each edition's layout.
  virtual bool Create(int id, const wxString& title);
  virtual void OnClose(wxCloseEvent& event);

 private:
  void OnCloseEvent(wxCloseEvent& event) { OnClose(event); }

  wxDECLARE_DYNAMIC_CLASS(MainFrame);
  wxDECLARE_EVENT_TABLE();
};

#endif
