// The file grid's selection rules and the status cell renderers.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include "gui_test_support.h"
#include "window/base/ru_grid.h"
#include "window/base/tu_grid_cell_renderer.h"

namespace {

// Six rows of 20 px and no row labels, so the middle of row r is at y = r * 20 + 10 in the cell
// window.
class GridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_ = new wxFrame(nullptr, wxID_ANY, "grid", wxPoint(0, 0), wxSize(520, 300));
    grid_ = new RuGrid(frame_, wxID_ANY, wxPoint(0, 0), wxSize(500, 260));
    grid_->CreateGrid(6, 3);
    // Rows mode makes a click select the whole row, which Selected reports by row number.
    grid_->SetSelectionMode(wxGrid::wxGridSelectRows);
    grid_->SetRowLabelSize(0);
    grid_->SetColLabelSize(20);
    for (int row = 0; row < 6; ++row) grid_->SetRowSize(row, 20);
    frame_->Show();
    guitest::Pump(50);
  }
  void TearDown() override {
    frame_->Destroy();
    guitest::Pump(20);
  }

  // A press on the cell window at the middle of a row (or below the rows).
  void Press(int row, bool ctrl) {
    // Presses go straight to the cell window, where the grid handles mouse input, rather than to
    // the grid itself.
    wxWindow* cells = grid_->GetGridWindow();
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetEventObject(cells);
    // Converts the row's logical place to window coordinates, so on a scrolled grid the press
    // still finds its row: row 20 at logical y 410 with the view 300 px down lands at y 110.
    wxPoint at = grid_->CalcScrolledPosition(wxPoint(30, row * 20 + 10));
    down.m_x = at.x;
    down.m_y = at.y;
    // The press says the left button is down, as a real press would.
    down.m_leftDown = true;
    down.SetControlDown(ctrl);
    cells->GetEventHandler()->ProcessEvent(down);
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetEventObject(cells);
    up.m_x = at.x;
    up.m_y = at.y;
    up.SetControlDown(ctrl);
    cells->GetEventHandler()->ProcessEvent(up);
    // Lets events the grid queued while handling the click run before the selection is read.
    guitest::Pump(10);
  }

  std::vector<int> Selected() const {
    std::vector<int> rows;
    // Rows come in the order they were selected, each once, as the expectations below show with 2,
    // 0, 3, 4.
    for (int row : grid_->GetAllSelectedRows()) rows.push_back(row);
    return rows;
  }

  wxFrame* frame_ = nullptr;
  RuGrid* grid_ = nullptr;
};

TEST_F(GridTest, OneSelectedRowIsReportedOnce) {
  EXPECT_TRUE(Selected().empty());
  grid_->SelectRow(2);
  EXPECT_EQ(std::vector<int>{2}, Selected());
  grid_->SelectRow(0, true);
  grid_->SelectBlock(3, 0, 4, 2, true);
  EXPECT_EQ((std::vector<int>{2, 0, 3, 4}), Selected());
  // Rows 2 and 3 are already selected, so the overlapping block adds nothing and repeats none.
  grid_->SelectBlock(2, 0, 3, 2, true);  // overlaps rows already selected
  EXPECT_EQ((std::vector<int>{2, 0, 3, 4}), Selected());
}

TEST_F(GridTest, ClicksSelectToggleAndClear) {
  Press(1, false);
  EXPECT_EQ(std::vector<int>{1}, Selected());
  Press(3, true);
  EXPECT_EQ((std::vector<int>{1, 3}), Selected());
  Press(1, true);
  EXPECT_EQ(std::vector<int>{3}, Selected());
  Press(4, false);
  EXPECT_EQ(std::vector<int>{4}, Selected());
  // Row 9 lies at y 190, below the six rows that end at 120, so the click clears the selection.
  Press(9, false);  // below the last row
  EXPECT_TRUE(Selected().empty());
}

