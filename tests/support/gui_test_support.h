// Shared pieces of the window tests: recorded assertion reports, scripted
// answers for every dialog, the seams of folders and the browser, helpers to
// run the event loop and to take pictures of windows.
#ifndef TESTS_SUPPORT_GUI_TEST_SUPPORT_H
#define TESTS_SUPPORT_GUI_TEST_SUPPORT_H

#include <functional>
#include <string>
#include <vector>

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/string.h>
#include <wx/window.h>

namespace guitest {

// A toolkit string as the UTF-8 the checks compare.
inline std::string Text(const wxString& text) { return std::string(text.utf8_str()); }

// Assertion reports since the last ClearAsserts, as "file:line: message".
const std::vector<std::string>& Asserts();
std::vector<std::string> AssertMessages();
void ClearAsserts();

// Dispatches pending events until the condition holds or the time is up. It
// ends as soon as the condition holds: the time is only a bound for what
// never comes, long enough for a loaded machine.
bool RunUntil(const std::function<bool()>& done, int timeoutMs = 30000);
// Dispatches pending events for a while.
void Pump(int ms = 50);

// Every dialog shown, in order: message boxes (kind "wxMessageDialog"), file
// dialogs ("wxFileDialog"), folder dialogs ("wxDirDialog") and any other
// modal dialog (its class name; such a dialog runs for real unless answered
// by AnswerDialog). For file and folder dialogs the text is their message.
struct DialogRecord {
  std::string kind;
  std::string caption;
  std::string text;
  long style = 0;
};
const std::vector<DialogRecord>& Dialogs();

// Scripted answers, taken in order by the dialogs as they come. A message
// box, file or folder dialog without an answer, or of another kind than
// scripted, fails the running test and is answered wxID_CANCEL; answers left
// at the end of a test fail it.
void AnswerMessageBox(int id);  // wxID_OK, wxID_CANCEL, wxID_YES, wxID_NO
void AnswerFileDialog(int id, const std::vector<wxString>& paths = {});
void AnswerDirDialog(int id, const wxString& path = wxString());
// Ends the next modal dialog of this class at once with id.
void AnswerDialog(const std::string& className, int id);
// Answers the next dialog of this class through the dialog itself, once it
// runs: its (first) text entry is emptied, text is typed into it key by key,
// so a character filter refuses what it refuses, and its OK button is
// clicked, so its validators and OK handler run. A dialog still open after
// the click takes the next answer when that is one of these for the same
// class, and is ended with wxID_CANCEL otherwise. The record's text is the
// entry's value as the dialog opened.
void AnswerTextEntry(const wxString& text, const std::string& className = "wxTextEntryDialog");

// Popup menus shown through the menu seam (window/base/menu_seam.h) are
// recorded and answered from the same script as the dialogs, in order.
struct MenuEntry {
  int id = wxID_NONE;
  std::string text;  // the label without mnemonics; empty for a separator
  bool separator = false;
  bool enabled = true;
  bool checked = false;
  std::vector<MenuEntry> submenu;
};
// The entries of a menu, top to bottom.
std::vector<MenuEntry> MenuEntries(const wxMenu& menu);
struct MenuRecord {
  std::vector<MenuEntry> entries;
  wxPoint position;  // in the coordinates of the window it was shown on
  wxWindowID window = wxID_NONE;
  wxMenu* menu = nullptr;  // valid only while the menu itself lives
};
const std::vector<MenuRecord>& Menus();
// The next menu chooses entry id (its command goes out as from the real
// menu; a missing or disabled entry fails the test), or closes without a
// choice for wxID_NONE. A menu without an answer fails the test and closes.
void AnswerMenu(int id);
// whileOpen runs while the menu is open and returns the answer as above.
void AnswerMenu(std::function<int(wxWindow& window, wxMenu& menu)> whileOpen);
// While it lives, menus show for real (still recorded); the test dismisses
// them with injected input (see InputScript).
class RealMenus {
 public:
  RealMenus();
  ~RealMenus();
  RealMenus(const RealMenus&) = delete;
  RealMenus& operator=(const RealMenus&) = delete;
};

// Injected input (XTest, the real pointer and keyboard) run as steps from a
// timer, so it goes on inside the nested loops of popup menus and modal
// dialogs. A step runs once its condition holds; Done() when all have run.
// Tests that inject input keep their windows in the screen's bottom-right
// quarter, away from the other tests' windows.
class InputScript {
 public:
  InputScript();
  ~InputScript();
  InputScript(const InputScript&) = delete;
  InputScript& operator=(const InputScript&) = delete;
  void Then(std::function<bool()> when, std::function<void()> action);
  bool Done() const;
  static void MoveTo(const wxPoint& screen);
  static void Click(const wxPoint& screen);
  static void Key(int keycode);

 private:
  struct Impl;
  Impl* impl_;
};

// What would have been opened by the folder opener and the browser.
const std::vector<std::string>& OpenedFolders();
const std::vector<std::string>& OpenedUrls();

// The X window of a shown top-level window, and its bounding shape as the X
// server holds it (the off-screen grab below cannot show a shape).
unsigned long XWindowOf(wxWindow* topLevel);
std::vector<wxRect> WindowShape(wxWindow* topLevel);

// The pixels of a shown window, drawn off the screen as the screen would
// show them (other tests' windows cannot cover it).
wxImage GrabWindow(wxWindow* window);
// Saves GrabWindow as a PNG; true on success.
bool SaveScreenshot(wxWindow* window, const std::string& path);
#ifdef CONVERTER_BINARY_DIR
// A folder of the build tree for pictures the tests leave behind.
inline std::string PictureDir() {
  std::string dir = std::string(CONVERTER_BINARY_DIR) + "/pictures";
  wxFileName::Mkdir(wxString::FromUTF8(dir), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
  return dir;
}
#endif

// Resets the records above; EndTest is false when answers were left (the
// test main then fails the run). Called around each test by the test main.
void BeginTest();
bool EndTest();

}  // namespace guitest

#endif
