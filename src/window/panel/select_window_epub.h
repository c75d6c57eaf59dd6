// The file list of document and e-book input: output type and output name
// per row, and the name of a merged book, asked before a merged run.
#ifndef WINDOW_PANEL_SELECT_WINDOW_EPUB_H
#define WINDOW_PANEL_SELECT_WINDOW_EPUB_H

#include "window/panel/select_window.h"

class wxTextEntryDialog;

enum {
  EPUB_COL_FILE_NAME = 0,
  EPUB_COL_SIZE = 1,
  EPUB_COL_OUTPUT_TYPE = 2,
  EPUB_COL_OUTPUT_NAME = 3,
  EPUB_COL_STATUS = 4,
};

class SelectWindowEPUB : public SelectWindow {
 public:
  SelectWindowEPUB() {}
  SelectWindowEPUB(wxBitmap* background, wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                   long style);

  // The grid takes the size passed here.
  bool Create(wxBitmap* background, wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
              long style);

  void InsertRow(int row, const wxString& path, const wxString& name, const wxString& size,
                 const wxString& outputType);

  // The name of the merged book last entered.
  wxString GetMergedName() override { return mergedName; }
  // Asks the merged book's name; false on Cancel (the name is kept).
  bool AskMergedName();

  // OK of the name dialog: an empty or refused name keeps it open.
  void OnMergedNameOk(wxCommandEvent& event);
  void OnCellChanged(wxGridEvent& event);
  void OnSelectCell(wxGridEvent& event);

 protected:
  void InsertProbedRow(int row, const wxArrayString& info, const wxString& outputType) override;
  wxString GetSizeText() const override { return " It's not a valid file,file size is %dKB.  \n"; }
  int GetOutputTypeColumn() const override { return EPUB_COL_OUTPUT_TYPE; }
  bool ConfirmRun(int count) override;

 private:
  wxString mergedName;
  // The name dialog while it is shown.
  wxTextEntryDialog* nameDialog = nullptr;

  wxDECLARE_DYNAMIC_CLASS(SelectWindowEPUB);
  wxDECLARE_EVENT_TABLE();
};

#endif
