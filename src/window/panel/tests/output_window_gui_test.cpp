// The output folder panel: its two modes, the folder of a row, Browse, Open
// and the merge box.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include "mouse_script.h"
#include "picture_checks.h"
#include "panel_test_frame.h"
#include "test_bitmaps.h"
#include "window/base/my_static_text.h"
#include "window/base/ru_grid.h"
#include "window/base/vo_bitmap_button.h"
#include "window/base/vo_radio_button.h"
#include "window/panel/output_window.h"
#include "window/panel/select_window_epub.h"

namespace {

using paneltest::DialogTexts;
using paneltest::Text;

// Each test gets a shown frame holding an OutputWindow and an EPUB file list at their rectangles
// from paneltest. The last output folder is set to an existing "out" subfolder of the test folder.
class OutputPanelTest : public paneltest::PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    UseWordKind();
    std::filesystem::create_directories(folder_ / "out");
    // The folder box starts with this value, as StartsInTheSourceFolderMode checks.
    theDomainConfig->SetLastOutputDir(Dir() + "/out");
    frame_->Show();
    const wxRect& r = paneltest::kOutputRect;
    output_ = new OutputWindow(paneltest::Piece(r), frame_, ID_OUTPUT_WINDOW, r.GetPosition(), r.GetSize());
    const wxRect& l = paneltest::kFileListRect;
    list_ = new SelectWindowEPUB(paneltest::Piece(l), frame_, ID_FILE_LIST, l.GetPosition(), l.GetSize(),
                                 wxTAB_TRAVERSAL | wxBORDER_NONE);
    // The fifth of the columns added below.
    list_->SetStatusColumn(EPUB_COL_STATUS);
    list_->AddChoice("EPUB");
    // Rows for added paths come from paneltest::ProbeRow.
    list_->SetFileProbe([](const wxString& path) { return paneltest::ProbeRow(path, false, ""); });
    // Five columns, 90 wide each, in the order of the EPUB_COL_* values.
    for (const char* label : {"File Name", "Size", "Output Type", "Output Name", "Status"}) list_->AddColumn(label, 90);
    // Lets pending events run before each test.
    guitest::Pump(20);
  }
  // The full hover, press, release and leave that a bitmap button needs in order to act.
  void Click(wxWindow* button) { guitest::PlayMouse(button, "enter down up leave"); }
  // Switches modes through a real click on the radio button, not by setting it.
  void UseCustomMode() {
    guitest::PlayMouse(output_->GetCustomRadio(), "down up");
    guitest::Pump(20);
  }

  OutputWindow* output_ = nullptr;
  SelectWindowEPUB* list_ = nullptr;
};

TEST_F(OutputPanelTest, StartsInTheSourceFolderMode) {
  EXPECT_TRUE(output_->GetSourceRadio()->IsChecked());
  EXPECT_FALSE(output_->GetCustomRadio()->IsChecked());
  EXPECT_FALSE(output_->IsCustomDir());
  EXPECT_EQ(Dir() + "/out", output_->GetFolderBox()->GetValue());
  EXPECT_FALSE(output_->GetFolderBox()->IsEnabled());
  EXPECT_FALSE(output_->GetBrowseButton()->IsEnabled());
  EXPECT_TRUE(output_->GetOpenButton()->IsEnabled());
  // The merge box starts hidden until ShowMergeOption.
  EXPECT_FALSE(output_->GetMergeBox()->IsShown());
  EXPECT_EQ(wxPoint(471, 67), output_->GetBrowseButton()->GetPosition());
  EXPECT_EQ(wxPoint(476 + 68, 67), output_->GetOpenButton()->GetPosition());
  EXPECT_EQ(wxPoint(435, 40), output_->GetMergeBox()->GetPosition());
  output_->ShowMergeOption();
  guitest::Pump(20);
  // The screenshot is taken after the merge box has been shown.
  EXPECT_TRUE(guitest::SaveScreenshot(output_, guitest::PictureDir() + "/output_panel_source_mode.png"));
}

