#include "app/main_app.h"

#include <cstdio>

#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/image.h>
#include <wx/msgdlg.h>

#include "core/app_util.h"
#include "core/domain_config.h"
#include "core/domain_option.h"
#include "core/image_util.h"
#include "core/product_identity.h"
#include "core/work_folder.h"
#include "jobs/task_thread.h"
#include "jobs/window_conversion_host.h"
#include "platform.h"
#include "window/base/compact_style.h"
#include "window/toplevel/main_frame.h"

// The build names it (CONVERTER_EDITION).
#ifndef CONVERTER_EDITION
#define CONVERTER_EDITION "MainFrameOSPREY"
#endif
const char* const kEditionClassName = CONVERTER_EDITION;

MainFrame* CreateEditionFrame(const wxString& className, wxString* error) {
  wxClassInfo* info = wxClassInfo::FindClass(className);
  if (!info || !info->IsDynamic()) {
    if (error) *error = wxString::Format("The window class \"%s\" is not part of this program.", className);
    return nullptr;
  }
  if (!info->IsKindOf(wxCLASSINFO(MainFrame))) {
    if (error) *error = wxString::Format("The window class \"%s\" is not a main frame.", className);
    return nullptr;
  }
  return static_cast<MainFrame*>(info->CreateObject());
}

MainFrame* OpenMainWindow(const wxString& className, const wxString& title, wxString* error) {
  MainFrame* frame = CreateEditionFrame(className, error);
  if (!frame) return nullptr;
  if (!frame->Create(ID_MAIN_FRAME, title)) {
    if (error)
      *error = "The main window could not be made: the theme archive " + ImageUtil::GetThemeArchive() +
               " or its screen image \"image/screen1.png\" cannot be read.";
    // A frame whose window exists goes the toolkit's way.
    if (frame->GetHandle())
      frame->Destroy();
    else
      delete frame;
    return nullptr;
  }
  if (wxTheApp) wxTheApp->SetTopWindow(frame);
  frame->Show(true);
  return frame;
}

void ShowUnusableFoldersNotice(wxWindow* parent) {
  if (!theDomainConfig) return;
  const wxString text = DescribeUnusableFolders(GetConfigFilePath(), theDomainConfig->GetLastOutputDir());
  if (!text.empty()) wxMessageBox(text, GetMessageCaption(), wxOK | wxICON_WARNING, parent);
}

namespace {

// Assertion reports (the toolkit's precondition reports among them) go to
// standard error: the toolkit's own debug box would stop the program.
void ReportAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg) {
  std::fprintf(stderr, "converter: %s(%d) in %s: %s\n", static_cast<const char*>(file.utf8_str()), line,
               static_cast<const char*>(func.utf8_str()),
               static_cast<const char*>((msg.empty() ? cond : msg).utf8_str()));
}

}  // namespace

bool MainApp::OnInit() {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::setvbuf(stderr, nullptr, _IONBF, 0);
  wxSetAssertHandler(ReportAssert);
  // Paths cross the narrow-string boundary as UTF-8.
  os::EnsureUtf8Locale();
  InstallCompactStyle();

  // The conversion loops read rows from and report to the windows; tools
  // without windows keep the headless host.
  InstallWindowConversionHost();

  theDomainConfig = new DomainConfig(GetConfigFilePath());
  theDomainOption = new DomainOption(GetOptionFilePath());
  theDomainOption->Load();

  wxFileSystem::AddHandler(new wxArchiveFSHandler);
  wxInitAllImageHandlers();

  wxString title = GetWindowTitle();
  wxString error;
  if (!OpenMainWindow(kEditionClassName, title, &error)) {
    std::fprintf(stderr, "converter: %s\n", static_cast<const char*>(error.utf8_str()));
    wxMessageBox(error, GetMessageCaption(), wxOK | wxICON_ERROR);
    delete theDomainConfig;
    theDomainConfig = nullptr;
    delete theDomainOption;
    theDomainOption = nullptr;
    // The toolkit then ends the program with a non-zero exit code.
    return false;
  }
  // Once the window shows, so the notice stands over it.
  CallAfter([] { ShowUnusableFoldersNotice(wxTheApp->GetTopWindow()); });
  return true;
}

int MainApp::OnExit() {
  WaitForEndingTaskThreads();
  delete theDomainConfig;
  delete theDomainOption;
  return wxApp::OnExit();
}
