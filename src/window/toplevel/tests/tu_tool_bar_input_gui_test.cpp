// The toolbar: its four buttons laid out from the origin, the list commands
// queued (never processed at once), the add-folder button's dialog and scan,
// disabling during a run, and a picture.
#include <fstream>
#include <optional>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "core/domain_config.h"
#include "core/domain_product.h"
#include "core/image_util.h"
#include "core/window_ids.h"
#include "fresh_program_state.h"
#include "gui_test_support.h"
#include "core/app_events.h"
#include "mouse_script.h"
#include "picture_checks.h"
#include "staged_theme.h"
#include "test_folder.h"
#include "window/base/vo_bitmap_button.h"
#include "window/toplevel/tu_tool_bar.h"

namespace {

class ToolBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state_.emplace(folder_.path());
    theProductHooks.filter = GetPdfToHtmlFilter;
    theProductHooks.wildcards = GetPdfToHtmlWildcards;
    theProductHooks.accepts = IsPdfToHtmlFile;
    theDomainConfig->SetLastConvertDir("/start/here");
    // Clear of the top-left corner, where other tests' windows may lie above ours.
    frame_ = new wxFrame(nullptr, wxID_ANY, "toolbar", wxPoint(660, 800), wxSize(600, 200));
    list_ = new wxWindow(frame_, ID_FILE_LIST, wxPoint(0, 80), wxSize(600, 100));
    list_->Bind(wxEVT_MENU, [this](wxCommandEvent& e) { commands_.push_back(e.GetId()); });
    list_->Bind(EVT_ADD_FILES, [this](wxCommandEvent& e) { added_.push_back(e.GetString()); });
    wxBitmap* background = new wxBitmap(ImageUtil::CopySubBitmap(ImageUtil::LoadThemeBitmap("image/screen1.png", wxBITMAP_TYPE_PNG), 0, 60, 600, 54));
    bar_ = new TuToolBar(background, frame_, ID_TOOL_BAR, wxPoint(0, 0), wxSize(600, 54));
    frame_->Show();
    guitest::Pump(50);
  }
  void TearDown() override {
    // The frame goes at idle time; until then its list and buttons would be
    // found by id in the next test's window.
    wxWeakRef<wxFrame> gone(frame_);
    frame_->Destroy();
    EXPECT_TRUE(guitest::RunUntil(
        [&gone] {
          if (wxTheApp) wxTheApp->ProcessIdle();
          return !gone;
        },
        5000));
    guitest::Pump(20);
    state_.reset();
  }
  VoBitmapButton* Button(int id) { return dynamic_cast<VoBitmapButton*>(bar_->FindWindow(id)); }

  guitest::StagedTheme theme_;
  TempFolder folder_;
  std::optional<guitest::FreshProgramState> state_;
  wxFrame* frame_ = nullptr;
  wxWindow* list_ = nullptr;
  TuToolBar* bar_ = nullptr;
  std::vector<int> commands_;
  std::vector<wxString> added_;
};

TEST_F(ToolBarTest, ButtonsFollowEachOtherFromTheOrigin) {
  int x = 13;
  for (int id : {ID_TOOL_ADD_FILE, ID_TOOL_ADD_FOLDER, ID_TOOL_DELETE, ID_TOOL_CLEAR_ALL}) {
    VoBitmapButton* button = Button(id);
    ASSERT_TRUE(button) << id;
    EXPECT_EQ(wxPoint(x, 10), button->GetPosition()) << id;
    EXPECT_GT(button->GetSize().x, 0);
    x += button->GetSize().x + 4;
  }
  EXPECT_EQ("panel", bar_->GetName());
}

TEST_F(ToolBarTest, ListCommandsAreQueuedToTheFileList) {
  for (int id : {ID_TOOL_ADD_FILE, ID_TOOL_DELETE, ID_TOOL_CLEAR_ALL}) guitest::PlayMouse(Button(id), "enter down up");
  EXPECT_TRUE(commands_.empty());  // queued, not processed
  guitest::RunUntil([&] { return commands_.size() == 3; });
  EXPECT_EQ((std::vector<int>{ID_ADD_FILE, ID_DELETE, ID_CLEAR_ALL}), commands_);
}

