/*
 * Records and scripts what a window test would otherwise block on or send out of the process.
 * Modal dialogs pass through a wxModalDialogHook; file and folder dialogs, popup menus, the
 * browser and the folder opener pass through seams. Answers come from one shared queue, front
 * first, and what was shown is kept in function-local static lists that the tests read.
 * InstallHooks runs once after the toolkit starts, and BeginTest and EndTest bracket each test,
 * with EndTest reporting unused answers. RunUntil and Pump drive pending events, InputScript runs
 * injected input from a timer, and the last helpers reach a window's X side through GTK symbols
 * looked up at run time.
 */
#include "gui_test_support.h"

#include <chrono>
#include <cstdio>
#include <deque>
#include <thread>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dirdlg.h>
#include <wx/evtloop.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "core/dialog_seam.h"
#include "platform.h"
#include "window/base/gtk_symbol.h"
#include "window/base/menu_seam.h"
#include "x11_client.h"

namespace guitest {
namespace {
std::vector<std::string>& Store() {
  static std::vector<std::string> reports;
  return reports;
}
// Holds the message alone, alongside Store's "where: message" form; RecordAssert fills both and
// ClearAsserts empties both.
std::vector<std::string>& Messages() {
  static std::vector<std::string> messages;
  return messages;
}

// kind is matched against a dialog's class name, "wxMessageDialog" or kMenuKind; id is the return
// code or menu entry; paths serve file and folder dialogs and, with typed set, the text to type;
// whileOpen serves menus only.
struct Answer {
  std::string kind;
  int id;
  std::vector<wxString> paths;
  bool typed = false;  // the text (paths[0]) is typed into the dialog and OK clicked
  std::function<int(wxWindow&, wxMenu&)> whileOpen;
};
// One FIFO for dialogs and menus alike: answers must be queued in the order the prompts appear.
std::deque<Answer>& Script() {
  static std::deque<Answer> script;
  return script;
}
std::vector<DialogRecord>& Records() {
  static std::vector<DialogRecord> records;
  return records;
}
std::vector<std::string>& Folders() {
  static std::vector<std::string> folders;
  return folders;
}
std::vector<std::string>& Urls() {
  static std::vector<std::string> urls;
  return urls;
}

std::string Narrow(const wxString& s) { return std::string(s.utf8_str()); }

// Takes the next answer if it is for this kind; none when it is not.
bool TakeNext(const std::string& kind, Answer* answer) {
  // Only the front is looked at. With [wxMessageDialog, wxFileDialog] queued and a file dialog
  // opening first, it gets nothing and both answers stay.
  if (Script().empty() || Script().front().kind != kind) return false;
  *answer = Script().front();
  Script().pop_front();
  return true;
}

// Takes the next answer for a dialog of this kind; wxID_CANCEL and a test
// failure when none is scripted for it.
Answer Take(const DialogRecord& record) {
  // Recorded before matching, so an unscripted dialog still shows up in Dialogs().
  Records().push_back(record);
  Answer answer;
  if (!TakeNext(record.kind, &answer)) {
    ADD_FAILURE() << "unscripted dialog " << record.kind << " \"" << record.caption << "\": " << record.text;
    // The fallback has no paths, so AnswerFile hands back an empty list and AnswerDir an empty
    // path.
    return {record.kind, wxID_CANCEL, {}, false, {}};
  }
  return answer;
}

// Depth-first and pre-order: the first text control found, with each child searched fully before
// its next sibling.
wxTextCtrl* FindTextEntry(wxWindow* window) {
  for (wxWindow* child : window->GetChildren()) {
    if (auto* field = dynamic_cast<wxTextCtrl*>(child)) return field;
    if (wxTextCtrl* field = FindTextEntry(child)) return field;
  }
  return nullptr;
}

// Types the text into the dialog's entry as key presses, then clicks OK.
void TypeAndPressOk(wxDialog* dialog, const wxString& text) {
  wxTextCtrl* field = FindTextEntry(dialog);
  if (!field) {
    ADD_FAILURE() << "no text entry in " << dialog->GetClassInfo()->GetClassName();
    dialog->EndModal(wxID_CANCEL);
    return;
  }
  field->SetFocus();
  // ChangeValue empties the entry without sending a text event; only the typed characters below
  // reach the handlers.
  field->ChangeValue(wxString());
  for (wxUniChar c : text) {
    wxKeyEvent key(wxEVT_CHAR);
    key.m_uniChar = c;
    // A non-ASCII character gets WXK_NONE as its key code and travels in m_uniChar alone.
    key.m_keyCode = c.IsAscii() ? static_cast<int>(c.GetValue()) : WXK_NONE;
    key.SetEventObject(field);
    // A character that no handler takes (a filter lets it pass) goes in.
    if (!field->GetEventHandler()->ProcessEvent(key)) field->WriteText(wxString(c));
  }
  wxWindow* ok = dialog->FindWindow(wxID_OK);
  // Without an OK button the click event goes to the dialog itself.
  wxWindow* target = ok ? ok : dialog;
  wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
  click.SetEventObject(target);
  target->GetEventHandler()->ProcessEvent(click);
}

// Deferred with CallAfter because at Enter time the modal loop has not started yet. The weak
// reference covers a dialog destroyed before the call or by its own OK handler.
void AnswerThroughDialog(wxDialog* dialog, const std::string& kind, const wxString& text) {
  wxWeakRef<wxDialog> alive(dialog);
  dialog->CallAfter([alive, kind, text] {
    if (!alive || !alive->IsModal()) return;
    TypeAndPressOk(alive.get(), text);
    if (!alive || !alive->IsModal()) return;
    if (!Script().empty() && Script().front().kind == kind && Script().front().typed) {
      // This record's text is the entry's value after the refused attempt, not the value the
      // dialog opened with.
      Answer next = Take({kind, Narrow(alive->GetTitle()), Narrow(FindTextEntry(alive)->GetValue()), 0});
      AnswerThroughDialog(alive.get(), kind, next.paths.front());
      return;
    }
    alive->EndModal(wxID_CANCEL);
  });
}

const char kMenuKind[] = "popup menu";

std::vector<MenuRecord>& MenuStore() {
  static std::vector<MenuRecord> menus;
  return menus;
}

// The menu pointer is kept as given; MenuEntries copies the entries at show time.
void RecordMenu(wxWindow& window, wxMenu& menu, const wxPoint& pos) {
  MenuStore().push_back({MenuEntries(menu), pos, window.GetId(), &menu});
}

bool AnswerPopup(wxWindow& window, wxMenu& menu, const wxPoint& pos) {
  RecordMenu(window, menu, pos);
  Answer answer;
  if (!TakeNext(kMenuKind, &answer)) {
    ADD_FAILURE() << "unscripted popup menu on window " << window.GetId();
    return true;
  }
  // whileOpen's return replaces the queued id. wxID_NONE from either closes the menu without a
  // choice.
  int id = answer.whileOpen ? answer.whileOpen(window, menu) : answer.id;
  if (id == wxID_NONE) return true;
  wxMenuItem* item = menu.FindItem(id);
  if (!item || item->IsSeparator()) {
    ADD_FAILURE() << "the menu has no entry " << id;
  } else if (!item->IsEnabled()) {
    ADD_FAILURE() << "menu entry " << id << " \"" << Narrow(item->GetItemLabelText()) << "\" is disabled";
  } else {
    // checked stays -1 for a plain entry. A checkable entry is toggled first, so a checked one
    // sends 0, as a real click would.
    int checked = -1;
    if (item->IsCheckable()) {
      item->Check(!item->IsChecked());
      checked = item->IsChecked();
    }
    item->GetMenu()->SendEvent(id, checked);
  }
  return true;
}

class ScriptedDialogs : public wxModalDialogHook {
 protected:
  // Returning wxID_NONE lets the dialog run; any other value ends ShowModal at once with that
  // code.
  int Enter(wxDialog* dialog) override {
    DialogRecord record;
    record.caption = Narrow(dialog->GetTitle());
    record.kind = Narrow(dialog->GetClassInfo()->GetClassName());
    // The kind is set to "wxMessageDialog" whatever the concrete class is. An extended message is
    // appended after a newline.
    if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
      record.kind = "wxMessageDialog";
      record.text = Narrow(box->GetMessage());
      if (!box->GetExtendedMessage().empty()) record.text += "\n" + Narrow(box->GetExtendedMessage());
      record.style = box->GetMessageDialogStyle();
      return Take(record).id;
    }
    // Native file and folder dialogs would block: they go through the seams.
    if (dynamic_cast<wxFileDialogBase*>(dialog) || dynamic_cast<wxDirDialogBase*>(dialog)) return Take(record).id;
    // Our own dialogs run for real unless the script answers them.
    if (!Script().empty() && Script().front().kind == record.kind) {
      // An untyped answer ends the dialog at once with its id. A typed one lets it run and types
      // into it once its loop is going.
      if (!Script().front().typed) return Take(record).id;
      if (wxTextCtrl* field = FindTextEntry(dialog)) record.text = Narrow(field->GetValue());
      AnswerThroughDialog(dialog, record.kind, Take(record).paths.front());
      return wxID_NONE;
    }
    // An unscripted dialog of the program's own is only recorded and runs for real.
    Records().push_back(record);
    return wxID_NONE;
  }
  void Exit(wxDialog*) override {}
};

// For file dialogs the record's text is the dialog's message and style its window style; the
// scripted paths replace the caller's list.
int AnswerFile(wxFileDialog& dialog, wxArrayString* paths) {
  Answer answer = Take({"wxFileDialog", Narrow(dialog.GetTitle()), Narrow(dialog.GetMessage()), dialog.GetWindowStyle()});
  if (paths) {
    paths->clear();
    for (const wxString& p : answer.paths) paths->Add(p);
  }
  return answer.id;
}

int AnswerDir(wxDirDialog& dialog, wxString* path) {
  Answer answer = Take({"wxDirDialog", Narrow(dialog.GetTitle()), Narrow(dialog.GetMessage()), dialog.GetWindowStyle()});
  if (path) *path = answer.paths.empty() ? wxString() : answer.paths.front();
  return answer.id;
}

}  // namespace

