// The main window: the frameless frame shaped by the screen image, the base
// of every edition frame. It owns the close sequence that stops a running
// conversion and the answer to an update check.
#ifndef WINDOW_TOPLEVEL_MAIN_FRAME_H
#define WINDOW_TOPLEVEL_MAIN_FRAME_H

#include <wx/bitmap.h>
#include <wx/timer.h>

#include "core/window_ids.h"
#include "window/base/ky_dazzle_frame.h"

class SelectWindow;
class wxMessageDialog;
struct EditionLayout;
struct PdfService;

class MainFrame : public KYDazzleFrame {
 public:
  MainFrame();
  ~MainFrame() override;

  // Owns mask from here on, also when creation fails.
  virtual bool CreateFrame(int id, wxBitmap* mask, const wxString& title);
  // Each edition's layout; false when the window could not be made.
  virtual bool Create(int id, const wxString& title);
  virtual void OnClose(wxCloseEvent& event);

  void OnUpdateChecked(wxCommandEvent& event);
  // The conversion-mode question of the editions whose lists offer PDF to EPUB.
  void OnAskConversionMode(wxCommandEvent& event);

  // Gives every row of the list the first of types (joined by ",") as its
  // output type, those types as its choices, and "Not Converted" with an
  // empty bar.
  static void ResetRowOutputTypes(SelectWindow* list, const wxString& types);

  // Between an accepted close request and the window's end.
  bool IsClosing() const { return closing; }
  // While the question of a close during a run is up.
  bool IsAskingToExit() const { return exitQuestion != nullptr; }

  // The layout the frame was built from (one of the editions' lasting
  // plans); null before that.
  const EditionLayout* GetEditionLayout() const { return layout; }
  void SetEditionLayout(const EditionLayout* built) { layout = built; }

 protected:
  // The event tables bind the close event here, so editions reach OnClose
  // through the virtual.
  void OnCloseEvent(wxCloseEvent& event) { OnClose(event); }

 private:
  void OnCloseWait(wxTimerEvent& event);
  void OnRunEnded(wxCommandEvent& event);
  void Finish();

  bool closing = false;
  wxMessageDialog* exitQuestion = nullptr;
  const EditionLayout* layout = nullptr;
  wxTimer closeWait;

  wxDECLARE_DYNAMIC_CLASS(MainFrame);
  wxDECLARE_EVENT_TABLE();
};

// The PDF engine's table for an edition: zeroed, filled by the engine, null
// when the engine refused it.
PdfService* NewPdfService();

#endif
