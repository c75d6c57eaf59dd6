// How the panels look: their dialogs give GTK's fields the room they need
// (the merged book's name box is as tall as an entry must be, the mode
// choice shows its longest choice), and a failed row's status fills its cell.
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>

#include "core/app_events.h"
#include "core/window_ids.h"
#include "window/base/ru_grid.h"
#include "window/base/tu_grid_cell_renderer.h"
#include "panel_test_frame.h"
#include "window/panel/select_window_epub.h"
#include "window/panel/tu_dialog.h"

namespace {

// Runs check on the first shown dialog of the class once the modal loop
// shows it, then cancels that dialog.
void WhileShown(const wxClassInfo* kind, std::function<void(wxDialog&)> check) {
  wxTheApp->CallAfter([kind, check] {
    for (wxWindow* top : wxTopLevelWindows)
      if (auto* dialog = dynamic_cast<wxDialog*>(top); dialog && dialog->IsKindOf(kind) && dialog->IsModal()) {
        guitest::Pump(100);
        check(*dialog);
        dialog->EndModal(wxID_CANCEL);
        return;
      }
    WhileShown(kind, check);
  });
}

const int kEntryHeight = 22;

class DocumentListLooks : public paneltest::PanelTest {
 protected:
  SelectWindowEPUB* MakeList() {
    UseWordKind();
    const wxRect& r = paneltest::kFileListRect;
    auto* list = new SelectWindowEPUB(paneltest::Piece(r), frame_, ID_FILE_LIST, r.GetPosition(), r.GetSize(),
                                      wxTAB_TRAVERSAL | wxBORDER_NONE);
    list->SetStatusColumn(EPUB_COL_STATUS);
    list->AddChoice("ePub");
    list->SetFileProbe([](const wxString& path) { return paneltest::ProbeRow(path, false, "10"); });
    for (const char* label : {"File Name", "Size", "Output Type", "Output Name", "Status"}) list->AddColumn(label, 90);
    list->AddFiles(Make("book.docx") + "|" + Make("broken.docx") + "|");
    frame_->Show();
    return list;
  }
};

TEST_F(DocumentListLooks, AFailedRowsStatusFillsItsCell) {
  SelectWindowEPUB* list = MakeList();
  ASSERT_EQ(2, list->GetRowCount());
  // Row 0 stops at 40 %, row 1 fails at 3 %.
  const int steps[][3] = {{0, VoGridCellRenderCommandEvent::STATE_PROGRESS, 40},
                          {0, VoGridCellRenderCommandEvent::STATE_STOPPED, 0},
                          {1, VoGridCellRenderCommandEvent::STATE_PROGRESS, 3},
                          {1, VoGridCellRenderCommandEvent::STATE_FAILED, 0}};
  for (int row = 0; row < 2; ++row) {
    wxCommandEvent started(EVT_ROW_STARTED, ID_FILE_LIST);
    started.SetInt(row);
    list->GetEventHandler()->ProcessEvent(started);
  }
  for (const auto& step : steps) {
    VoGridCellRenderCommandEvent event(step[0], EPUB_COL_STATUS, step[1], step[2]);
    list->OnRowStatus(event);
  }
  RuGrid* grid = list->GetGrid();
  grid->ClearSelection();
  grid->ForceRefresh();
  const wxImage shot = guitest::GrabWindow(grid->GetGridWindow());
  EXPECT_TRUE(guitest::SaveScreenshot(grid, guitest::PictureDir() + "/document_list_failed_row.png"));
  auto* failed = dynamic_cast<TuGridCellRenderer*>(grid->BorrowCellRenderer(1, EPUB_COL_STATUS));
  ASSERT_TRUE(failed);
  EXPECT_EQ("Fail", paneltest::Text(failed->GetText()));
  EXPECT_EQ(100, failed->percent);
  // Across the whole cell, right of its text, the failure's colour shows.
  const wxRect cell = grid->CellToRect(1, EPUB_COL_STATUS);
  const wxColour colour = failed->GetColour();
  int coloured = 0, samples = 0;
  for (int x = cell.x + 40; x < cell.GetRight() - 2; x += 4, ++samples) {
    const int y = cell.y + cell.height / 2;
    coloured += shot.GetRed(x, y) == colour.Red() && shot.GetGreen(x, y) == colour.Green() &&
                shot.GetBlue(x, y) == colour.Blue();
  }
  EXPECT_EQ(samples, coloured);
}

TEST_F(DocumentListLooks, TheMergedNameBoxIsAsTallAsAnEntryMustBe) {
  SelectWindowEPUB* list = MakeList();

  bool checked = false;
  WhileShown(wxCLASSINFO(wxTextEntryDialog), [&checked](wxDialog& dialog) {
    wxTextCtrl* field = nullptr;
    for (wxWindow* child : dialog.GetChildren())
      if (!field) field = wxDynamicCast(child, wxTextCtrl);
    ASSERT_TRUE(field);
    const wxSize size = field->GetSize();
    EXPECT_GE(size.y, kEntryHeight);
    EXPECT_GE(size.y, field->GetBestSize().y);
    // The box lies inside the dialog, clear of its buttons.
    const wxRect box = field->GetRect();
    EXPECT_TRUE(wxRect(dialog.GetClientSize()).Contains(box));
    if (wxWindow* ok = dialog.FindWindow(wxID_OK)) {
      EXPECT_FALSE(box.Intersects(ok->GetRect()));
    }
    EXPECT_TRUE(guitest::SaveScreenshot(&dialog, guitest::PictureDir() + "/merged_name_dialog.png"));
    checked = true;
  });
  EXPECT_FALSE(list->AskMergedName());
  EXPECT_TRUE(checked);
}

TEST(ModeDialogLooks, TheChoiceShowsItsLongestChoiceWhole) {
  wxArrayString modes;
  modes.Add("Text Mode");
  modes.Add("Image Mode");
  for (int fontSize : {9, 12}) {
    TuDialog dialog;
    dialog.SetFontSize(fontSize);
    ASSERT_TRUE(
        dialog.Create(nullptr, wxID_ANY, "Image Mode", modes, "Conversion Mode", wxDefaultPosition, wxSize(460, 240)));
    dialog.Show();
    guitest::Pump(100);
    auto* combo = dynamic_cast<wxComboBox*>(dialog.FindWindow(ID_MODE_COMBO));
    ASSERT_TRUE(combo);
    // GTK's best size holds the longest choice and the drop-down button.
    const wxSize best = combo->GetBestSize();
    EXPECT_GE(combo->GetSize().x, best.x) << fontSize;
    EXPECT_GE(combo->GetSize().y, best.y) << fontSize;
    EXPECT_TRUE(wxRect(dialog.GetClientSize()).Contains(combo->GetRect())) << fontSize;
    dialog.Hide();
  }
}

}  // namespace