// Recursive through submenus. A separator keeps the defaults: id wxID_NONE and empty text.
std::vector<MenuEntry> MenuEntries(const wxMenu& menu) {
  std::vector<MenuEntry> entries;
  for (const wxMenuItem* item : menu.GetMenuItems()) {
    MenuEntry entry;
    entry.separator = item->IsSeparator();
    if (!entry.separator) {
      entry.id = item->GetId();
      entry.text = Narrow(item->GetItemLabelText());
      entry.enabled = item->IsEnabled();
      entry.checked = item->IsCheckable() && item->IsChecked();
      if (item->GetSubMenu()) entry.submenu = MenuEntries(*item->GetSubMenu());
    }
    entries.push_back(entry);
  }
  return entries;
}

const std::vector<MenuRecord>& Menus() { return MenuStore(); }
void AnswerMenu(int id) { Script().push_back({kMenuKind, id, {}, false, {}}); }
void AnswerMenu(std::function<int(wxWindow&, wxMenu&)> whileOpen) {
  // wxID_NONE only fills the id field; AnswerPopup uses whileOpen's return instead.
  Script().push_back({kMenuKind, wxID_NONE, {}, false, std::move(whileOpen)});
}

// The destructor puts back AnswerPopup, not the runner that was set before, so an inner RealMenus
// ends real menus for an outer one too.
RealMenus::RealMenus() {
  SetPopupMenuRunner([](wxWindow& window, wxMenu& menu, const wxPoint& pos) {
    RecordMenu(window, menu, pos);
    return ShowRealPopupMenu(window, menu, pos);
  });
}
RealMenus::~RealMenus() { SetPopupMenuRunner(AnswerPopup); }

