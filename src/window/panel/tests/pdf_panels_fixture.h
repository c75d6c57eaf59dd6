// The PDF list with the preview and page-range panels at their places in
// the workspace, on the real PDF engine, for the tests of those panels.
#ifndef WINDOW_PANEL_TESTS_PDF_PANELS_FIXTURE_H
#define WINDOW_PANEL_TESTS_PDF_PANELS_FIXTURE_H

#include <cstdlib>
#include <string>
#include <vector>

#include "jobs/pdf_steps.h"
#include "panel_test_frame.h"
#include "pdf_service.h"
#include "window/base/ru_grid.h"
#include "window/panel/preview_window.h"
#include "window/panel/select_window_pdf.h"
#include "window/panel/tu_page_range_window.h"

namespace paneltest {

const wxRect kPreviewRect(492, 60, 256, 256);
const wxRect kPageRangeRect(492, 330, 256, 118);

inline wxString CorpusPdf(const std::string& name) {
  return wxString::FromUTF8("/work/shared/corpus/pdf/" + name);
}

class PdfPanelTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    savedService_ = thePdfService;
    thePdfService = static_cast<PdfService*>(malloc(sizeof(PdfService)));
    ASSERT_EQ(0, CreatePdfService(thePdfService));
    // The workspace's background panel, as the main frame lays it out.
    back_ = new TuPieceWindow(frame_, new wxBitmap(Screen()), ID_BACKGROUND, wxPoint(0, 0), Screen().GetSize());
    frame_->SetClientSize(Screen().GetSize());
    const wxRect& r = kFileListRect;
    list_ = new SelectWindowPDF(Piece(r), back_, ID_FILE_LIST, r.GetPosition(), r.GetSize(),
                                wxTAB_TRAVERSAL | wxBORDER_NONE);
    list_->SetStatusColumn(PDF_COL_STATUS);
    list_->AddChoice("HTML");
    list_->SetFileProbe(GetPdfRowInfo);
    const char* labels[] = {"File Name", "Size", "Total Pages", "Output Type", "Selected Page", "Status"};
    const int widths[] = {101, 60, 70, 80, 80, 90};
    for (int i = 0; i < 6; ++i) list_->AddColumn(labels[i], widths[i]);

    preview_ = new PreviewWindow;
    preview_->SetPagePos(29, 0);
    preview_->SetPageSize(206, 219);
    preview_->SetNavigatorPos(20, 224);
    preview_->Disable();
    ASSERT_TRUE(preview_->Create(Piece(kPreviewRect), back_, ID_PREVIEW_WINDOW, kPreviewRect.GetPosition(),
                                 kPreviewRect.GetSize(), wxBORDER_NONE));
    range_ = new TuPageRangeWindow;
    range_->SetHintFontSize(9);
    ASSERT_TRUE(range_->Create(back_, Piece(kPageRangeRect), ID_PAGE_RANGE_WINDOW, kPageRangeRect.GetPosition(),
                               kPageRangeRect.GetSize()));
    frame_->Show();
    guitest::Pump(20);
  }
  void TearDown() override {
    PanelTest::TearDown();
    free(thePdfService);
    thePdfService = savedService_;
  }

  // Files added through the list as the toolbar adds them.
  void Add(const std::vector<wxString>& files) {
    wxString text;
    for (const wxString& file : files) text += file + "|";
    list_->AddFiles(text);
    guitest::RunUntil([&] { return list_->GetRowCount() == static_cast<int>(files.size()); });
    guitest::Pump(20);
  }
  // Selects the rows and moves the grid's cursor onto the first, as a click
  // does, so the list tells the panels.
  void Select(const std::vector<int>& rows) {
    RuGrid* grid = list_->GetGrid();
    grid->ClearSelection();
    for (int row : rows) grid->SelectRow(row, true);
    cursorColumn_ = cursorColumn_ == 0 ? 1 : 0;
    if (!rows.empty()) grid->SetGridCursor(rows[0], cursorColumn_);
    guitest::Pump(30);
  }

  TuPieceWindow* back_ = nullptr;
  SelectWindowPDF* list_ = nullptr;
  PreviewWindow* preview_ = nullptr;
  TuPageRangeWindow* range_ = nullptr;

 private:
  PdfService* savedService_ = nullptr;
  int cursorColumn_ = 0;
};

}  // namespace paneltest

#endif
