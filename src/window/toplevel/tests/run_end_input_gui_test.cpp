// What the window shows when a run has ended and after row commands, with
// the real pointer: the controls switched on again are drawn switched on at
// once (read back from the screen, not drawn again for the picture); no
// frame is drawn around the grid's current cell.
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include "core/app_events.h"
#include "editions_fixture.h"
#include "picture_checks.h"
#include "pointer_driver.h"
#include "screen_pixels.h"
#include "window/toplevel/tu_tool_bar.h"

namespace fs = std::filesystem;

namespace {

using frametest::Text;

std::string Corpus(const std::string& name) { return std::string(CONVERTER_CORPUS_DIR) + "/" + name; }

class RunEndTest : public frametest::EditionRunTest {
 protected:
  void AddThroughToolbar(const std::vector<std::string>& files) {
    std::vector<wxString> paths;
    for (const std::string& file : files) paths.push_back(wxString::FromUTF8(file));
    frametest::AddThroughToolbar(AnyList(), paths, {}, static_cast<int>(files.size()));
  }
};

// ---------------------------------------------------------------------------
// Controls switched on at the end of a short run.

// Whether each watched control was switched on when it last painted.
class PaintLog {
 public:
  void Watch(const std::string& name, wxWindow* control) {
    ASSERT_TRUE(control) << name;
    controls_[name] = control;
    control->Bind(wxEVT_PAINT, [this, name, control](wxPaintEvent& event) {
      lastOn_[name] = control->IsEnabled();
      event.Skip();
    });
  }
  // "" when every control last painted while on; otherwise their names.
  std::string PaintedOff() const {
    std::string off;
    for (const auto& [name, control] : controls_) {
      auto last = lastOn_.find(name);
      if (last == lastOn_.end() || !last->second) off += name + " ";
    }
    return off;
  }

