// Every edition frame as start-up makes it, one after the other in one
// process: created by its class name as a MainFrame, its panels on their
// rectangles, its list's columns and choices, its kind and hooks, its
// services for its life; the Word notices; the e-book edition's tabs.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/checkbox.h>

#include "editions_fixture.h"
#include "core/app_events.h"
#include "mouse_script.h"
#include "pdf_service.h"
#include "jobs/kind_hooks.h"
#include "window/base/vo_bitmap_button.h"
#include "window/base/vo_radio_button.h"
#include "window/base/tu_button.h"
#include "window/panel/output_window.h"
#include "window/panel/preview_window.h"
#include "window/panel/radio_bars.h"
#include "window/panel/start_window.h"
#include "window/panel/tu_menu_bar.h"
#include "window/panel/tu_page_range_window.h"
#include "window/toplevel/title_window.h"
#include "window/toplevel/tu_tool_bar.h"

namespace {

using frametest::MessageBoxes;
using frametest::Text;

// One panel a frame must hold: the id looked up under the frame and the rectangle its GetRect must
// equal, relative to the background window that parents it.
struct Panel {
  int id;
  wxRect rect;
};
// One file-list column, matched by position: the label text and the width GetColSize must return.
struct Column {
  std::string label;
  int width;
};

// One bit per global service pointer, so LiveServices can report the live set as one int; powers
// of two keep the services apart when OR-ed.
enum Services { PDF = 1, EPUB = 2, YARROW = 4, SORREL = 8, FOXGLOVE = 16 };

// The start-up state one edition must show, checked field by field by
// EachEditionLaysOutItsPanelsListAndKind.
struct Edition {
  std::string name;
  // True when the list must be a SelectWindowPDF with status column 5, a preview and a page range
  // panel; false for a SelectWindowEPUB with status column 4 and neither panel.
  bool pdfList;
  std::vector<Panel> panels;
  std::vector<Column> columns;
  // The list's choices in order, compared with GetChoices.
  std::vector<std::string> choices;
  // The value theProductHooks.kind must hold once the edition is open; zero where the edition is
  // expected to leave it zero.
  int kind;
  // Compared by address with theProductHooks.run.
  void (*run)(const wxArrayInt&);
  // Whether the output window shows its merge box.
  bool merge;
  // The OR of Services flags that must be live while the frame is open, exactly.
  int services;
};

// The PDF list family's panels, with the menu bar at y.
std::vector<Panel> PdfPanels(int menuY) {
  // Eight panels where only the menu bar's y varies (29 or 30 below); the file list starts at 104,
  // just inside the bottom of the 52-high tool bar at 54, and the preview and page range windows
  // share the right column at x 508.
  return {{ID_TITLE_WINDOW, {0, 0, 753, 28}},       {ID_MENU_BAR, {10, menuY, 742, 28}},
          {ID_TOOL_BAR, {10, 54, 496, 52}},         {ID_FILE_LIST, {10, 104, 496, 312}},
          {ID_OUTPUT_WINDOW, {10, 416, 620, 108}},  {ID_PREVIEW_WINDOW, {508, 54, 244, 236}},
          {ID_PAGE_RANGE_WINDOW, {508, 310, 244, 106}}, {ID_START_WINDOW, {648, 428, 93, 90}}};
}

// Six panels of the document family; caption height, output width and start window y vary, e.g.
// IBIS passes 26, 630, 430 and so gets a 28-high menu bar.
std::vector<Panel> DocumentPanels(int captionH, int outputW, int startY) {
  // The edition whose caption is 28 high has a menu bar 26 high.
  const int menuH = captionH == 28 ? 26 : 28;
  // The file list alone sits at x 8 and is 740 wide, two pixels left of the other panels' x 10.
  return {{ID_TITLE_WINDOW, {0, 0, 756, captionH}}, {ID_MENU_BAR, {10, 32, 742, menuH}},
          {ID_TOOL_BAR, {10, 56, 742, 52}},
          {ID_FILE_LIST, {8, 105, 740, 312}},       {ID_OUTPUT_WINDOW, {10, 416, outputW, 108}},
          {ID_START_WINDOW, {640, startY, 93, 90}}};
}

// Columns shared by every PDF-list edition but BITTERN, whose third column is 70 wide and whose
// fourth reads Conversion Mode; Status is index 5, the status column expected for a PDF list.
const std::vector<Column> kPdfColumns = {{"File Name", 101},  {"Size", 60},           {"Total Pages", 80},
                                         {"Output Type", 70}, {"Selected Page", 80}, {"Status", 90}};
// Status is index 4 here, the status column expected for the document list.
const std::vector<Column> kDocumentColumns = {
    {"File Name", 200}, {"Size", 100}, {"Output Type", 100}, {"Output Name", 150}, {"Status", 170}};

// Builds a fresh table on each call; its fourteen entries plus MainFrameOSPREY are the fifteen
// names the first test counts.
std::vector<Edition> Editions() {
  // FALCON alone has its own panel list, with a radio bar under the menu and the tool bar below
  // the file list, and alone expects four services.
  return {
      {"MainFrameFALCON",
       false,
       {{ID_TITLE_WINDOW, {0, 4, 756, 28}},
        {ID_MENU_BAR, {12, 34, 740, 28}},
        {ID_RADIO_BAR, {12, 62, 742, 68}},
        {ID_FILE_LIST, {12, 130, 740, 287}},
        {ID_TOOL_BAR, {13, 418, 740, 38}},
        {ID_OUTPUT_WINDOW, {10, 453, 598, 114}},
        {ID_START_WINDOW, {610, 453, 137, 70}}},
       {{"File Name", 200}, {"Size", 111}, {"Output Type", 111}, {"Output Name", 160}, {"Status", 168}},
       {"ePub"},
       KIND_HTML_TO_EPUB,
       RunHtmlToEpub,
       true,
       EPUB | PDF | YARROW | SORREL},
      {"MainFrameBITTERN",
       true,
       PdfPanels(29),
       {{"File Name", 101},
        {"Size", 60},
        {"Total Pages", 70},
        {"Conversion Mode", 80},
        {"Selected Page", 80},
        {"Status", 90}},
       {"Text Mode", "Image Mode"},
       KIND_PDF_TO_EPUB,
       RunPdfToEpub,
       false,
       PDF | YARROW},
      {"MainFrameDUNLIN", true, PdfPanels(30), kPdfColumns, {"HTML"}, 0, RunPdfToHtml, false, PDF},
      {"MainFrameAVOCET", true, PdfPanels(29), kPdfColumns, {"JPG", "TIF", "PNG", "BMP", "GIF"}, 0, RunPdfToImage,
       false, PDF},
      {"MainFrameLINNET", true, PdfPanels(30), kPdfColumns, {"Word"}, 0, RunPdfToWord, false, PDF},
      {"MainFrameGANNET", true, PdfPanels(29), kPdfColumns, {"Text"}, 0, RunPdfToText, false, PDF},
      {"MainFrameROOK", true, PdfPanels(30), kPdfColumns, {"Excel"}, 0, RunPdfToXls, false, PDF},
      {"MainFrameSISKIN", true, PdfPanels(30), kPdfColumns, {"PPT"}, 0, RunPdfToPpt, false, PDF},
      {"MainFrameIBIS", false, DocumentPanels(26, 630, 430), kDocumentColumns, {"ePub"}, 0, RunTxtToEpub, false,
       EPUB},
      {"MainFrameJACKDAW", false, DocumentPanels(28, 620, 430), kDocumentColumns, {"ePub"}, 0, RunHtmlToEpub, true,
       EPUB},
      {"MainFrameGODWIT", false, DocumentPanels(26, 620, 430), kDocumentColumns, {"ePub"}, KIND_WORD_TO_EPUB,
       RunWordToEpub, true, SORREL},
      {"MainFrameKESTREL", false, DocumentPanels(26, 620, 430), kDocumentColumns, {"ePub"}, 0, RunMobiToEpub, false,
       EPUB},
      {"MainFrameNUTHATCH", false, DocumentPanels(26, 620, 420), kDocumentColumns, {"PDF"}, KIND_MOBI_TO_PDF,
       RunMobiPdf, false, 0},
      {"MainFrameRUFF", false, DocumentPanels(26, 620, 420), kDocumentColumns, {"HTML"}, KIND_CHM_TO_HTML,
       RunChmToHtml, false, FOXGLOVE},
  };
}

// One flag per non-null service pointer, e.g. only the PDF and EPUB services alive gives 1 | 2 =
// 3; 0 means all five are null, as the tests expect once a frame is gone.
int LiveServices() {
  return (thePdfService ? PDF : 0) | (theEpubService ? EPUB : 0) | (theYarrowService ? YARROW : 0) |
         (theSorrelService ? SORREL : 0) | (theFoxgloveService ? FOXGLOVE : 0);
}

// Adds nothing to frametest::EditionTest; it only gives these tests their fixture name.
class EditionsTest : public frametest::EditionTest {};

// For each name, the wx class registry must know it with MainFrame as first base, the by-name
// factory must build that exact class, and deleting it must leave no service alive.
TEST_F(EditionsTest, EveryEditionIsAMainFrameCreatedByItsName) {
  std::vector<std::string> names = {"MainFrameOSPREY"};
  for (const Edition& edition : Editions()) names.push_back(edition.name);
  // Guards the table: adding or removing an edition must change this count as well.
  ASSERT_EQ(15u, names.size());
  for (const std::string& name : names) {
    wxClassInfo* info = wxClassInfo::FindClass(name);
    ASSERT_TRUE(info) << name;
    EXPECT_EQ("MainFrame", Text(info->GetBaseClassName1())) << name;
    EXPECT_TRUE(info->IsKindOf(wxCLASSINFO(MainFrame))) << name;
    wxString error;
    MainFrame* frame = CreateEditionFrame(name, &error);
    ASSERT_TRUE(frame) << name << ": " << Text(error);
    EXPECT_EQ(name, Text(frame->GetClassInfo()->GetClassName()));
    // Deleted directly, so its destructor has run before the service check below.
    delete frame;
    EXPECT_EQ(0, LiveServices()) << name;
  }
}

// Opens the editions one after another in one process; the Close and the checks ending each pass
// keep one edition's services and windows from reaching the next.
TEST_F(EditionsTest, EachEditionLaysOutItsPanelsListAndKind) {
  for (const Edition& e : Editions()) {
    SCOPED_TRACE(e.name);
    MainFrame* frame = OpenEdition(e.name);
    ASSERT_TRUE(frame);
    EXPECT_EQ(e.name, Text(frame->GetClassInfo()->GetClassName()));
    EXPECT_EQ(frame, wxTheApp->GetTopWindow());
    EXPECT_EQ(ID_MAIN_FRAME, frame->GetId());
    // Exact equality, so an extra service fails as surely as a missing one.
    EXPECT_EQ(e.services, LiveServices());
    if (e.services & PDF) {
      // The engine filled the table.
      EXPECT_TRUE(thePdfService && thePdfService->GetInfo);
    }

    // The theme's screen image sets the size: the client area and the background window must both
    // match it, and every panel hangs from that background.
    wxBitmap screen = ImageUtil::LoadThemeBitmap("image/screen1.png", wxBITMAP_TYPE_PNG);
    EXPECT_EQ(screen.GetSize(), frame->GetClientSize());
    wxWindow* back = wxWindow::FindWindowById(ID_BACKGROUND, frame);
    ASSERT_TRUE(back);
    EXPECT_EQ(wxRect(wxPoint(0, 0), screen.GetSize()), back->GetRect());
    for (const Panel& panel : e.panels) {
      wxWindow* window = wxWindow::FindWindowById(panel.id, frame);
      ASSERT_TRUE(window) << panel.id;
      EXPECT_EQ(panel.rect, window->GetRect()) << panel.id;
      // The family's theme covers every panel.
      EXPECT_TRUE(wxRect(screen.GetSize()).Contains(panel.rect)) << panel.id;
      EXPECT_EQ(back, window->GetParent()) << panel.id;
    }
    // Panels that must exist nowhere: the radio bar outside FALCON, and the preview and page range
    // windows outside the PDF-list editions.
    std::vector<int> absent;
    if (e.name != "MainFrameFALCON") absent.push_back(ID_RADIO_BAR);
    if (!e.pdfList) absent.insert(absent.end(), {ID_PREVIEW_WINDOW, ID_PAGE_RANGE_WINDOW});
    for (int id : absent) EXPECT_FALSE(wxWindow::FindWindowById(id)) << id;

    EXPECT_TRUE(Find<TitleWindow>(ID_TITLE_WINDOW));
    EXPECT_TRUE(Find<TuMenuBar>(ID_MENU_BAR));
    EXPECT_TRUE(Find<TuToolBar>(ID_TOOL_BAR));
    EXPECT_TRUE(Find<OutputWindow>(ID_OUTPUT_WINDOW));
    ASSERT_TRUE(Find<StartWindow>(ID_START_WINDOW));
    // Start and stop fit their panel.
    const wxSize button = Find<StartWindow>(ID_START_WINDOW)->GetButtonSize();
    EXPECT_TRUE(wxRect(Find<StartWindow>(ID_START_WINDOW)->GetSize()).Contains(wxRect(button))) << button.x;
    auto* output = Find<OutputWindow>(ID_OUTPUT_WINDOW);
    // GetRight is x + width - 1, so the open button's last column must be inside the panel's
    // width.
    EXPECT_LE(output->GetOpenButton()->GetRect().GetRight(), output->GetSize().x - 1);
    SelectWindow* list = AnyList();
    ASSERT_TRUE(list);
    // Exactly one of the two list classes must match, picked by pdfList.
    EXPECT_EQ(e.pdfList, list->IsKindOf(wxCLASSINFO(SelectWindowPDF)));
    EXPECT_EQ(!e.pdfList, list->IsKindOf(wxCLASSINFO(SelectWindowEPUB)));
    EXPECT_EQ(e.pdfList ? 5 : 4, list->GetStatusColumn());
    std::vector<std::string> choices;
    for (const wxString& choice : list->GetChoices()) choices.push_back(Text(choice));
    EXPECT_EQ(e.choices, choices);
    ASSERT_EQ(static_cast<int>(e.columns.size()), list->GetGrid()->GetNumberCols());
    for (size_t col = 0; col < e.columns.size(); ++col) {
      EXPECT_EQ(e.columns[col].label, Text(list->GetGrid()->GetColLabelValue(static_cast<int>(col)))) << col;
      EXPECT_EQ(e.columns[col].width, list->GetGrid()->GetColSize(static_cast<int>(col))) << col;
    }
    // The hooks are global, so these also catch hooks left over from the previous edition.
    EXPECT_EQ(e.kind, theProductHooks.kind);
    EXPECT_EQ(e.run, theProductHooks.run);
    // Each other hook must only be non-null; their values are not compared.
    EXPECT_TRUE(theProductHooks.rowInfo && theProductHooks.filter && theProductHooks.wildcards &&
                theProductHooks.extension && theProductHooks.accepts);
    EXPECT_EQ(e.merge, Find<OutputWindow>(ID_OUTPUT_WINDOW)->GetMergeBox()->IsShown());
    if (e.pdfList) {
      EXPECT_FALSE(Find<PreviewWindow>(ID_PREVIEW_WINDOW)->IsEnabled());
      EXPECT_TRUE(Find<TuPageRangeWindow>(ID_PAGE_RANGE_WINDOW));
    }
    // Only the document-family editions are held to this caption layout.
    if (!e.pdfList && e.name != "MainFrameFALCON") {
      auto* caption = Find<TitleWindow>(ID_TITLE_WINDOW);
      EXPECT_EQ(wxPoint(34, 8), caption->GetTitlePos());
      EXPECT_EQ(wxPoint(698, 8), caption->GetButtonsPos());
    }

    // A run's start and end switch the edition's panels.
    auto* tools = Find<TuToolBar>(ID_TOOL_BAR);
    // One disabled tool bar child is enough to make this false.
    auto toolsEnabled = [tools] {
      for (wxWindow* child : tools->GetChildren())
        if (!child->IsEnabled()) return false;
      return true;
    };
    // Sent straight to the frame's handler as a run would, so a busy list, disabled tools and a
    // disabled source radio are the frame's reaction, and the finished event must undo all three.
    wxCommandEvent started(EVT_CONVERSION_STARTED, ID_MAIN_FRAME);
    frame->GetEventHandler()->ProcessEvent(started);
    EXPECT_TRUE(list->IsBusy());
    EXPECT_FALSE(toolsEnabled());
    EXPECT_FALSE(Find<OutputWindow>(ID_OUTPUT_WINDOW)->GetSourceRadio()->IsEnabled());
    wxCommandEvent finished(EVT_CONVERSION_FINISHED, ID_MAIN_FRAME);
    frame->GetEventHandler()->ProcessEvent(finished);
    EXPECT_FALSE(list->IsBusy());
    EXPECT_TRUE(toolsEnabled());
    EXPECT_TRUE(Find<OutputWindow>(ID_OUTPUT_WINDOW)->GetSourceRadio()->IsEnabled());
    // The message with the first recorded assertion is only built when the list is not empty, so
    // front() is never read on an empty list.
    EXPECT_TRUE(guitest::Asserts().empty()) << guitest::Asserts().front();
    EXPECT_TRUE(guitest::SaveScreenshot(frame, guitest::PictureDir() + "/edition_" + e.name + "_idle.png"));

    // Before the next edition opens, no service and no file list may remain.
    Close();
    EXPECT_EQ(0, LiveServices());
    EXPECT_FALSE(wxWindow::FindWindowById(ID_FILE_LIST));
  }
  // No dialog of any kind may appear across all fourteen openings.
  EXPECT_TRUE(guitest::Dialogs().empty());
}

// The exact notice text, trailing newline included, that both notice tests compare.
const char kDocxOnly[] =
    "Only DOCX documents can be supported without MS Word installation. To convert DOC documents, please install MS "
    "Word firstly!\n";

// Passes run not installed, installed, not installed; each expects its own count after BeginTest,
// so the notice must come once per opening without the suite and never with it.
TEST_F(EditionsTest, GodwitTellsOnceThatOnlyDocxCanBeReadWithoutTheOfficeSuite) {
  for (bool installed : {false, true, false}) {
    SCOPED_TRACE(installed);
    guitest::BeginTest();
    SetWordInstalled(installed);
    // Queued before opening, because the notice appears while OpenEdition runs.
    if (!installed) guitest::AnswerMessageBox(wxID_OK);
    ASSERT_TRUE(OpenEdition("MainFrameGODWIT"));
    ASSERT_EQ(installed ? 0u : 1u, MessageBoxes().size());
    if (!installed) {
      EXPECT_EQ(kDocxOnly, MessageBoxes()[0].text);
      EXPECT_EQ("Tandrel Osprey", MessageBoxes()[0].caption);
      // Only the OK, Cancel and information bits are compared: OK and the icon must be set, Cancel
      // clear, other bits ignored.
      EXPECT_EQ(wxOK | wxICON_INFORMATION, MessageBoxes()[0].style & (wxOK | wxCANCEL | wxICON_INFORMATION));
    }
    // Without the suite only "docx" is accepted, with it "doc" too, and theWordInstalled mirrors
    // the flag as 1 or 0.
    EXPECT_EQ(installed, DomainProduct::IsSupported("doc"));
    EXPECT_TRUE(DomainProduct::IsSupported("docx"));
    EXPECT_EQ(installed ? 1 : 0, theWordInstalled);
    EXPECT_EQ(KIND_WORD_TO_EPUB, theProductHooks.kind);
    EXPECT_EQ(&RunWordToEpub, theProductHooks.run);
  }
}

// The e-book edition's tabs are TuButtons whose window ids are the KIND_ values themselves.
class FalconTest : public frametest::EditionTest {
 protected:
  TuButton* Tab(int kind) const { return dynamic_cast<TuButton*>(wxWindow::FindWindowById(kind)); }
  // A full pointer enter, press, release and leave, as a user's click makes.
  void Choose(int kind) { guitest::PlayMouse(Tab(kind), "enter down up leave"); }
  wxCheckBox* MergeBox() const { return Find<OutputWindow>(ID_OUTPUT_WINDOW)->GetMergeBox(); }
};

// The edition stays open over four passes; choosing the HTML tab first makes each pass enter the
// Word tab afresh, so the notice must come on every switch without the suite.
TEST_F(FalconTest, WordTabTellsEachTimeWhenOnlyDocxCanBeRead) {
  ASSERT_TRUE(OpenEdition("MainFrameFALCON"));
  for (bool installed : {false, false, true, false}) {
    SCOPED_TRACE(installed);
    guitest::BeginTest();
    SetWordInstalled(installed);
    Choose(KIND_HTML_TO_EPUB);
    // Queued after the HTML tab and before the Word tab, so it meets the notice the Word tab
    // raises.
    if (!installed) guitest::AnswerMessageBox(wxID_OK);
    Choose(KIND_WORD_TO_EPUB);
    EXPECT_TRUE(Tab(KIND_WORD_TO_EPUB)->IsChecked());
    ASSERT_EQ(installed ? 0u : 1u, MessageBoxes().size());
    if (!installed) {
      EXPECT_EQ(kDocxOnly, MessageBoxes()[0].text);
      EXPECT_EQ("Tandrel Osprey", MessageBoxes()[0].caption);
    }
    EXPECT_EQ(installed, DomainProduct::IsSupported("doc"));
    EXPECT_TRUE(DomainProduct::IsSupported("docx"));
    // The Word step follows this check, not an earlier one.
    EXPECT_EQ(installed ? 1 : 0, theWordInstalled);
    EXPECT_EQ(KIND_WORD_TO_EPUB, theProductHooks.kind);
  }
}

// Ticks the merge box under HTML, then walks the tabs, checking per tab the installed kind and
// run, the list's choices, the type column's label and the merge box.
TEST_F(FalconTest, TabsInstallTheirKindsAndTheMergeOptionFollows) {
  ASSERT_TRUE(OpenEdition("MainFrameFALCON"));
  EXPECT_TRUE(Tab(KIND_HTML_TO_EPUB)->IsChecked());
  EXPECT_TRUE(MergeBox()->IsShown());
  // The box ticked under HTML.
  MergeBox()->SetValue(true);
  // SetValue sends no checkbox event, so a matching event with int 1 is built and processed for
  // the frame to set theMergeOutput.
  wxCommandEvent click(wxEVT_CHECKBOX, MergeBox()->GetId());
  click.SetInt(1);
  click.SetEventObject(MergeBox());
  MergeBox()->GetEventHandler()->ProcessEvent(click);
  ASSERT_TRUE(theMergeOutput);

  // The PDF and HTML tabs come twice, so returning to a tab is checked as well as first arrival.
  struct Case {
    int tab;
    std::vector<std::string> choices;
    const char* label;
    void (*run)(const wxArrayInt&);
    bool merge;
  } cases[] = {
      {KIND_MOBI_TO_EPUB, {"ePub"}, "Output Type", RunMobiToEpub, false},
      {KIND_HTML_TO_EPUB, {"ePub"}, "Output Type", RunHtmlToEpub, true},
      {KIND_PDF_TO_EPUB, {"Text Mode", "Image Mode"}, "Conversion Mode", RunPdfToEpubAllPages, false},
      {KIND_WORD_TO_EPUB, {"ePub"}, "Output Type", RunWordToEpub, true},
      {KIND_TXT_TO_EPUB, {"ePub"}, "Output Type", RunTxtToEpub, false},
      {KIND_PDF_TO_EPUB, {"Text Mode", "Image Mode"}, "Conversion Mode", RunPdfToEpubAllPages, false},
      {KIND_HTML_TO_EPUB, {"ePub"}, "Output Type", RunHtmlToEpub, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tab);
    Choose(c.tab);
    EXPECT_TRUE(Tab(c.tab)->IsChecked());
    EXPECT_EQ(c.tab, theProductHooks.kind);
    EXPECT_EQ(c.run, theProductHooks.run);
    std::vector<std::string> choices;
    for (const wxString& choice : DocumentList()->GetChoices()) choices.push_back(Text(choice));
    EXPECT_EQ(c.choices, choices);
    // On the PDF tab this column's label turns to Conversion Mode.
    EXPECT_EQ(c.label, Text(DocumentList()->GetGrid()->GetColLabelValue(EPUB_COL_OUTPUT_TYPE)));
    EXPECT_EQ(c.merge, MergeBox()->IsShown());
    // The box keeps its tick while hidden; the run merges only where it shows.
    EXPECT_TRUE(MergeBox()->GetValue());
    // theMergeOutput follows the box's visibility, even though the tick stays set throughout.
    EXPECT_EQ(c.merge, theMergeOutput);
  }
  // Switching tabs must raise no dialog at all.
  EXPECT_TRUE(guitest::Dialogs().empty());
}

}  // namespace
