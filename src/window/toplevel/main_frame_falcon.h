// The multi-source e-book edition: HTML, MOBI, Word, text or PDF files to
// EPUB, the input kind chosen on the e-book tab bar; HTML and Word files can
// be merged into one book.
#ifndef WINDOW_TOPLEVEL_MAIN_FRAME_FALCON_H
#define WINDOW_TOPLEVEL_MAIN_FRAME_FALCON_H

#include "window/toplevel/main_frame.h"

class SelectWindow;

class MainFrameFALCON : public MainFrame {
 public:
  // Creates larkspur, the PDF engine's table, yarrow and sorrel.
  MainFrameFALCON();
  ~MainFrameFALCON() override;

  bool Create(int id, const wxString& title) override;

  void OnConversionStarted(wxCommandEvent& event);
  void OnConversionFinished(wxCommandEvent& event);
  void OnSelectPdf(wxCommandEvent& event);
  void OnSelectWord(wxCommandEvent& event);
  void OnSelectMobi(wxCommandEvent& event);
  void OnSelectHtml(wxCommandEvent& event);
  void OnSelectTxt(wxCommandEvent& event);

  // Offers "ePub" and labels the output-type column; the type for the row
  // reset.
  static wxString AddEpubOutputType(SelectWindow* list);

 private:
  // One tab whose only output is "ePub": the hooks of kind (a kind table
  // row), the kind code, and whether merging is offered.
  void SelectEpubKind(const char* kind, int code, bool merge);
  // Shows or hides the merge box, theMergeOutput following what it shows.
  void OfferMerge(bool merge);

  wxDECLARE_DYNAMIC_CLASS(MainFrameFALCON);
  wxDECLARE_EVENT_TABLE();
};

#endif
