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
#include <wx/string.h>
#include <wx/window.h>

namespace guitest {

// Assertion reports since the last ClearAsserts, as "file:line: message".
const std::vector<std::string>& Asserts();
std::vector<std::string> AssertMessages();
void ClearAsserts();

// Dispatches pending events until the condition holds or the time is up.
bool RunUntil(const std::function<bool()>& done, int timeoutMs = 5000);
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

// What would have been opened by the folder opener and the browser.
const std::vector<std::string>& OpenedFolders();
const std::vector<std::string>& OpenedUrls();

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
