// The main menu bar: its titles and entries, what every entry does, the
// entries a run switches off, the drag of its empty area and a picture.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/panel.h>

#include "core/dialog_seam.h"
#include "core/domain_option.h"
#include "core/daily_log.h"
#include "core/tests/tiny_http_server.h"
#include "mouse_script.h"
#include "panel_test_frame.h"
#include "picture_checks.h"
#include "platform.h"
#include "window/base/ky_menu_button.h"
#include "window/panel/select_window_pdf.h"
#include "window/panel/tu_menu_bar.h"

namespace {

using guitest::MenuEntry;
using paneltest::Text;

// The bar's place in the window: MakeBar cuts the bar's bitmap from this rectangle with
// paneltest::Piece and places the bar at its corner. The first test expects the bar to be exactly
// its 742x28, and it centres each title in the height of 28.
const wxRect kMenuBarRect(7, 32, 742, 28);

// What the stand-in list and top window received, in order.
struct Received {
  wxEventType type;
  int id;
  // Only compared with bar_ to see who sent a command; it is never dereferenced.
  wxObject* object;
};

// Builds a background panel in the PanelTest frame, swaps the global domain option for one read
// from a file in the test folder, and records every close request and every update result that
// reaches the frame.
class MenuBarTest : public paneltest::PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    TinyHttpServer::BypassProxies();
    // The served version 2.2.0 is the string CheckForUpdateAnswersTheTopWindow expects to reach
    // updates_.
    server_.Set("/osprey-update.xml", {200, "<?xml version=\"1.0\"?><u><p n=\"Tandrel Osprey\" v=\"2.2.0\"/></u>", ""});
    // The update base is this server's "/osprey", next to the file served above; if either path
    // changes, the Check for Update test no longer gets an answer.
    WriteOptions(server_.Url("/osprey"));
    // The previous global is kept so TearDown can put it back before option_ is deleted, which
    // leaves the global never pointing at freed memory.
    savedOption_ = theDomainOption;
    theDomainOption = option_;
    // Records whether each close could be vetoed and then vetoes it, so a chosen Exit never closes
    // the test frame.
    frame_->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
      closes_.push_back(e.CanVeto());
      e.Veto();
    });
    // The frame's background panel holds the panels, as in the main window.
    background_ = new wxPanel(frame_, ID_BACKGROUND, wxPoint(0, 0), frame_->GetClientSize());
    // Update results arrive on the frame, not on the bar, and only their text is kept.
    frame_->Bind(EVT_UPDATE_CHECKED, [this](wxCommandEvent& e) { updates_.push_back(Text(e.GetString())); });
  }
  void TearDown() override {
    // Restored before the delete below, since theDomainOption may still point at option_.
    theDomainOption = savedOption_;
    delete option_;
    PanelTest::TearDown();
  }
  // Writes help and support addresses and the update base, with empty home and purchase entries,
  // then replaces option_. The old object is deleted here, so a caller that had installed it must
  // assign theDomainOption again, as the update test does.
  void WriteOptions(const std::string& updateBase) {
    const std::string path = folder_ / "option.cfg";
    std::ofstream(path) << "<option><urls><help>https://help.example/osprey</help><home/>"
                        << "<support>https://support.example/osprey</support><purchase/>"
                        << "<update>" << updateBase << "</update></urls></option>";
    delete option_;
    option_ = new DomainOption(wxString::FromUTF8(path));
    option_->Load();
  }
  // A window standing for the file list that records what reaches it.
  void MakeRecordingList() {
    // Takes ID_FILE_LIST, the id under which the tests expect the bar's list commands to arrive.
    list_ = new wxWindow(background_, ID_FILE_LIST, wxPoint(10, 94), wxSize(480, 284));
    // One recorder for plain menu commands and both selection events, so toList_ keeps their
    // order.
    auto record = [this](wxCommandEvent& e) { toList_.push_back({e.GetEventType(), e.GetId(), e.GetEventObject()}); };
    list_->Bind(wxEVT_MENU, record);
    list_->Bind(EVT_SELECT_ALL, record);
    list_->Bind(EVT_SELECT_INVERT, record);
  }
  // The preference choice is set before Create;
  // PreferenceEndsTheEditMenuOnlyWhenAskedForBeforeCreate shows a later call leaves the Edit menu
  // as it was.
  TuMenuBar* MakeBar(bool showPreference = false) {
    bar_ = new TuMenuBar;
    bar_->SetShowPreference(showPreference);
    EXPECT_TRUE(bar_->Create(paneltest::Piece(kMenuBarRect), background_, ID_MENU_BAR, kMenuBarRect.GetPosition()));
    frame_->Show();
    guitest::Pump(30);
    return bar_;
  }
  // Null when the id is not a KyMenuButton child of the bar, which the first test asserts against.
  KyMenuButton* Title(int id) { return dynamic_cast<KyMenuButton*>(bar_->FindWindow(id)); }
  // Opens the title's menu with a press, as the pointer does; the script
  // answers it.
  void Open(int titleId) { guitest::PlayMouse(Title(titleId), "down", wxPoint(5, 5)); }
  // then answers what the entry opens, after the menu's own answer.
  void Choose(int titleId, int entryId, const std::function<void()>& then = {}) {
    // The answers are queued before the press, because the tests check the results as soon as Open
    // returns.
    guitest::AnswerMenu(entryId);
    if (then) then();
    Open(titleId);
  }

  TinyHttpServer server_;
  DomainOption* option_ = nullptr;
  DomainOption* savedOption_ = nullptr;
  wxPanel* background_ = nullptr;
  TuMenuBar* bar_ = nullptr;
  wxWindow* list_ = nullptr;
  std::vector<Received> toList_;
  // One CanVeto value per close request, in arrival order.
  std::vector<bool> closes_;
  std::vector<std::string> updates_;
};

