// The strips of conversion-kind tabs: EpubRadioBar (several inputs to EPUB)
// and PdfRadioBar (PDF to several targets, four tabs shown at a time with
// arrows). Each tab's id is its kind code; choosing one sends
// EVT_CONVERSION_TYPE_CHANGED with that code to the top window.
#ifndef WINDOW_PANEL_RADIO_BARS_H
#define WINDOW_PANEL_RADIO_BARS_H

#include <wx/bitmap.h>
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

// What the two bars share: the owned background they paint, the owned group
// of their tabs, and the kind change a tab sends before it shows as checked.
class RadioBar : public wxPanel {
 public:
  ~RadioBar() override;

  void EnableTabs();
  void DisableTabs();
  wxBitmap* GetBackground() const { return background; }
  // The old background is not deleted.
  void SetBackground(wxBitmap* bitmap) { background = bitmap; }

 protected:
  // Owns background.
  explicit RadioBar(wxBitmap* bitmap) : background(bitmap) {}

  // The panel at the background's size and an empty group; false, with no
  // child, when the panel cannot be made.
  bool CreateBar(wxWindow* parent, wxWindowID id, const wxPoint& pos, long style);
  // 0 x 0 without a background.
  wxSize BackgroundSize() const {
    return background && background->IsOk() ? background->GetSize() : wxSize(0, 0);
  }
  // EVT_CONVERSION_TYPE_CHANGED with the tab's kind, processed at once by
  // the top window.
  void OnTab(wxCommandEvent& event);
  // While a run lasts the tab change is refused (true).
  static bool RefusedDuringRun(wxCommandEvent& event);

  TuButtonGroup* group = nullptr;
  wxBitmap* background = nullptr;

 private:
  void OnPaint(wxPaintEvent& event);

  wxDECLARE_EVENT_TABLE();
};

class EpubRadioBar : public RadioBar {
 public:
  // Owns background.
  explicit EpubRadioBar(wxBitmap* background) : RadioBar(background) {}

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              long style = wxTAB_TRAVERSAL | wxBORDER_NONE);
  void ShowWordTab(bool show);

 private:
  // Asks before the list is cleared; Cancel keeps the old tab.
  void OnTab(wxCommandEvent& event);

  TuButton* mobiTab = nullptr;
  TuButton* htmlTab = nullptr;
  TuButton* wordTab = nullptr;
  TuButton* textTab = nullptr;
  TuButton* pdfTab = nullptr;

  wxDECLARE_EVENT_TABLE();
};

// Its arrows keep their state while the tabs are disabled.
class PdfRadioBar : public RadioBar {
 public:
  // Owns background.
  explicit PdfRadioBar(wxBitmap* background) : RadioBar(background) {}

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              long style = wxTAB_TRAVERSAL | wxBORDER_NONE);
  void HideTabs();
  // Shows `visible` tabs from group index `first`, from the strip's left.
  void LayoutTabs();

 private:
  void OnScrollLeft(wxCommandEvent& event);
  void OnScrollRight(wxCommandEvent& event);

  TuButton* epubTab = nullptr;
  TuButton* htmlTab = nullptr;
  TuButton* imageTab = nullptr;
  TuButton* textTab = nullptr;
  TuButton* wordTab = nullptr;
  int stripLeft = 0;
  int step = 0;
  int first = 0;
  int visible = 4;
  VoBitmapButton* leftArrow = nullptr;
  VoBitmapButton* rightArrow = nullptr;

  wxDECLARE_EVENT_TABLE();
};

#endif