TEST_F(GridTest, ClicksOnAScrolledGridFindTheirRow) {
  grid_->AppendRows(40);
  for (int row = 0; row < grid_->GetNumberRows(); ++row) grid_->SetRowSize(row, 20);
  grid_->SetScrollRate(10, 10);
  // Scroll counts in scroll units: 30 units of 10 px is 300 px.
  grid_->Scroll(0, 30);  // 300 pixels down
  guitest::Pump(20);
  // Makes sure the view really moved, or the press below would not test scrolled coordinates.
  ASSERT_GT(grid_->GetViewStart().y, 0);
  Press(20, false);
  EXPECT_EQ(std::vector<int>{20}, Selected());
}

TEST_F(GridTest, BorrowedWorkersKeepTheGridsReferences) {
  auto* renderer = new TuGridCellRenderer;
  grid_->SetCellRenderer(1, 2, renderer);
  // Borrowing must leave the reference count as it was, so the caller must not DecRef what it
  // borrowed.
  int before = renderer->GetRefCount();
  EXPECT_EQ(renderer, grid_->BorrowCellRenderer(1, 2));
  EXPECT_EQ(before, renderer->GetRefCount());
  EXPECT_NE(nullptr, grid_->BorrowCellEditor(1, 2));
  // Row 6 and column 3 are one past the 6 x 3 grid, and row -1 is below it; each gives null.
  EXPECT_EQ(nullptr, grid_->BorrowCellRenderer(6, 0));
  EXPECT_EQ(nullptr, grid_->BorrowCellRenderer(0, 3));
  EXPECT_EQ(nullptr, grid_->BorrowCellEditor(-1, 0));
}

TEST(TuGridCellRendererTest, CloneIsAStatusRendererWithTheSameValues) {
  TuGridCellRenderer renderer;
  renderer.percent = 37;
  renderer.SetText("37%");
  renderer.SetColour(wxColour(1, 2, 3));
  wxGridCellRenderer* clone = renderer.Clone();
  auto* copy = dynamic_cast<TuGridCellRenderer*>(clone);
  ASSERT_NE(nullptr, copy);
  EXPECT_EQ(37, copy->percent);
  EXPECT_EQ("37%", copy->GetText());
  EXPECT_EQ(wxColour(1, 2, 3), copy->GetColour());
  // Clone's result carries its own reference, which the caller releases with DecRef.
  clone->DecRef();
  wxGridCellRenderer* regular = TuRegularCellRenderer().Clone();
  EXPECT_NE(nullptr, dynamic_cast<TuRegularCellRenderer*>(regular));
  regular->DecRef();
}

// Draws the cell (0, 0) of a grid into a bitmap of the cell's size.
wxImage DrawCell(RuGrid* grid, wxGridCellRenderer& renderer, int width) {
  // 20 px high, the height of a grid row.
  wxBitmap bitmap(width, 20);
  {
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    // GetOrCreateCellAttr hands back a reference the caller must release, hence the DecRef after
    // drawing.
    wxGridCellAttr* attr = grid->GetOrCreateCellAttr(0, 0);
    renderer.Draw(*grid, *attr, dc, wxRect(0, 0, width, 20), 0, 0, false);
    attr->DecRef();
  }
  return bitmap.ConvertToImage();
}

// IsBar matches the green bar colour (40, 200, 90); IsDark matches the outline and the text.
bool IsBar(const wxImage& image, int x, int y) { return image.GetGreen(x, y) > 150 && image.GetRed(x, y) < 80; }
bool IsDark(const wxImage& image, int x, int y) { return image.GetRed(x, y) < 100 && image.GetGreen(x, y) < 100; }

struct BarCase {
  int percent, width, barWidth;
};

void PrintTo(const BarCase& c, std::ostream* os) { *os << c.percent << "percent_of_" << c.width; }

class BarWidth : public GridTest, public ::testing::WithParamInterface<BarCase> {};

// The bar is percent * width / 100 cut to a whole pixel: 33 % of 91 is 30.03, so 30.
TEST_P(BarWidth, IsTheTruncatedShareOfTheCell) {
  const BarCase& c = GetParam();
  TuGridCellRenderer renderer;
  renderer.percent = c.percent;
  renderer.SetColour(wxColour(40, 200, 90));
  wxImage cell = DrawCell(grid_, renderer, c.width);
  int bar = 0;
  // The outline sits on the bar's edge pixels; count from the left on a row
  // inside the bar.
  while (bar < c.width && (IsBar(cell, bar, 10) || IsDark(cell, bar, 10))) ++bar;
  EXPECT_EQ(c.barWidth, bar);
}

