// Driving a main window with the real pointer for the end-to-end tests: the
// window moved into the screen's bottom-right corner, clicks at a control's
// middle, a tab chosen, files added through the toolbar, the output folder
// chosen through Browse, a run started and waited for, the status a row shows.
#ifndef WINDOW_TOPLEVEL_TESTS_POINTER_DRIVER_H
#define WINDOW_TOPLEVEL_TESTS_POINTER_DRIVER_H

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/uiaction.h>

#include "core/domain_product.h"
#include "gui_test_support.h"
#include "jobs/process_values.h"
#include "window/base/ru_grid.h"
#include "window/base/tu_button.h"
#include "window/base/tu_grid_cell_renderer.h"
#include "window/base/vo_bitmap_button.h"
#include "window/base/vo_radio_button.h"
#include "window/panel/output_window.h"
#include "window/panel/radio_bars.h"
#include "window/panel/select_window.h"
#include "window/panel/start_window.h"
#include "window/toplevel/tu_tool_bar.h"

namespace frametest {

// Away from the corner other tests' windows take; waits until the window
// is there.
inline void MoveToBottomRight(wxWindow& frame) {
  const wxRect screen = wxGetClientDisplayRect();
  const wxPoint at(screen.GetRight() + 1 - frame.GetSize().x, screen.GetBottom() + 1 - frame.GetSize().y);
  frame.Move(at);
  frame.Raise();
  ASSERT_TRUE(guitest::RunUntil([&] { return frame.GetScreenPosition() == at; }))
      << "the window stayed at " << frame.GetScreenPosition().x << "," << frame.GetScreenPosition().y;
  guitest::Pump(200);
}

// A real click at the middle of a shown, enabled control, with its window
// raised above the windows other tests may have shown since.
inline void ClickMiddle(wxWindow* window) {
  ASSERT_TRUE(window);
  ASSERT_TRUE(window->IsShownOnScreen());
  ASSERT_TRUE(window->IsEnabled());
  if (wxWindow* top = wxGetTopLevelParent(window)) top->Raise();
  guitest::Pump(20);
  wxRect rect = window->GetScreenRect();
  wxUIActionSimulator input;
  input.MouseMove(rect.x + rect.width / 2, rect.y + rect.height / 2);
  guitest::Pump(40);
  input.MouseClick();
  guitest::Pump(40);
}

inline TuButton* Tab(int kind) { return dynamic_cast<TuButton*>(wxWindow::FindWindowById(kind)); }

// The kind's tab clicked, the strip scrolled with its right arrow first when
// the tab is out of view; the window's kind is then the tab's.
inline void ClickTab(int kind) {
  TuButton* tab = Tab(kind);
  ASSERT_TRUE(tab) << kind;
  if (!tab->IsShown()) {
    ClickMiddle(wxWindow::FindWindowById(ID_RADIOBAR_RIGHT));
    ASSERT_TRUE(guitest::RunUntil([&] { return tab->IsShown(); })) << kind;
  }
  ClickMiddle(tab);
  ASSERT_TRUE(guitest::RunUntil([&] { return theProductHooks.kind == kind && tab->IsChecked(); })) << kind;
}

// The toolbar's add-file button, its file dialog answered with the paths and
// the notices the list then shows with `notices`, in turn, until the list
// holds `rows`.
inline void AddThroughToolbar(SelectWindow* list, const std::vector<wxString>& paths,
                              const std::vector<int>& notices, int rows) {
  ASSERT_TRUE(list);
  const size_t before = guitest::Dialogs().size();
  // Answers are taken in the order the dialogs come.
  guitest::AnswerFileDialog(wxID_OK, paths);
  for (int answer : notices) guitest::AnswerMessageBox(answer);
  auto asked = [before] {
    const std::vector<guitest::DialogRecord>& dialogs = guitest::Dialogs();
    for (size_t i = before; i < dialogs.size(); ++i)
      if (dialogs[i].kind == "wxFileDialog") return true;
    return false;
  };
  ClickMiddle(wxWindow::FindWindowById(ID_TOOL_ADD_FILE));
  ASSERT_TRUE(guitest::RunUntil(asked)) << "the add-file button brought no file dialog";
  ASSERT_TRUE(guitest::RunUntil(
      [&] { return list->GetRowCount() == rows && guitest::Dialogs().size() == before + 1 + notices.size(); }, 30000))
      << list->GetRowCount() << " rows, " << guitest::Dialogs().size() - before << " dialogs";
  guitest::Pump(50);
}

// The custom-folder radio, then Browse with the folder dialog answered.
inline void ChooseOutputFolder(OutputWindow* output, const std::string& folder) {
  ASSERT_TRUE(output);
  ClickMiddle(output->GetCustomRadio());
  ASSERT_TRUE(guitest::RunUntil([&] { return output->IsCustomDir() && output->GetBrowseButton()->IsEnabled(); }));
  guitest::AnswerDirDialog(wxID_OK, wxString::FromUTF8(folder));
  ClickMiddle(output->GetBrowseButton());
  ASSERT_TRUE(guitest::RunUntil([&] { return output->GetCustomDir() == wxString::FromUTF8(folder); }));
}

// Start clicked; the run has begun once the worker runs or has already ended.
inline void ClickStart(StartWindow* start) {
  ASSERT_TRUE(start);
  ClickMiddle(start->GetStartButton());
  ASSERT_TRUE(
      guitest::RunUntil([] { return theThreadFinished == 0 || theConversionState == CONVERSION_FINISHED; }, 30000))
      << "the run did not start";
}

// The run over as the window shows it: the worker finished, the list no
// longer busy and Start back in Stop's place.
inline bool RunEnded(StartWindow* start, SelectWindow* list) {
  return theConversionState == CONVERSION_FINISHED && theThreadFinished == 1 && !list->IsBusy() &&
         start->GetStartButton()->IsShown();
}
inline bool WaitForRunEnd(StartWindow* start, SelectWindow* list, int limitMs) {
  return guitest::RunUntil([&] { return RunEnded(start, list); }, limitMs);
}

// Start clicked; the run's end as the window shows it, within limitMs.
inline void RunFromStart(StartWindow* start, SelectWindow* list, int limitMs) {
  ASSERT_TRUE(start && list);
  ClickStart(start);
  ASSERT_TRUE(WaitForRunEnd(start, list, limitMs)) << "the run did not end";
  guitest::Pump(100);
}

// What a row's status cell shows: the bar's text, or the cell's own.
inline std::string RowStatus(SelectWindow* list, int row) {
  const int column = list->GetStatusColumn();
  auto* renderer = dynamic_cast<TuGridCellRenderer*>(list->GetGrid()->BorrowCellRenderer(row, column));
  const wxString text = renderer && !renderer->GetText().empty() ? renderer->GetText() : list->GetCellValue(row, column);
  return std::string(text.utf8_str());
}

}  // namespace frametest

#endif