MenuEntry Entry(int id, const std::string& text) {
  MenuEntry entry;
  entry.id = id;
  entry.text = text;
  return entry;
}

MenuEntry Separator() {
  MenuEntry entry;
  entry.separator = true;
  return entry;
}

// One line per entry, so a mismatch shows as a readable text diff. For example, Entry(504,
// "Delete") becomes "504 Delete\n", a greyed entry gains " (greyed)", and a separator is "---\n".
std::string Describe(const std::vector<MenuEntry>& entries) {
  std::string out;
  for (const MenuEntry& e : entries)
    out += e.separator ? std::string("---\n")
                       : std::to_string(e.id) + " " + e.text + (e.enabled ? "" : " (greyed)") + "\n";
  return out;
}

const std::vector<MenuEntry> kFileEntries = {Entry(500, "Add File(s)..."), Entry(501, "Add Folder..."), Separator(),
                                             Entry(502, "Open log file directory"), Separator(), Entry(503, "Exit")};
const std::vector<MenuEntry> kEditEntries = {
    Entry(504, "Delete"),        Entry(505, "Clear All"), Separator(),          Entry(506, "Select All"),
    Entry(507, "Select Invert"), Separator(),             Entry(508, "Move Up"), Entry(509, "Move Down")};
// About is wxID_ABOUT, which wx numbers 5014, not the next id of the bar's own range.
const std::vector<MenuEntry> kHelpEntries = {Entry(511, "Help"), Separator(), Entry(514, "Support"), Separator(),
                                             Entry(515, "Check for Update"), Separator(), Entry(5014, "About")};

TEST_F(MenuBarTest, ThreeTitlesEachOpeningItsMenuUnderIt) {
  MakeBar();
  EXPECT_EQ(kMenuBarRect.GetSize(), bar_->GetSize());
  EXPECT_EQ("panel", bar_->GetName());
  ASSERT_EQ(3u, bar_->GetTitles().size());
  // Titles run left to right from x 8 with 5 pixels between them. A title 20 high sits at y
  // (28-20)/2 = 4.
  int x = 8;
  for (int id : {ID_MENUBAR_FILE, ID_MENUBAR_EDIT, ID_MENUBAR_HELP}) {
    KyMenuButton* title = Title(id);
    ASSERT_TRUE(title) << id;
    EXPECT_EQ(wxPoint(x, (28 - title->GetSize().y) / 2), title->GetPosition()) << id;
    EXPECT_TRUE(title->GetImage(KyMenuButton::ACTIVATE)) << id;
    x += title->GetSize().x + 5;
    // Answering with no entry closes each menu without a command, so only the shown menus are
    // recorded.
    guitest::AnswerMenu(wxID_NONE);
    Open(id);
  }
  ASSERT_EQ(3u, guitest::Menus().size());
  const std::vector<MenuEntry>* expected[] = {&kFileEntries, &kEditEntries, &kHelpEntries};
  const wxMenu* menus[] = {bar_->GetFileMenu(), bar_->GetEditMenu(), bar_->GetHelpMenu()};
  for (int i = 0; i < 3; ++i) {
    const guitest::MenuRecord& shown = guitest::Menus()[i];
    EXPECT_EQ(menus[i], shown.menu);
    EXPECT_EQ(ID_MENU_BAR, shown.window);
    KyMenuButton* title = bar_->GetTitles()[i];
    // Each menu opens 2 pixels below its title's bottom, at the title's left edge.
    EXPECT_EQ(wxPoint(title->GetPosition().x, title->GetRect().GetBottom() + 2), shown.position);
    EXPECT_EQ(Describe(*expected[i]), Describe(shown.entries));
  }
  EXPECT_TRUE(guitest::AssertMessages().empty());
}

