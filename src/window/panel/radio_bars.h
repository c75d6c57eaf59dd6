// The strips of conversion-kind tabs: EpubRadioBar (several inputs to EPUB)
// and PdfRadioBar (PDF to several targets, four tabs shown at a time with
// arrows). Each tab's id is its kind code; choosing one sends
// EVT_CONVERSION_TYPE_CHANGED with that code to the top window.
#ifndef WINDOW_PANEL_RADIO_BARS_H
#define WINDOW_PANEL_RADIO_BARS_H

#include <wx/panel.h>

class TuButton;
class TuButtonGroup;
class VoBitmapButton;

enum {
  ID_RADIOBAR_LEFT = 321,
  ID_RADIOBAR_RIGHT = 322,
};

// The EPUB bar's question before a kind change: true when the list is empty
// or the user let it be cleared (its rows deleted and its grid hidden).
bool ConfirmClearList();

class EpubRadioBar : public wxPanel {
 public:
  // Owns background.
  explicit EpubRadioBar(wxBitmap* background);
  ~EpubRadioBar() override;

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              long style = wxTAB_TRAVERSAL | wxBORDER_NONE);
  void EnableTabs();
  void DisableTabs();
  wxBitmap* GetBackground() const { return background; }
  // The old background is not deleted.
  void SetBackground(wxBitmap* bitmap) { background = bitmap; }
  void ShowWordTab(bool show);

 private:
  void OnPaint(wxPaintEvent& event);
  void OnTab(wxCommandEvent& event);

  TuButtonGroup* group = nullptr;
  wxBitmap* background = nullptr;
  TuButton* mobiTab = nullptr;
  TuButton* htmlTab = nullptr;
  TuButton* wordTab = nullptr;
  TuButton* textTab = nullptr;
  TuButton* pdfTab = nullptr;

  wxDECLARE_EVENT_TABLE();
};

class PdfRadioBar : public wxPanel {
 public:
  // Owns background.
  explicit PdfRadioBar(wxBitmap* background);
  ~PdfRadioBar() override;

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              long style = wxTAB_TRAVERSAL | wxBORDER_NONE);
  // The arrows keep their state.
  void EnableTabs();
  void DisableTabs();
  wxBitmap* GetBackground() const { return background; }
  // The old background is not deleted.
  void SetBackground(wxBitmap* bitmap) { background = bitmap; }
  void HideTabs();
  // Shows `visible` tabs from group index `first`, from the strip's left.
  void LayoutTabs();

 private:
  void OnPaint(wxPaintEvent& event);
  void OnTab(wxCommandEvent& event);
  void OnScrollLeft(wxCommandEvent& event);
  void OnScrollRight(wxCommandEvent& event);

  TuButton* epubTab = nullptr;
  TuButton* htmlTab = nullptr;
  TuButton* imageTab = nullptr;
  TuButton* textTab = nullptr;
  TuButton* wordTab = nullptr;
  TuButtonGroup* group = nullptr;
  wxBitmap* background = nullptr;
  int stripLeft = 0;
  int step = 0;
  int first = 0;
  int visible = 4;
  VoBitmapButton* leftArrow = nullptr;
  VoBitmapButton* rightArrow = nullptr;

  wxDECLARE_EVENT_TABLE();
};

#endif