TEST_F(ToolBarTest, AddFolderAsksFromTheLastFolderAndScansTheChoice) {
  std::ofstream(folder_ / "a.pdf") << "%PDF";
  std::ofstream(folder_ / "b.txt") << "x";
  guitest::AnswerDirDialog(wxID_OK, wxString::FromUTF8(folder_.path()));
  guitest::PlayMouse(Button(ID_TOOL_ADD_FOLDER), "enter down up");
  ASSERT_EQ(1u, guitest::Dialogs().size());
  EXPECT_EQ("Select a folder", guitest::Dialogs()[0].text);
  // Saved before the scan starts.
  EXPECT_EQ(wxString::FromUTF8(folder_.path()), theDomainConfig->GetLastConvertDir());
  ASSERT_TRUE(guitest::RunUntil([&] { return !added_.empty(); }));
  EXPECT_EQ(wxString::FromUTF8(folder_ / "a.pdf") + "|", added_[0]);
  EXPECT_TRUE(commands_.empty());
}

TEST_F(ToolBarTest, CancelledFolderDialogChangesNothing) {
  guitest::AnswerDirDialog(wxID_CANCEL);
  guitest::PlayMouse(Button(ID_TOOL_ADD_FOLDER), "enter down up");
  guitest::Pump(100);
  EXPECT_EQ("/start/here", theDomainConfig->GetLastConvertDir());
  EXPECT_TRUE(added_.empty());
}

TEST_F(ToolBarTest, DisabledButtonsSendNothing) {
  bar_->DisableButtons();
  // Real clicks: the toolkit keeps them from a disabled window.
  wxUIActionSimulator input;
  for (int id : {ID_TOOL_ADD_FILE, ID_TOOL_DELETE, ID_TOOL_CLEAR_ALL}) {
    EXPECT_FALSE(Button(id)->IsEnabled());
    wxRect rect = Button(id)->GetScreenRect();
    input.MouseMove(rect.GetLeft() + rect.width / 2, rect.GetTop() + rect.height / 2);
    guitest::Pump(30);
    input.MouseClick();
    guitest::Pump(30);
  }
  EXPECT_FALSE(Button(ID_TOOL_ADD_FOLDER)->IsEnabled());
  guitest::Pump(50);
  EXPECT_TRUE(commands_.empty());
  bar_->EnableButtons();
  EXPECT_TRUE(Button(ID_TOOL_DELETE)->IsEnabled());
  // Away and back, so the enabled button sees the pointer enter before the click.
  const wxRect clear = Button(ID_TOOL_CLEAR_ALL)->GetScreenRect();
  input.MouseMove(clear.GetLeft() + clear.width / 2, clear.GetBottom() + 40);
  guitest::Pump(100);
  input.MouseMove(clear.GetLeft() + clear.width / 2, clear.GetTop() + clear.height / 2);
  EXPECT_TRUE(guitest::RunUntil([&] { return Button(ID_TOOL_CLEAR_ALL)->GetState() == VoBitmapButton::STATE_CURRENT; }));
  input.MouseClick();
  EXPECT_TRUE(guitest::RunUntil([&] { return commands_ == std::vector<int>{ID_CLEAR_ALL}; }));
}

TEST_F(ToolBarTest, Picture) {
  // The real pointer away from the bar, so only the scripted enter reaches it.
  wxUIActionSimulator input;
  const wxRect frame = frame_->GetScreenRect();
  input.MouseMove(frame.GetRight() + 40, frame.GetBottom() + 40);
  guitest::Pump(50);
  guitest::PlayMouse(Button(ID_TOOL_ADD_FOLDER), "enter");
  ASSERT_TRUE(guitest::RunUntil([&] { return Button(ID_TOOL_ADD_FOLDER)->GetState() == VoBitmapButton::STATE_CURRENT; }));
  guitest::Pump(50);
  const wxImage picture = guitest::GrabWindow(bar_);
  EXPECT_TRUE(picture.SaveFile(wxString::FromUTF8(guitest::PictureDir() + "/toolbar.png"), wxBITMAP_TYPE_PNG));
  // Add Folder under the pointer, the others as they rest, and between them
  // the toolbar's background.
  const struct {
    int id;
    const char* image;
  } shown[] = {{ID_TOOL_ADD_FILE, "image/toolbar/add-file-normal.png"},
               {ID_TOOL_ADD_FOLDER, "image/toolbar/add-folder-current.png"},
               {ID_TOOL_DELETE, "image/toolbar/delete-normal.png"},
               {ID_TOOL_CLEAR_ALL, "image/toolbar/clear-all-normal.png"}};
  std::vector<wxRect> places;
  for (const auto& button : shown) {
    EXPECT_TRUE(guitest::ShowsThemeImage(picture, Button(button.id)->GetPosition(), button.image));
    places.push_back(Button(button.id)->GetRect());
  }
  EXPECT_TRUE(guitest::ShowsOnlyBackground(picture, bar_->GetBackground()->ConvertToImage(), wxPoint(0, 0),
                                           wxRect(bar_->GetSize()), places));
  guitest::PlayMouse(Button(ID_TOOL_ADD_FOLDER), "leave");
}

}  // namespace