TEST_F(MenuBarTest, PreferenceEndsTheEditMenuOnlyWhenAskedForBeforeCreate) {
  MakeBar();
  bar_->SetShowPreference(true);
  EXPECT_EQ(Describe(kEditEntries), Describe(guitest::MenuEntries(*bar_->GetEditMenu())));
  // The first bar goes away, and the next MakeBar replaces bar_.
  bar_->Destroy();

  MakeBar(true);
  std::vector<MenuEntry> withPreference = kEditEntries;
  withPreference.push_back(Separator());
  withPreference.push_back(Entry(510, "Preference"));
  EXPECT_EQ(Describe(withPreference), Describe(guitest::MenuEntries(*bar_->GetEditMenu())));
  // The margins dialog, with the top window as its parent.
  Choose(ID_MENUBAR_EDIT, ID_MENU_PREFERENCE, [] { guitest::AnswerDialog("VoOptionDialog", wxID_CANCEL); });
  ASSERT_EQ(1u, guitest::Dialogs().size());
  EXPECT_EQ("Preference", guitest::Dialogs()[0].caption);
}

// Each entry of the list's commands: what reaches the list, and whether it
// has reached it when the menu's choice returns.
struct ListCase {
  int title;
  int entry;
  wxEventType type;
  int id;
  bool atOnce;
};

TEST_F(MenuBarTest, ListCommandsReachTheListAtOnceAndTheSelectionsQueued) {
  MakeRecordingList();
  MakeBar();
  const ListCase cases[] = {
      {ID_MENUBAR_FILE, ID_MENU_ADD_FILES, wxEVT_MENU, ID_ADD_FILE, true},
      {ID_MENUBAR_FILE, ID_MENU_ADD_FOLDER, wxEVT_MENU, ID_ADD_FOLDER, true},
      {ID_MENUBAR_EDIT, ID_MENU_DELETE, wxEVT_MENU, ID_DELETE, true},
      {ID_MENUBAR_EDIT, ID_MENU_CLEAR_ALL, wxEVT_MENU, ID_CLEAR_ALL, true},
      {ID_MENUBAR_EDIT, ID_MENU_SELECT_ALL, EVT_SELECT_ALL, ID_FILE_LIST, false},
      {ID_MENUBAR_EDIT, ID_MENU_SELECT_INVERT, EVT_SELECT_INVERT, ID_FILE_LIST, false},
      {ID_MENUBAR_EDIT, ID_MENU_MOVE_UP, wxEVT_MENU, ID_MOVE_UP, true},
      {ID_MENUBAR_EDIT, ID_MENU_MOVE_DOWN, wxEVT_MENU, ID_MOVE_DOWN, true},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.entry);
    toList_.clear();
    Choose(c.title, c.entry);
    // The count right after Choose tells direct from queued; waiting and pumping after it also
    // shows that no second copy follows.
    EXPECT_EQ(c.atOnce ? 1u : 0u, toList_.size());
    ASSERT_TRUE(guitest::RunUntil([&] { return !toList_.empty(); }));
    guitest::Pump(20);
    ASSERT_EQ(1u, toList_.size());
    EXPECT_EQ(c.type, toList_[0].type);
    EXPECT_EQ(c.id, toList_[0].id);
    if (c.atOnce) {
      // Only direct commands carry the bar as their object; for queued ones the object is not
      // checked.
      EXPECT_EQ(bar_, toList_[0].object);
    }
  }
  EXPECT_TRUE(closes_.empty());
  EXPECT_TRUE(guitest::OpenedFolders().empty());
  EXPECT_TRUE(guitest::OpenedUrls().empty());
}