// Each tick runs at most the front step, so steps run in order, and a later step waits behind an
// earlier unmet condition.
struct InputScript::Impl : wxTimer {
  struct Step {
    std::function<bool()> when;
    std::function<void()> action;
  };
  std::deque<Step> steps;
  bool running = false;
  void Notify() override {
    // An action may open a nested loop in which this timer fires again.
    if (running || steps.empty()) return;
    if (!steps.front().when()) return;
    Step step = std::move(steps.front());
    steps.pop_front();
    // While an action runs, ticks coming from a nested loop it opens return at once, so no step
    // starts inside another step's action.
    running = true;
    step.action();
    running = false;
  }
};

// Fires every 20 ms from construction, but only while some event loop dispatches.
InputScript::InputScript() : impl_(new Impl) { impl_->Start(20); }
InputScript::~InputScript() {
  impl_->Stop();
  delete impl_;
}
void InputScript::Then(std::function<bool()> when, std::function<void()> action) {
  impl_->steps.push_back({std::move(when), std::move(action)});
}
// Also false while a popped step's action is still running.
bool InputScript::Done() const { return impl_->steps.empty() && !impl_->running; }

void InputScript::MoveTo(const wxPoint& screen) {
  wxUIActionSimulator input;
  input.MouseMove(screen);
}
void InputScript::Click(const wxPoint& screen) {
  wxUIActionSimulator input;
  input.MouseMove(screen);
  input.MouseClick();
}
void InputScript::Key(int keycode) {
  wxUIActionSimulator input;
  input.Char(keycode);
}

