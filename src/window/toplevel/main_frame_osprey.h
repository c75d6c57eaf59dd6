// The multi-target PDF edition: a list of PDF files converted to HTML, page
// images, text, EPUB or Word, chosen on a scrolling tab bar.
#ifndef WINDOW_TOPLEVEL_MAIN_FRAME_OSPREY_H
#define WINDOW_TOPLEVEL_MAIN_FRAME_OSPREY_H

#include "window/toplevel/main_frame.h"

class MainFrameOSPREY : public MainFrame {
 public:
  // Creates the PDF engine's table and yarrow.
  MainFrameOSPREY();
  ~MainFrameOSPREY() override;

  bool Create(int id, const wxString& title) override;

  void OnConversionStarted(wxCommandEvent& event);
  void OnConversionFinished(wxCommandEvent& event);
  void OnSelectHtml(wxCommandEvent& event);
  void OnSelectImage(wxCommandEvent& event);
  void OnSelectText(wxCommandEvent& event);
  void OnSelectEpub(wxCommandEvent& event);
  void OnSelectWord(wxCommandEvent& event);

 private:
  // Installs the tab's kind: the list's choices and column label, the
  // hooks, every row reset, the kind code.
  void SelectKind(int kind);

  wxDECLARE_DYNAMIC_CLASS(MainFrameOSPREY);
  wxDECLARE_EVENT_TABLE();
};

#endif
