// The conversion-kind tab bars: the PDF bar's strip order, scrolling and
// arrows, kind changes sent before a tab shows checked, the EPUB bar's
// clear-list question, disabled tabs during a run, and pictures.
#include <vector>

#include <gtest/gtest.h>
#include <wx/uiaction.h>

#include "mouse_script.h"
#include "panel_test_frame.h"
#include "window/base/ru_grid.h"
#include "window/base/tu_button.h"
#include "window/base/vo_bitmap_button.h"
#include "window/panel/radio_bars.h"
#include "window/panel/select_window_epub.h"

namespace {

// The bar's place and size in the frame. MakeBar creates each bar at this position, and the first
// test expects the bar to take this size: the right arrow's right edge plus one equals the width
// of 480.
const wxRect kBarRect(10, 378, 480, 69);

class RadioBarTest : public paneltest::PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    // Records the id of each kind change, and whether the tab with that id already showed checked
    // when the event arrived. The tests expect false there, which proves the kind is sent before
    // the tab is checked. If no TuButton has that id, false is recorded.
    frame_->Bind(EVT_CONVERSION_TYPE_CHANGED, [this](wxCommandEvent& event) {
      auto* tab = dynamic_cast<TuButton*>(frame_->FindWindow(event.GetId()));
      changes_.push_back(event.GetId());
      checkedWhenSent_.push_back(tab && tab->IsChecked());
    });
    // Clear of the top-left corner, where other tests' windows may lie above ours.
    frame_->Move(500, 420);
    // The frame must be shown: tests check IsShown and also drive real pointer input at screen
    // positions.
    frame_->Show();
  }
  template <typename Bar>
  Bar* MakeBar() {
    // The bar is built in two steps, construction and then Create under the frame at kBarRect's
    // position. The pump lets layout and pending events settle before the caller inspects the
    // tabs.
    auto* bar = new Bar(paneltest::Piece(kBarRect));
    EXPECT_TRUE(bar->Create(frame_, ID_RADIO_BAR, kBarRect.GetPosition()));
    guitest::Pump(20);
    return bar;
  }
  PdfRadioBar* MakePdfBar() { return MakeBar<PdfRadioBar>(); }
  EpubRadioBar* MakeEpubBar() { return MakeBar<EpubRadioBar>(); }
  // A document list at its place, its rows probed as files of no pages.
  SelectWindowEPUB* MakeList() {
    auto* list = new SelectWindowEPUB(paneltest::Piece(paneltest::kFileListRect), frame_, ID_FILE_LIST,
                                      paneltest::kFileListRect.GetPosition(), paneltest::kFileListRect.GetSize(),
                                      wxTAB_TRAVERSAL | wxBORDER_NONE);
    list->AddColumn("File Name", 100);
    list->AddColumn("Status", 80);
    list->SetFileProbe([](const wxString& path) { return paneltest::ProbeRow(path, false, ""); });
    return list;
  }
  // Each tab's window id is its kind, so the lookup is a FindWindow on the kind. The result is
  // null when no TuButton has that id.
  TuButton* Tab(int kind) { return dynamic_cast<TuButton*>(frame_->FindWindow(kind)); }
  VoBitmapButton* Arrow(int id) { return dynamic_cast<VoBitmapButton*>(frame_->FindWindow(id)); }
  // The kinds of the shown tabs from left to right.
  std::vector<int> Strip(const std::vector<int>& kinds) {
    std::vector<std::pair<int, int>> shown;
    for (int kind : kinds)
      if (Tab(kind)->IsShown()) shown.push_back({Tab(kind)->GetPosition().x, kind});
    std::sort(shown.begin(), shown.end());
    std::vector<int> strip;
    for (auto& entry : shown) strip.push_back(entry.second);
    return strip;
  }
  // A full enter, down, up, leave sequence, so the tab sees a complete click rather than a bare
  // button event.
  void Click(wxWindow* window) { guitest::PlayMouse(window, "enter down up leave"); }

  // changes_ and checkedWhenSent_ grow together: index i of each describes the same event.
  std::vector<int> changes_;
  std::vector<bool> checkedWhenSent_;
};

