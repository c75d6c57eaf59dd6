// The file list of PDF input: page count, output type (or conversion mode)
// and page range per row; it keeps the preview and page-range panels in
// step with the rows.
#ifndef WINDOW_PANEL_SELECT_WINDOW_PDF_H
#define WINDOW_PANEL_SELECT_WINDOW_PDF_H

#include "window/panel/select_window.h"

class wxGridRangeSelectEvent;

enum {
  PDF_COL_FILE_NAME = 0,
  PDF_COL_SIZE = 1,
  PDF_COL_TOTAL_PAGES = 2,
  PDF_COL_OUTPUT_TYPE = 3,
  PDF_COL_PAGE_RANGE = 4,
  PDF_COL_STATUS = 5,
};

class SelectWindowPDF : public SelectWindow {
 public:
  SelectWindowPDF() {}
  SelectWindowPDF(wxBitmap* background, wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                  long style);

  // The grid takes the size of the background.
  bool Create(wxBitmap* background, wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
              long style);

  // Tells the preview to get ready, then adds as every list does.
  void AddFiles(const wxString& paths) override;
  void InsertRow(int row, const wxString& path, const wxString& name, const wxString& size, const wxString& pages,
                 const wxString& outputType, const wxString& pageRange);

  void BeginBusy() override;
  void EndBusy() override;

  // EVT_RESET_PREVIEW to the preview panel, and the page-range panel shows
  // the range of what is selected now.
  void NotifyRowsRemoved() override;
  // The page-range panel shows the range of the lowest selected row, or
  // its empty start look ("All", no text) when no row is selected. Nothing
  // while the list is busy: the run's end shows it.
  void ShowSelectedRange();
  // Whether the range names only pages of the row's file.
  bool CheckPageRange(int row, const wxString& range);
  // Keeps a valid range cell in its normal form, or puts "All Pages" back.
  void ValidatePageRangeCell(int row, int col);

  void OnCellChanged(wxGridEvent& event);
  void OnSelectCell(wxGridEvent& event);
  void OnRangeSelected(wxGridRangeSelectEvent& event);
  void OnPageRangeChanged(wxCommandEvent& event);

 protected:
  void SetupGrid() override;
  void InsertProbedRow(int row, const wxArrayString& info, const wxString& outputType) override;
  wxString GetSizeText() const override { return " It's not a valid file,file size is %dKB. \n "; }
  int GetOutputTypeColumn() const override { return PDF_COL_OUTPUT_TYPE; }
  bool AddsEmptyChoice() const override { return true; }
  // A range still being typed in the page-range panel is applied first; a
  // refused one starts nothing.
  bool ConfirmRun(int count) override;

 private:
  void ConnectSelectCell(bool on);

  bool selectCellConnected = false;

  wxDECLARE_DYNAMIC_CLASS(SelectWindowPDF);
  wxDECLARE_EVENT_TABLE();
};

#endif
