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

#include "core/dialog_seam.h"
#include "platform.h"

namespace guitest {
namespace {
std::vector<std::string>& Store() {
  static std::vector<std::string> reports;
  return reports;
}
std::vector<std::string>& Messages() {
  static std::vector<std::string> messages;
  return messages;
}

struct Answer {
  std::string kind;
  int id;
  std::vector<wxString> paths;
};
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

// Takes the next answer for a dialog of this kind; wxID_CANCEL and a test
// failure when none is scripted for it.
Answer Take(const DialogRecord& record) {
  Records().push_back(record);
  if (Script().empty() || Script().front().kind != record.kind) {
    ADD_FAILURE() << "unscripted dialog " << record.kind << " \"" << record.caption << "\": " << record.text;
    return {record.kind, wxID_CANCEL, {}};
  }
  Answer answer = Script().front();
  Script().pop_front();
  return answer;
}

class ScriptedDialogs : public wxModalDialogHook {
 protected:
  int Enter(wxDialog* dialog) override {
    DialogRecord record;
    record.caption = Narrow(dialog->GetTitle());
    record.kind = Narrow(dialog->GetClassInfo()->GetClassName());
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
    if (!Script().empty() && Script().front().kind == record.kind) return Take(record).id;
    Records().push_back(record);
    return wxID_NONE;
  }
  void Exit(wxDialog*) override {}
};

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
void AnswerMessageBox(int id) { Script().push_back({"wxMessageDialog", id, {}}); }
void AnswerFileDialog(int id, const std::vector<wxString>& paths) { Script().push_back({"wxFileDialog", id, paths}); }
void AnswerDirDialog(int id, const wxString& path) { Script().push_back({"wxDirDialog", id, {path}}); }
void AnswerDialog(const std::string& className, int id) { Script().push_back({className, id, {}}); }
const std::vector<std::string>& OpenedFolders() { return Folders(); }
const std::vector<std::string>& OpenedUrls() { return Urls(); }

// Installs the hooks once; called by the test main after the toolkit started.
void InstallHooks() {
  static ScriptedDialogs hook;
  hook.Register();
  SetFileDialogRunner(AnswerFile);
  SetDirDialogRunner(AnswerDir);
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
  Folders().clear();
  Urls().clear();
}

bool EndTest() {
  bool used = Script().empty();
  if (!used) std::fprintf(stderr, "%zu scripted dialog answer(s) not used\n", Script().size());
  Script().clear();
  return used;
}

bool RunUntil(const std::function<bool()>& done, int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    if (wxTheApp) {
      wxTheApp->ProcessPendingEvents();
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
  RunUntil([] { return false; }, ms);
}

bool SaveScreenshot(wxWindow* window, const std::string& path) {
  wxImage image = GrabWindow(window);
  return image.IsOk() && image.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG);
}


}  // namespace guitest