 private:
  std::map<std::string, wxWindow*> controls_;
  std::map<std::string, bool> lastOn_;
};

// A run so short that the window handles its start and its end together,
// between two frames of the toolkit: the controls are switched off and on
// again before the toolkit has drawn anything of the switch, so only what
// they draw themselves shows.
TEST_F(RunEndTest, ControlsSwitchedOnAfterAShortRunAreDrawnOnAtOnce) {
  OpenWindow("MainFrameRUFF");
  AddThroughToolbar({Corpus("chm/manual-nested-toc.chm")});
  ChooseOutputFolder();
  struct Control {
    const char* name;
    wxWindow* window;
    const char* image;  // its switched-on image in the theme
  };
  auto* output = Find<OutputWindow>(ID_OUTPUT_WINDOW);
  const std::vector<Control> controls = {
      {"Add File(s)", wxWindow::FindWindowById(ID_TOOL_ADD_FILE), "image/toolbar/add-file-normal.png"},
      {"Add Folder", wxWindow::FindWindowById(ID_TOOL_ADD_FOLDER), "image/toolbar/add-folder-normal.png"},
      {"Delete", wxWindow::FindWindowById(ID_TOOL_DELETE), "image/toolbar/delete-normal.png"},
      {"Clear All", wxWindow::FindWindowById(ID_TOOL_CLEAR_ALL), "image/toolbar/clear-all-normal.png"},
      {"Browse", output->GetBrowseButton(), "image/output/browse-normal.png"},
  };
  PaintLog paints;
  for (const Control& c : controls) paints.Watch(c.name, c.window);

  // The two events of the run, queued as its worker and the list queue them.
  bool ended = false;
  frame_->Bind(EVT_CONVERSION_FINISHED, [&](wxCommandEvent& event) {
    ended = true;
    event.Skip();
  });
  frame_->GetEventHandler()->QueueEvent(new wxCommandEvent(EVT_CONVERSION_STARTED, ID_MAIN_FRAME));
  frame_->GetEventHandler()->QueueEvent(new wxCommandEvent(EVT_CONVERSION_FINISHED, ID_MAIN_FRAME));
  ASSERT_TRUE(guitest::RunUntil([&] { return ended; }));
  // Whatever the toolkit draws later of its own, it draws now.
  guitest::Pump(300);
  for (const Control& c : controls) EXPECT_TRUE(c.window->IsEnabled()) << c.name;
  EXPECT_EQ("", paints.PaintedOff()) << "last drawn switched off";

  // What the screen shows now, nothing drawn again for it.
  frame_->Raise();
  guitest::Pump(50);
  const guitest::ScreenPixels screen = guitest::ReadScreenPixels(frame_.get());
  ASSERT_TRUE(screen.image.IsOk());
  EXPECT_TRUE(screen.image.SaveFile(wxString::FromUTF8(guitest::PictureDir() + "/ruff_after_short_run_screen.png"),
                                    wxBITMAP_TYPE_PNG));
  if (screen.covered) {
    std::cout << "another test's window lies over this one: its pixels are not checked\n";
    return;
  }
  for (const Control& c : controls)
    EXPECT_TRUE(guitest::ShowsThemeImage(screen.image, guitest::RectIn(c.window, frame_.get()).GetPosition(), c.image))
        << c.name;
}

// ---------------------------------------------------------------------------
// No frame around the current cell.

class CurrentCellTest : public RunEndTest {
 protected:
  RuGrid* Grid() const { return AnyList()->GetGrid(); }
  wxPoint CellMiddle(int row, int col) const {
    const wxRect cell = Grid()->CellToRect(row, col);
    return Grid()->GetGridWindow()->ClientToScreen(wxPoint(cell.x + cell.width / 2, cell.y + cell.height / 2));
  }
  // A real click on a cell, until `landed` holds. The grid lies where the
  // windows of other tests may appear above ours: a click that did not
  // land is made again, as the pointer driver does.
  void ClickCell(int row, int col, int button, const std::function<bool()>& landed) {
    for (int attempt = 0; attempt < 3 && !landed(); ++attempt) {
      frame_->Raise();
      guitest::Pump(20);
      wxUIActionSimulator input;
      const wxPoint at = CellMiddle(row, col);
      input.MouseMove(at.x, at.y);
      guitest::Pump(40);
      input.MouseClick(button);
      guitest::RunUntil(landed, 3000);
    }
    ASSERT_TRUE(landed()) << "the click on row " << row << " did not land";
  }
  // The rows the list has selected, ascending.
  std::vector<int> Selected() const {
    wxArrayInt rows;
    AnyList()->GetSelectedRows(rows);
    return std::vector<int>(rows.begin(), rows.end());
  }
  // Dark pixels along the top and bottom edges of the grid's current cell
  // (a band of three pixels each), in a picture of the window.
  int FramePixels(const wxImage& picture) const {
    const wxRect window = guitest::RectIn(Grid()->GetGridWindow(), frame_.get());
    wxRect cell = Grid()->CellToRect(Grid()->GetGridCursorRow(), Grid()->GetGridCursorCol());
    cell.Offset(window.GetPosition());
    int dark = 0;
    for (int y : {cell.y, cell.y + 1, cell.y + 2, cell.GetBottom() - 2, cell.GetBottom() - 1, cell.GetBottom()})
      for (int x = cell.x; x <= cell.GetRight(); ++x)
        if (picture.GetRed(x, y) < 64 && picture.GetGreen(x, y) < 64 && picture.GetBlue(x, y) < 64) ++dark;
    return dark;
  }
};

TEST_F(CurrentCellTest, NoFrameIsDrawnAroundTheCurrentCellAfterMoveUpOrDelete) {
  OpenWindow("MainFrameOSPREY");
  const std::string copy = folder_ / "report-copy.pdf";
  fs::copy_file(Corpus("pdf/report-libreoffice.pdf"), copy);
  const std::vector<std::string> files = {Corpus("pdf/report-libreoffice.pdf"),
                                          Corpus("pdf/nonascii-multilingual-libreoffice.pdf"), copy};
  // As the toolbar's Add File(s) hands them over: the pointer is kept for
  // the grid.
  wxString paths;
  for (const std::string& file : files) paths += wxString::FromUTF8(file) + "|";
  AnyList()->AddFiles(paths);
  ASSERT_EQ(3, AnyList()->GetRowCount());
  // The file name, a cell that cannot be edited.
  ClickCell(2, PDF_COL_FILE_NAME, wxMOUSE_BTN_LEFT, [&] { return Selected() == std::vector<int>{2}; });
  ASSERT_TRUE(Grid()->GetGridWindow()->HasFocus() || Grid()->HasFocus());
  const wxImage clicked = guitest::GrabWindow(frame_.get());
  EXPECT_EQ(0, FramePixels(clicked)) << "a frame around the clicked cell";

  guitest::AnswerMenu(ID_MOVE_UP);
  ClickCell(2, PDF_COL_FILE_NAME, wxMOUSE_BTN_RIGHT, [&] { return Selected() == std::vector<int>{1}; });
  const wxImage moved = guitest::GrabWindow(frame_.get());
  EXPECT_TRUE(guitest::SaveScreenshot(frame_.get(), guitest::PictureDir() + "/osprey_after_move_up.png"));
  EXPECT_EQ(0, FramePixels(moved)) << "a frame around row " << Grid()->GetGridCursorRow() << " after Move Up";

  guitest::AnswerMenu(ID_DELETE);
  guitest::AnswerMessageBox(wxID_OK);
  ClickCell(1, PDF_COL_FILE_NAME, wxMOUSE_BTN_RIGHT, [&] { return AnyList()->GetRowCount() == 2; });
  guitest::Pump(50);
  const wxImage deleted = guitest::GrabWindow(frame_.get());
  EXPECT_TRUE(guitest::SaveScreenshot(frame_.get(), guitest::PictureDir() + "/osprey_after_delete.png"));
  EXPECT_EQ(0, FramePixels(deleted)) << "a frame around row " << Grid()->GetGridCursorRow() << " after Delete";
}

}  // namespace