// All five PDF kinds in group order. Only four tabs fit the strip at once, so one of them is
// always hidden.
const std::vector<int> kPdfKinds = {KIND_PDF_TO_HTML, KIND_PDF_TO_EPUB, KIND_PDF_TO_IMAGE, KIND_PDF_TO_WORD,
                                    KIND_PDF_TO_TEXT};

TEST_F(RadioBarTest, PdfStripFollowsTheGroupOrderFromX31) {
  PdfRadioBar* bar = MakePdfBar();
  EXPECT_EQ(kBarRect.GetSize(), bar->GetSize());
  EXPECT_EQ("panel", bar->GetName());
  // Tabs are assumed to share one width, taken from the EPUB tab. Tab i then starts at 31 + i ×
  // step, e.g. with step 100 at 31, 131, 231 and 331, to the right of the left arrow at (0, 0).
  const int step = Tab(KIND_PDF_TO_EPUB)->GetSize().x;
  ASSERT_GT(step, 0);
  EXPECT_EQ((std::vector<int>{KIND_PDF_TO_HTML, KIND_PDF_TO_EPUB, KIND_PDF_TO_IMAGE, KIND_PDF_TO_WORD}),
            Strip(kPdfKinds));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(wxPoint(31 + i * step, 0), Tab(Strip(kPdfKinds)[i])->GetPosition());
  EXPECT_TRUE(Tab(KIND_PDF_TO_HTML)->IsChecked());
  // At the start the first tab is in view, so left has nowhere to go; the fifth kind is hidden, so
  // right is enabled.
  EXPECT_FALSE(Arrow(ID_RADIOBAR_LEFT)->IsEnabled());
  EXPECT_TRUE(Arrow(ID_RADIOBAR_RIGHT)->IsEnabled());
  EXPECT_EQ(wxPoint(0, 0), Arrow(ID_RADIOBAR_LEFT)->GetPosition());
  EXPECT_EQ(kBarRect.width, Arrow(ID_RADIOBAR_RIGHT)->GetRect().GetRight() + 1);
  EXPECT_TRUE(guitest::SaveScreenshot(bar, guitest::PictureDir() + "/pdf_radio_bar.png"));
}

TEST_F(RadioBarTest, PdfArrowsScrollOneTabAndStopAtTheEnds) {
  MakePdfBar();
  // Arrow presses are sent straight to the arrows' handlers, so no pointer input is involved in
  // this test.
  wxCommandEvent right(wxEVT_BUTTON, ID_RADIOBAR_RIGHT), left(wxEVT_BUTTON, ID_RADIOBAR_LEFT);
  Arrow(ID_RADIOBAR_RIGHT)->GetEventHandler()->ProcessEvent(right);
  const std::vector<int> scrolled = {KIND_PDF_TO_EPUB, KIND_PDF_TO_IMAGE, KIND_PDF_TO_WORD, KIND_PDF_TO_TEXT};
  EXPECT_EQ(scrolled, Strip(kPdfKinds));
  EXPECT_TRUE(Arrow(ID_RADIOBAR_LEFT)->IsEnabled());
  EXPECT_FALSE(Arrow(ID_RADIOBAR_RIGHT)->IsEnabled());
  // HTML scrolled out of view keeps its check, and the kind is unchanged.
  EXPECT_TRUE(Tab(KIND_PDF_TO_HTML)->IsChecked());
  EXPECT_TRUE(changes_.empty());
  // A second right press at the end must leave the strip as it was, even though the event reaches
  // the handler while the arrow is disabled.
  Arrow(ID_RADIOBAR_RIGHT)->GetEventHandler()->ProcessEvent(right);
  EXPECT_EQ(scrolled, Strip(kPdfKinds));
  Arrow(ID_RADIOBAR_LEFT)->GetEventHandler()->ProcessEvent(left);
  EXPECT_EQ((std::vector<int>{KIND_PDF_TO_HTML, KIND_PDF_TO_EPUB, KIND_PDF_TO_IMAGE, KIND_PDF_TO_WORD}),
            Strip(kPdfKinds));
  EXPECT_FALSE(Arrow(ID_RADIOBAR_LEFT)->IsEnabled());
  EXPECT_TRUE(Arrow(ID_RADIOBAR_RIGHT)->IsEnabled());
}