void RecordAssert(const std::string& where, const std::string& message) {
  Store().push_back(where + ": " + message);
  Messages().push_back(message);
}

const std::vector<std::string>& Asserts() { return Store(); }
std::vector<std::string> AssertMessages() { return Messages(); }
void ClearAsserts() {
  Store().clear();
  Messages().clear();
}

const std::vector<DialogRecord>& Dialogs() { return Records(); }
void AnswerMessageBox(int id) { Script().push_back({"wxMessageDialog", id, {}, false, {}}); }
void AnswerFileDialog(int id, const std::vector<wxString>& paths) {
  Script().push_back({"wxFileDialog", id, paths, false, {}});
}
void AnswerDirDialog(int id, const wxString& path) { Script().push_back({"wxDirDialog", id, {path}, false, {}}); }
void AnswerDialog(const std::string& className, int id) { Script().push_back({className, id, {}, false, {}}); }
void AnswerTextEntry(const wxString& text, const std::string& className) {
  // Typed answers always carry wxID_OK, with the text in paths[0].
  Script().push_back({className, wxID_OK, {text}, true, {}});
}
const std::vector<std::string>& OpenedFolders() { return Folders(); }
const std::vector<std::string>& OpenedUrls() { return Urls(); }

// Installs the hooks once; called by the test main after the toolkit started.
void InstallHooks() {
  // Static, so the hook outlives every test and is registered for the rest of the process.
  static ScriptedDialogs hook;
  hook.Register();
  SetFileDialogRunner(AnswerFile);
  SetDirDialogRunner(AnswerDir);
  SetPopupMenuRunner(AnswerPopup);
  // The browser and folder openers only record the target and report success.
  SetBrowserOpener([](const wxString& url) {
    Urls().push_back(Narrow(url));
    return true;
  });
  os::SetFolderOpener([](const std::string& path) {
    Folders().push_back(path);
    return true;
  });
}

void BeginTest() {
  ClearAsserts();
  Script().clear();
  Records().clear();
  MenuStore().clear();
  Folders().clear();
  Urls().clear();
}

bool EndTest() {
  // The script is cleared either way, so leftovers never reach the next test.
  bool used = Script().empty();
  if (!used) std::fprintf(stderr, "%zu scripted dialog answer(s) not used\n", Script().size());
  Script().clear();
  return used;
}

// done() is checked before each round, so a condition that already holds returns true without
// dispatching. With timeoutMs 0 and a false condition it returns false at once.
bool RunUntil(const std::function<bool()>& done, int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    if (wxTheApp) {
      wxTheApp->ProcessPendingEvents();
      // With the active loop that main keeps, pending events are dispatched directly; otherwise
      // Yield is used. The 2 ms sleep keeps the wait from spinning.
      if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
        while (loop->Pending()) loop->Dispatch();
      } else {
        wxTheApp->Yield(true);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void Pump(int ms) {
  // The condition never holds, so this always runs for the full ms.
  RunUntil([] { return false; }, ms);
}

unsigned long XWindowOf(wxWindow* topLevel) {
  auto gdkWindow = FindGtkSymbol<void* (*)(void*)>("gtk_widget_get_window");
  auto xid = FindGtkSymbol<unsigned long (*)(void*)>("gdk_x11_window_get_xid");
  // 0 when either GTK function is not found or the window has no native handle yet.
  if (!gdkWindow || !xid || !topLevel || !topLevel->GetHandle()) return 0;
  void* window = gdkWindow(topLevel->GetHandle());
  return window ? xid(window) : 0;
}

std::vector<wxRect> WindowShape(wxWindow* topLevel) {
  std::vector<wxRect> shape;
  // One X11Client, made on first use and reused by later calls.
  static X11Client client;
  for (const X11Client::Rect& r : client.ShapeRectangles(XWindowOf(topLevel)))
    shape.push_back(wxRect(r.x, r.y, r.width, r.height));
  return shape;
}

bool SaveScreenshot(wxWindow* window, const std::string& path) {
  wxImage image = GrabWindow(window);
  // False when the grab gives no valid image or the PNG cannot be written; path is taken as UTF-8.
  return image.IsOk() && image.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG);
}


}  // namespace guitest