TEST_F(OutputPanelTest, TheCaptionIsASkinnedTextOverItsPieceOfThePanel) {
  MyStaticText* caption = nullptr;
  // The caption is found among the panel's children by its text.
  for (wxWindow* child : output_->GetChildren())
    if (auto* text = dynamic_cast<MyStaticText*>(child))
      if (text->GetText() == "Output Folder") caption = text;
  ASSERT_TRUE(caption);
  EXPECT_EQ(ID_OUTPUT_DIR, caption->GetId());
  EXPECT_EQ(wxRect(40, 10, 100, 20), caption->GetRect());
  EXPECT_EQ(nullptr, caption->GetWindowToMove());
  ASSERT_TRUE(caption->GetBackgroundBitmap());
  // Its background is the panel's skin where it stands.
  const wxImage piece = caption->GetBackgroundBitmap()->ConvertToImage();
  const wxImage skin = output_->GetBackground()->ConvertToImage();
  ASSERT_EQ(wxSize(100, 20), piece.GetSize());
  // Two opposite corners and one inner point of the caption's background must match the panel
  // skin, offset by the caption's place (40, 10).
  for (wxPoint p : {wxPoint(0, 0), wxPoint(99, 19), wxPoint(50, 3)})
    EXPECT_EQ(guitest::PixelAt(skin, 40 + p.x, 10 + p.y), guitest::PixelAt(piece, p.x, p.y)) << p.x << "," << p.y;
  // On the screen: the words in the bold GUI font and the window text colour
  // from the caption's corner, and the skin everywhere else in its place.
  guitest::Pump(50);
  const wxImage picture = guitest::GrabWindow(output_);
  ASSERT_TRUE(picture.IsOk());
  const wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold();
  wxBitmap measure(1, 1);
  wxMemoryDC dc(measure);
  dc.SetFont(font);
  // The words' rectangle is measured with the same bold GUI font, starting at the caption's
  // corner.
  const wxRect words(wxPoint(40, 10), dc.GetTextExtent("Output Folder"));
  EXPECT_TRUE(guitest::ShowsText(picture, skin, wxPoint(0, 0), words, "Output Folder", font,
                                 wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT)));
  // Everything in the caption's rectangle except the words shows the skin only.
  EXPECT_TRUE(guitest::ShowsOnlyBackground(picture, skin, wxPoint(0, 0), wxRect(40, 10, 100, 20), {words}));
}

TEST_F(OutputPanelTest, TheFolderOfARowInBothModes) {
  list_->AddFiles(Make("a.docx") + "|");
  // The four pieces are path, name, size and an empty field; this path names no folder.
  list_->AddRow(wxSplit("plain.docx|plain.docx|1B|", '|', '\0'));
  EXPECT_EQ(Dir(), output_->GetOutputDir(0));
  // The folder-less row and the missing row 5 both give "" in source mode.
  EXPECT_EQ("", output_->GetOutputDir(1));
  EXPECT_EQ("", output_->GetOutputDir(5));
  UseCustomMode();
  EXPECT_TRUE(output_->IsCustomDir());
  EXPECT_TRUE(output_->GetBrowseButton()->IsEnabled());
  EXPECT_TRUE(output_->GetFolderBox()->IsEnabled());
  // In custom mode every row, even one that does not exist, gets the chosen folder.
  for (int row : {0, 1, 5}) EXPECT_EQ(Dir() + "/out", output_->GetOutputDir(row));
  EXPECT_TRUE(guitest::SaveScreenshot(output_, guitest::PictureDir() + "/output_panel_custom_mode.png"));
  guitest::PlayMouse(output_->GetSourceRadio(), "down up");
  guitest::Pump(20);
  EXPECT_FALSE(output_->IsCustomDir());
  EXPECT_FALSE(output_->GetBrowseButton()->IsEnabled());
}

TEST_F(OutputPanelTest, OpenInSourceModeOpensTheLowestSelectedRowsFolder) {
  Click(output_->GetOpenButton());
  // With no rows, Open opens nothing.
  EXPECT_TRUE(guitest::OpenedFolders().empty());  // no rows
  std::filesystem::create_directories(folder_ / "b");
  list_->AddFiles(Make("a.docx") + "|" + Make("b/b.docx") + "|" + Make("c.docx") + "|");
  // With no row selected this click opens Dir().
  Click(output_->GetOpenButton());
  list_->GetGrid()->SelectRow(2);
  list_->GetGrid()->SelectRow(1, true);
  Click(output_->GetOpenButton());
  // With rows 2 and 1 selected, the lowest, row 1 in folder b, is opened.
  EXPECT_EQ((std::vector<std::string>{Text(Dir()), Text(Dir() + "/b")}), guitest::OpenedFolders());
}