TEST_F(RadioBarTest, PdfTabSendsItsKindBeforeItIsCheckedAndKeepsTheRows) {
  MakePdfBar();
  SelectWindowEPUB* list = MakeList();
  // AddFiles takes one text of paths, each ended by '|'.
  list->AddFiles(Make("a.pdf") + "|");
  ASSERT_EQ(1, list->GetRowCount());
  // Unlike the EPUB bar, the PDF bar changes kind without asking, and the list keeps its row.
  Click(Tab(KIND_PDF_TO_EPUB));
  EXPECT_EQ(std::vector<int>{KIND_PDF_TO_EPUB}, changes_);
  EXPECT_EQ(std::vector<bool>{false}, checkedWhenSent_);
  EXPECT_TRUE(Tab(KIND_PDF_TO_EPUB)->IsChecked());
  EXPECT_FALSE(Tab(KIND_PDF_TO_HTML)->IsChecked());
  EXPECT_EQ(1, list->GetRowCount());
  EXPECT_TRUE(guitest::Dialogs().empty());
  // The checked tab sends nothing.
  Click(Tab(KIND_PDF_TO_EPUB));
  EXPECT_EQ(1u, changes_.size());
}

TEST_F(RadioBarTest, DuringARunTabsIgnoreClicksWhileArrowsScroll) {
  PdfRadioBar* bar = MakePdfBar();
  // The bar is disabled, then real input goes to the centres of a tab and of the right arrow. The
  // pause after each move lets the pointer's arrival be handled before the click.
  bar->DisableTabs();
  guitest::Pump(20);
  wxUIActionSimulator input;
  const wxRect epub = Tab(KIND_PDF_TO_EPUB)->GetScreenRect();
  input.MouseMove(epub.x + epub.width / 2, epub.y + epub.height / 2);
  guitest::Pump(30);
  input.MouseClick();
  const wxRect arrow = Arrow(ID_RADIOBAR_RIGHT)->GetScreenRect();
  input.MouseMove(arrow.x + arrow.width / 2, arrow.y + arrow.height / 2);
  guitest::Pump(30);
  input.MouseClick();
  // Simulated input arrives through the event loop, so the test waits for the scroll instead of
  // checking at once.
  EXPECT_TRUE(guitest::RunUntil([&] { return !Tab(KIND_PDF_TO_HTML)->IsShown(); }));
  EXPECT_TRUE(changes_.empty());
  EXPECT_TRUE(Tab(KIND_PDF_TO_HTML)->IsChecked());
  bar->EnableTabs();
  EXPECT_TRUE(Tab(KIND_PDF_TO_EPUB)->IsEnabled());
}

// The EPUB bar with `rows` rows in its list; the answer to the question when
// one is expected.
struct ClearCase {
  int rows;
  int answer;  // wxID_OK, wxID_CANCEL, or 0 when no question comes
  // Whether the click is expected to change the kind, clear the list and move the check.
  bool changes;
};