TEST_F(MenuBarTest, TheRealListHasAddedTheChosenFilesWhenTheMenuReturns) {
  const wxRect& r = paneltest::kFileListRect;
  auto* list = new SelectWindowPDF(paneltest::Piece(r), background_, ID_FILE_LIST, r.GetPosition(), r.GetSize(),
                                   wxTAB_TRAVERSAL | wxBORDER_NONE);
  list->SetStatusColumn(PDF_COL_STATUS);
  list->AddChoice("HTML");
  // Every added file is probed as the same fixed row, so no real PDF is read.
  list->SetFileProbe([](const wxString& path) { return paneltest::ProbeRow(path, true, "10"); });
  const char* labels[] = {"File Name", "Size", "Total Pages", "Output Type", "Selected Page", "Status"};
  for (const char* label : labels) list->AddColumn(label, 70);
  MakeBar();
  const wxString a = Make("a.pdf"), b = Make("b.pdf");
  Choose(ID_MENUBAR_FILE, ID_MENU_ADD_FILES, [&] { guitest::AnswerFileDialog(wxID_OK, {a, b}); });
  // Both files are in the list by the time the menu's choice returns.
  EXPECT_EQ(2, list->GetRowCount());
  // Clear All asks first; the answer is the list's own.
  Choose(ID_MENUBAR_EDIT, ID_MENU_CLEAR_ALL, [] { guitest::AnswerMessageBox(wxID_OK); });
  EXPECT_EQ(0, list->GetRowCount());
}

// No window has ID_FILE_LIST here, so the queued selection and the delete find no list; the pump
// lets the queued one be handled and must raise no wx assert.
TEST_F(MenuBarTest, SelectionsToAMissingListAreDropped) {
  MakeBar();
  Choose(ID_MENUBAR_EDIT, ID_MENU_SELECT_ALL);
  Choose(ID_MENUBAR_EDIT, ID_MENU_DELETE);
  guitest::Pump(50);
  EXPECT_TRUE(guitest::AssertMessages().empty());
}

TEST_F(MenuBarTest, ExitQueuesAClosingTheFrameMayRefuse) {
  MakeBar();
  Choose(ID_MENUBAR_FILE, ID_MENU_EXIT);
  EXPECT_TRUE(closes_.empty());  // queued, not processed inside the menu
  ASSERT_TRUE(guitest::RunUntil([&] { return !closes_.empty(); }));
  // The close was sent as one that may be refused; the fixture refuses it, so the frame stays
  // shown.
  EXPECT_EQ(std::vector<bool>{true}, closes_);
  EXPECT_TRUE(frame_->IsShown());
}

TEST_F(MenuBarTest, LogFolderIsMadeAndOpenedBeforeAnyLogWasWritten) {
  MakeBar();
  // The folder name is built the same way the open-failed message in the last test expects it.
  const wxString folder = GetWorkDir() + "/Log";
  // In the emptied home folder of the test process.
  ASSERT_TRUE(folder.StartsWith(wxString::FromUTF8(guitest::ProcessHome()))) << Text(folder);
  // The folder must not exist yet, so the entry itself has to create it before opening it.
  ASSERT_FALSE(wxDirExists(folder));
  Choose(ID_MENUBAR_FILE, ID_MENU_OPEN_LOG_DIR);
  EXPECT_TRUE(wxDirExists(folder));
  EXPECT_EQ(std::vector<std::string>{Text(folder)}, guitest::OpenedFolders());
}

TEST_F(MenuBarTest, HelpAndSupportOpenTheirAddressesInTheBrowser) {
  MakeBar();
  Choose(ID_MENUBAR_HELP, ID_MENU_HELP);
  Choose(ID_MENUBAR_HELP, ID_MENU_SUPPORT);
  // Both addresses come from the option file, in the order chosen.
  EXPECT_EQ((std::vector<std::string>{"https://help.example/osprey", "https://support.example/osprey"}),
            guitest::OpenedUrls());
}