TEST_F(OutputPanelTest, OpenInCustomModeOpensOnlyAFolder) {
  UseCustomMode();
  Click(output_->GetOpenButton());
  EXPECT_EQ(std::vector<std::string>{Text(Dir() + "/out")}, guitest::OpenedFolders());
  const wxString file = Make("file.txt");
  // An empty box, a file and a missing path are each refused with a message; the answer to the box
  // is queued before the click.
  for (const wxString& box : {wxString(), file, Dir() + "/missing"}) {
    SCOPED_TRACE(Text(box));
    output_->GetFolderBox()->SetValue(box);
    guitest::AnswerMessageBox(wxID_OK);
    Click(output_->GetOpenButton());
    ASSERT_FALSE(guitest::Dialogs().empty());
    EXPECT_EQ("Output directory doesn't exist.", guitest::Dialogs().back().text);
    EXPECT_EQ(Text(GetMessageCaption()), guitest::Dialogs().back().caption);
  }
  // Only the first click, with the real folder, opened anything.
  EXPECT_EQ(1u, guitest::OpenedFolders().size());
}

TEST_F(OutputPanelTest, BrowseKeepsTheChosenFolderAsItIsAndDoesNotChangeTheMode) {
  UseCustomMode();
  // The dialog's answer is queued before Browse is clicked; the backslash must come back
  // unchanged.
  guitest::AnswerDirDialog(wxID_OK, "/media/back\\slash");
  Click(output_->GetBrowseButton());
  ASSERT_EQ(1u, guitest::Dialogs().size());
  EXPECT_EQ("Select a output folder", guitest::Dialogs()[0].text);
  EXPECT_EQ("/media/back\\slash", output_->GetFolderBox()->GetValue());
  EXPECT_EQ("/media/back\\slash", theDomainConfig->GetLastOutputDir());
  // Cancel leaves both the box and the stored folder as they were.
  guitest::AnswerDirDialog(wxID_CANCEL, "/elsewhere");
  Click(output_->GetBrowseButton());
  EXPECT_EQ("/media/back\\slash", output_->GetFolderBox()->GetValue());
  EXPECT_TRUE(output_->IsCustomDir());
}

TEST_F(OutputPanelTest, AfterARunInSourceModeBrowseStaysOffAndTheModeStays) {
  // The run's disabling reaches both mode radios.
  output_->DisableControls();
  EXPECT_FALSE(output_->GetSourceRadio()->IsEnabled());
  EXPECT_FALSE(output_->GetCustomRadio()->IsEnabled());
  output_->EnableControls();
  // Browse serves the chosen folder only.
  EXPECT_FALSE(output_->GetBrowseButton()->IsEnabled());
  EXPECT_FALSE(output_->GetFolderBox()->IsEnabled());
  EXPECT_FALSE(output_->IsCustomDir());
}

TEST_F(OutputPanelTest, TheMergeBoxAndItsFlag) {
  // The flag follows SetMerge even while the box is hidden.
  output_->SetMerge(true);  // hidden, still set
  EXPECT_TRUE(theMergeOutput);
  EXPECT_TRUE(output_->IsMergeChecked());
  output_->HideMergeOption();
  EXPECT_TRUE(theMergeOutput);
  output_->GetMergeBox()->Enable();
  output_->DisableControls();
  // DisableControls leaves a hidden merge box's enabled state as it was.
  EXPECT_TRUE(output_->GetMergeBox()->IsEnabled());  // hidden: left alone
  output_->ShowMergeOption();
  output_->DisableControls();
  EXPECT_FALSE(output_->GetMergeBox()->IsEnabled());
  output_->EnableControls();
  EXPECT_TRUE(output_->GetMergeBox()->IsEnabled());
  output_->GetMergeBox()->SetValue(false);
  // A checkbox event sent to the unchecked box must clear theMergeOutput.
  wxCommandEvent click(wxEVT_CHECKBOX, ID_OUTPUT_MERGE);
  click.SetEventObject(output_->GetMergeBox());
  output_->GetMergeBox()->GetEventHandler()->ProcessEvent(click);
  EXPECT_FALSE(theMergeOutput);
}

// Built outside the fixture, so the merge position can be set before Create places the box.
TEST(OutputPanelPosition, TheMergeBoxGoesWhereItWasToldBeforeCreate) {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "output");
  OutputWindow* output = new OutputWindow;
  output->SetMergePos(300, 10);
  output->Create(new wxBitmap(620, 114), frame, ID_OUTPUT_WINDOW, wxPoint(0, 0), wxSize(620, 114));
  EXPECT_EQ(wxPoint(300, 10), output->GetMergeBox()->GetPosition());
  // Pumping lets the destroyed frame actually be deleted before the test ends.
  frame->Destroy();
  guitest::Pump(20);
}

}  // namespace