TEST_F(RadioBarTest, EpubTabAsksBeforeClearingTheList) {
  // Three cases: an empty list changes the kind without a question, while three rows bring the
  // question. Cancel keeps the HTML tab and the rows; OK changes the kind and empties the list.
  const ClearCase cases[] = {{0, 0, true}, {3, wxID_CANCEL, false}, {3, wxID_OK, true}};
  for (const ClearCase& c : cases) {
    guitest::BeginTest();
    changes_.clear();
    checkedWhenSent_.clear();
    UseWordKind();
    EpubRadioBar* bar = MakeEpubBar();
    SelectWindowEPUB* list = MakeList();
    wxString files;
    for (int i = 0; i < c.rows; ++i) files += Make("row" + std::to_string(i) + ".docx") + "|";
    list->AddFiles(files);
    ASSERT_EQ(c.rows, list->GetRowCount());
    // The answer is queued before the click, because the question is shown modally inside the
    // click's handling.
    if (c.answer) guitest::AnswerMessageBox(c.answer);

    Click(Tab(KIND_MOBI_TO_EPUB));

    if (c.answer) {
      ASSERT_EQ(1u, guitest::Dialogs().size());
      const guitest::DialogRecord& question = guitest::Dialogs()[0];
      EXPECT_EQ("To change the conversion type, you need to clear all files in the list first. "
                "Are you sure you want to change it? ",
                question.text);
      EXPECT_EQ(paneltest::Text(GetMessageCaption()), question.caption);
      // Only these three flags are compared, so extra style bits in the question do not fail the
      // check.
      EXPECT_EQ(wxOK | wxCANCEL | wxICON_INFORMATION, question.style & (wxOK | wxCANCEL | wxICON_INFORMATION));
    } else {
      EXPECT_TRUE(guitest::Dialogs().empty());
    }
    if (c.changes) {
      EXPECT_EQ(std::vector<int>{KIND_MOBI_TO_EPUB}, changes_);
      EXPECT_EQ(std::vector<bool>{false}, checkedWhenSent_);
      EXPECT_TRUE(Tab(KIND_MOBI_TO_EPUB)->IsChecked());
      EXPECT_FALSE(Tab(KIND_HTML_TO_EPUB)->IsChecked());
      EXPECT_EQ(0, list->GetRowCount());
      // A read past the end of the list gives an empty path, which shows that row 0 is gone.
      EXPECT_EQ("", list->GetRowPath(0));
      if (c.rows) {
        // The grid is checked only when rows were added; an empty list never showed it in the
        // first place.
        EXPECT_FALSE(list->GetGrid()->IsShown());
      }
    } else {
      EXPECT_TRUE(changes_.empty());
      EXPECT_TRUE(Tab(KIND_HTML_TO_EPUB)->IsChecked());
      EXPECT_FALSE(Tab(KIND_MOBI_TO_EPUB)->IsChecked());
      EXPECT_EQ(c.rows, list->GetRowCount());
    }
    EXPECT_TRUE(guitest::EndTest());
    // Both windows are destroyed before the next case makes new ones under the same ids, so that
    // FindWindow finds only the next case's tabs.
    bar->Destroy();
    list->Destroy();
    guitest::Pump(20);
  }
}

TEST_F(RadioBarTest, EpubTabsSitSideBySideWithHtmlChecked) {
  EpubRadioBar* bar = MakeEpubBar();
  // The EPUB bar has no arrows, and its tabs start at x 0, each placed right after the previous
  // one in this screen order.
  const int order[] = {KIND_HTML_TO_EPUB, KIND_PDF_TO_EPUB, KIND_MOBI_TO_EPUB, KIND_TXT_TO_EPUB, KIND_WORD_TO_EPUB};
  int x = 0;
  for (int kind : order) {
    ASSERT_TRUE(Tab(kind)) << kind;
    EXPECT_EQ(wxPoint(x, 0), Tab(kind)->GetPosition()) << kind;
    x += Tab(kind)->GetSize().x;
  }
  EXPECT_TRUE(Tab(KIND_HTML_TO_EPUB)->IsChecked());
  // Group order: PDF, MOBI, HTML, Word, text.
  EXPECT_EQ(0, Tab(KIND_PDF_TO_EPUB)->GetIndex());
  EXPECT_EQ(2, Tab(KIND_HTML_TO_EPUB)->GetIndex());
  EXPECT_EQ(4, Tab(KIND_TXT_TO_EPUB)->GetIndex());
  bar->ShowWordTab(false);
  EXPECT_FALSE(Tab(KIND_WORD_TO_EPUB)->IsShown());
  bar->ShowWordTab(true);
  EXPECT_TRUE(guitest::SaveScreenshot(bar, guitest::PictureDir() + "/epub_radio_bar.png"));
}

}  // namespace