TEST_F(MenuBarTest, CheckForUpdateAnswersTheTopWindow) {
  MakeBar();
  Choose(ID_MENUBAR_HELP, ID_MENU_CHECK_UPDATE);
  ASSERT_TRUE(guitest::RunUntil([&] { return !updates_.empty(); }));
  EXPECT_EQ(std::vector<std::string>{"2.2.0"}, updates_);
  // No valid address: nothing is asked and nothing answers.
  WriteOptions("");
  theDomainOption = option_;
  updates_.clear();
  Choose(ID_MENUBAR_HELP, ID_MENU_CHECK_UPDATE);
  // With nothing expected there is no condition to wait for, so a fixed pump gives any answer time
  // to arrive.
  guitest::Pump(100);
  EXPECT_TRUE(updates_.empty());
}

TEST_F(MenuBarTest, AboutShowsTheAboutBox) {
  MakeBar();
  Choose(ID_MENUBAR_HELP, wxID_ABOUT, [] { guitest::AnswerDialog("TuRoundDialog", 101); });
  ASSERT_EQ(1u, guitest::Dialogs().size());
  EXPECT_EQ("About", guitest::Dialogs()[0].caption);
  EXPECT_TRUE(guitest::AssertMessages().empty());
}

TEST_F(MenuBarTest, ARunGreysExactlyTheListEntries) {
  MakeBar();
  // Add File(s), Add Folder, Delete, Clear All, Select All, Select Invert, Move Up and Move Down;
  // the log folder entry, Exit and all of Help stay enabled.
  const std::vector<int> listEntries = {500, 501, 504, 505, 506, 507, 508, 509};
  for (bool enable : {false, true}) {
    bar_->EnableMenus(enable);
    for (const wxMenu* menu : {bar_->GetFileMenu(), bar_->GetEditMenu(), bar_->GetHelpMenu()})
      for (const MenuEntry& entry : guitest::MenuEntries(*menu)) {
        if (entry.separator) continue;
        const bool listEntry = std::find(listEntries.begin(), listEntries.end(), entry.id) != listEntries.end();
        // For example, with enable false, entry 502 is not a list entry, so it is expected to stay
        // enabled, while 504 is expected greyed.
        EXPECT_EQ(enable || !listEntry, entry.enabled) << entry.text;
      }
  }
  // Exit still reaches the frame during a run.
  bar_->EnableMenus(false);
  Choose(ID_MENUBAR_FILE, ID_MENU_EXIT);
  EXPECT_TRUE(guitest::RunUntil([&] { return !closes_.empty(); }));
}

TEST_F(MenuBarTest, DraggingTheEmptyAreaMovesTheWindow) {
  MakeBar();
  frame_->Move(200, 150);
  guitest::Pump(50);
  const wxPoint start = frame_->GetPosition();
  // Pressed at x 400, right of the three titles, in the empty area.
  guitest::SendMouse(bar_, wxEVT_LEFT_DOWN, wxPoint(400, 10), true);
  EXPECT_TRUE(bar_->IsDragging());
  EXPECT_TRUE(bar_->HasCapture());
  guitest::SendMouse(bar_, wxEVT_MOTION, wxPoint(430, 30), true);
  // The frame follows the pointer's offset from the press: (430,30) minus (400,10) is (30,20).
  EXPECT_EQ(start + wxPoint(30, 20), frame_->GetPosition());
  // A motion without the button does not move it.
  guitest::SendMouse(bar_, wxEVT_MOTION, wxPoint(500, 40), false);
  EXPECT_EQ(start + wxPoint(30, 20), frame_->GetPosition());
  guitest::SendMouse(bar_, wxEVT_LEFT_UP, wxPoint(430, 30), false);
  EXPECT_FALSE(bar_->IsDragging());
  EXPECT_FALSE(bar_->HasCapture());
  // Held motion after the release (it entered from outside): no move.
  guitest::SendMouse(bar_, wxEVT_MOTION, wxPoint(300, 5), true);
  EXPECT_EQ(start + wxPoint(30, 20), frame_->GetPosition());
}

TEST_F(MenuBarTest, ALostCaptureEndsTheDrag) {
  MakeBar();
  const wxPoint start = frame_->GetPosition();
  guitest::SendMouse(bar_, wxEVT_LEFT_DOWN, wxPoint(400, 10), true);
  ASSERT_TRUE(bar_->HasCapture());
  // A menu or dialog takes the capture away on GTK.
  bar_->ReleaseMouse();
  wxMouseCaptureLostEvent lost(bar_->GetId());
  lost.SetEventObject(bar_);
  bar_->GetEventHandler()->ProcessEvent(lost);
  EXPECT_FALSE(bar_->IsDragging());
  guitest::SendMouse(bar_, wxEVT_MOTION, wxPoint(450, 40), true);
  EXPECT_EQ(start, frame_->GetPosition());
  // A release on the bar without the capture ends any drag as well.
  guitest::SendMouse(bar_, wxEVT_LEFT_DOWN, wxPoint(400, 10), true);
  bar_->ReleaseMouse();
  guitest::SendMouse(bar_, wxEVT_LEFT_UP, wxPoint(400, 10), false);
  EXPECT_FALSE(bar_->IsDragging());
}

