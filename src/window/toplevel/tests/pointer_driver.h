// Driving a main window with the real pointer for the end-to-end tests: the
// window moved into the screen's bottom-right corner, clicks at a control's
// middle, the output folder chosen through Browse, a run started and waited
// for, the status a row shows.
#ifndef WINDOW_TOPLEVEL_TESTS_POINTER_DRIVER_H
#define WINDOW_TOPLEVEL_TESTS_POINTER_DRIVER_H

#include <string>

#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/uiaction.h>

#include "gui_test_support.h"
#include "jobs/process_values.h"
#include "window/base/tu_grid_cell_renderer.h"
#include "window/base/vo_bitmap_button.h"
#include "window/base/vo_radio_button.h"
#include "window/base/ru_grid.h"
#include "window/panel/output_window.h"
#include "window/panel/select_window.h"
#include "window/panel/start_window.h"

namespace frametest {

// Away from the corner other tests' windows take.
inline void MoveToBottomRight(wxWindow& frame) {
  wxRect screen = wxGetClientDisplayRect();
  frame.Move(screen.GetRight() + 1 - frame.GetSize().x, screen.GetBottom() + 1 - frame.GetSize().y);
  frame.Raise();
  guitest::Pump(200);
}

// A real click at the middle of a control, with its window raised above the
// windows other tests may have shown since.
inline void ClickMiddle(wxWindow* window) {
  ASSERT_TRUE(window);
  ASSERT_TRUE(window->IsShownOnScreen());
  if (wxWindow* top = wxGetTopLevelParent(window)) top->Raise();
  guitest::Pump(20);
  wxRect rect = window->GetScreenRect();
  wxUIActionSimulator input;
  input.MouseMove(rect.x + rect.width / 2, rect.y + rect.height / 2);
  guitest::Pump(40);
  input.MouseClick();
  guitest::Pump(40);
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

// Start clicked; the run's end as the window shows it, within limitMs.
inline void RunFromStart(StartWindow* start, SelectWindow* list, int limitMs) {
  ASSERT_TRUE(start && list);
  ClickMiddle(start->GetStartButton());
  ASSERT_TRUE(
      guitest::RunUntil([] { return theThreadFinished == 0 || theConversionState == CONVERSION_FINISHED; }, 30000))
      << "the run did not start";
  ASSERT_TRUE(guitest::RunUntil(
      [&] { return theThreadFinished == 1 && !list->IsBusy() && start->GetStartButton()->IsShown(); }, limitMs))
      << "the run did not end";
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