INSTANTIATE_TEST_SUITE_P(Cases, BarWidth,
                         ::testing::Values(BarCase{0, 90, 0}, BarCase{50, 90, 45}, BarCase{33, 91, 30},
                                           BarCase{100, 90, 90}));

TEST_F(GridTest, StatusTextIsAtTheTopLeftWhateverTheCellsAlignment) {
  grid_->SetColSize(0, 120);
  grid_->SetCellValue(0, 0, "R");
  // The cell itself is right-aligned and centred, which the status text must ignore.
  grid_->SetCellAlignment(0, 0, wxALIGN_RIGHT, wxALIGN_CENTRE);
  TuGridCellRenderer renderer;
  renderer.SetText("Fail");
  wxImage cell = DrawCell(grid_, renderer, 120);
  int leftDark = 0, rightDark = 0, lowDark = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 120; ++x) {
      if (!IsDark(cell, x, y)) continue;
      if (x < 40) ++leftDark;
      if (x > 100) ++rightDark;
      // lowDark counts dark pixels in the bottom three rows of the left part, where text hung from
      // the top never reaches.
      if (x < 40 && y > 16) ++lowDark;
    }
  EXPECT_GT(leftDark, 10);   // "Fail" at the left
  EXPECT_GT(rightDark, 3);   // the cell's own "R" keeps its right alignment
  EXPECT_EQ(0, lowDark);     // and the status text hangs from the top
}

TEST_F(GridTest, PictureOfThreeStatusCells) {
  grid_->DeleteRows(3, 3);
  grid_->SetColLabelValue(0, "File Name");
  grid_->SetColLabelValue(1, "Size");
  grid_->SetColLabelValue(2, "Status");
  grid_->SetColSize(0, 160);
  grid_->SetColSize(1, 70);
  grid_->SetColSize(2, 90);
  const char* names[] = {"report.pdf", "manual.pdf", "broken.pdf"};
  const char* sizes[] = {"1.2MB", "640.0KB", "12.0KB"};
  for (int row = 0; row < 3; ++row) {
    grid_->SetCellValue(row, 0, names[row]);
    grid_->SetCellValue(row, 1, sizes[row]);
    auto* renderer = new TuGridCellRenderer;
    renderer->SetColour(wxColour(47, 127, 234));
    grid_->SetCellRenderer(row, 2, renderer);
  }
  grid_->SetCellValue(0, 2, "Not Converted");
  grid_->SetCellValue(1, 2, " ");
  // The renderers set in the loop above are TuGridCellRenderer, which is what makes this cast
  // hold.
  auto* converting = static_cast<TuGridCellRenderer*>(grid_->BorrowCellRenderer(1, 2));
  converting->percent = 37;
  converting->SetText("37%");
  grid_->SetCellValue(2, 2, " ");
  static_cast<TuGridCellRenderer*>(grid_->BorrowCellRenderer(2, 2))->SetText("Fail");
  // The renderer was changed after it was set, so the cell is refreshed to draw with the new
  // values.
  grid_->RefreshCell(1, 2);
  grid_->ForceRefresh();

  wxImage shot = guitest::GrabWindow(grid_);
  ASSERT_TRUE(shot.IsOk());
  EXPECT_TRUE(shot.SaveFile(wxString::FromUTF8(guitest::PictureDir()) + "/status_cells.png", wxBITMAP_TYPE_PNG));
  // The bar: 37 % of 90 is 33 pixels from the status column's left edge.
  wxRect cell = grid_->CellToRect(1, 2);
  wxPoint origin = grid_->GetGridWindow()->GetPosition() + cell.GetPosition();
  // Four pixels above the cell's bottom is a row inside the bar.
  int y = origin.y + cell.height - 4;
  // Pixel 20 lies inside the 33 px bar and shows its colour, while pixel 40 lies past it.
  EXPECT_EQ(47, shot.GetRed(origin.x + 20, y));
  EXPECT_EQ(234, shot.GetBlue(origin.x + 20, y));
  EXPECT_NE(234, shot.GetBlue(origin.x + 40, y));
}

}  // namespace