TEST_F(MenuBarTest, Picture) {
  MakeBar();
  KyMenuButton* edit = Title(ID_MENUBAR_EDIT);
  // Hovering Edit gives the picture one title in its pointer state.
  guitest::PlayMouse(edit, "enter");
  const wxImage picture = guitest::GrabWindow(bar_);
  EXPECT_TRUE(picture.SaveFile(wxString::FromUTF8(guitest::PictureDir() + "/main_menu_bar.png"), wxBITMAP_TYPE_PNG));
  // Edit under the pointer, File and Help normal, the band between them.
  EXPECT_TRUE(guitest::ShowsMenuBar(picture, *bar_, wxPoint(0, 0), {"file", "edit", "help"}, 1));
  // Leaves the hover state cleared, so the title is not left under the pointer.
  guitest::PlayMouse(edit, "leave");
}

// A desktop without an opener: PATH holds no xdg-open and the real openers
// are used, for as long as it lives.
class DesktopWithoutOpener {
 public:
  explicit DesktopWithoutOpener(const std::string& emptyFolder) {
    const char* path = std::getenv("PATH");
    savedPath_ = path ? path : "";
    // PATH becomes the given empty folder, so no opener program can be found on it.
    setenv("PATH", emptyFolder.c_str(), 1);
    // Each setter returns the opener it replaced, so the destructor can put it back.
    savedBrowser_ = SetBrowserOpener({});
    savedFolders_ = os::SetFolderOpener({});
  }
  ~DesktopWithoutOpener() {
    setenv("PATH", savedPath_.c_str(), 1);
    SetBrowserOpener(savedBrowser_);
    os::SetFolderOpener(savedFolders_);
  }
  // Not copyable, so the saved PATH and openers are restored only once.
  DesktopWithoutOpener(const DesktopWithoutOpener&) = delete;
  DesktopWithoutOpener& operator=(const DesktopWithoutOpener&) = delete;

 private:
  std::string savedPath_;
  BrowserOpener savedBrowser_;
  os::FolderOpener savedFolders_;
};

TEST_F(MenuBarTest, WithoutAnOpenerTheUserIsToldOnceWhatCouldNotBeOpened) {
  MakeBar();
  const std::string bin = folder_ / "bin";
  ASSERT_TRUE(wxFileName::Mkdir(wxString::FromUTF8(bin)));
  DesktopWithoutOpener desktop(bin);
  struct Case {
    int title;
    int entry;
    std::string text;
  } cases[] = {
      {ID_MENUBAR_FILE, ID_MENU_OPEN_LOG_DIR, "No program was found to open the folder:\n" + Text(GetWorkDir() + "/Log")},
      {ID_MENUBAR_HELP, ID_MENU_HELP, "No program was found to open the web page:\nhttps://help.example/osprey"},
      {ID_MENUBAR_HELP, ID_MENU_SUPPORT, "No program was found to open the web page:\nhttps://support.example/osprey"},
  };
  // Grows by one text per case: each failed open must add exactly one message, never a repeat of
  // an earlier one.
  std::vector<std::string> told;
  for (const Case& c : cases) {
    Choose(c.title, c.entry, [] { guitest::AnswerMessageBox(wxID_OK); });
    guitest::Pump(30);
    told.push_back(c.text);
    EXPECT_EQ(told, paneltest::DialogTexts()) << c.entry;
  }
  for (const guitest::DialogRecord& box : guitest::Dialogs()) {
    EXPECT_EQ("wxMessageDialog", box.kind);
    // Every message box uses the application's message caption.
    EXPECT_EQ(Text(GetMessageCaption()), box.caption);
  }
  // Nothing is recorded as opened when no opener was found.
  EXPECT_TRUE(guitest::OpenedFolders().empty());
  EXPECT_TRUE(guitest::OpenedUrls().empty());
}

}  // namespace
