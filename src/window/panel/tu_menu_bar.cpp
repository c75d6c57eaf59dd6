/*
 * Builds three menus with image titles and turns their commands into actions. List commands go to
 * the window with ID_FILE_LIST: add, delete, clear and move are processed at once, while select
 * all and select invert are queued as custom events. The other entries open dialogs, folders or
 * pages, or queue a close of the top window. Preference exists only when show_preference was set
 * before Create. The mouse handlers keep a dragging flag and pass press, move, release and capture
 * loss to VoWindowMove, so dragging the bar moves its top-level window.
 */
#include "window/panel/tu_menu_bar.h"

#include <wx/app.h>
#include <wx/toplevel.h>

#include "core/app_util.h"
#include "core/daily_log.h"
#include "core/dialog_seam.h"
#include "core/domain_option.h"
#include "core/image_util.h"
#include "core/window_ids.h"
#include "core/app_events.h"
#include "window/base/vo_window_move.h"
#include "window/toplevel/about_dialog.h"
#include "window/toplevel/vo_option_dialog.h"

namespace {

wxBitmap* ThemePng(const wxString& name) { return ImageUtil::CreateThemeBitmap(name, wxBITMAP_TYPE_PNG); }

// TitleImage("file", "normal") loads image/menubar/file-normal.png.
wxBitmap* TitleImage(const char* stem, const char* state) {
  return ThemePng(wxString::Format("image/menubar/%s-%s.png", stem, state));
}

// The entries the list's commands stand behind; off while a run lasts.
const int kListEntries[] = {ID_MENU_ADD_FILES,  ID_MENU_ADD_FOLDER,    ID_MENU_DELETE,  ID_MENU_CLEAR_ALL,
                            ID_MENU_SELECT_ALL, ID_MENU_SELECT_INVERT, ID_MENU_MOVE_UP, ID_MENU_MOVE_DOWN};

}  // namespace

wxBEGIN_EVENT_TABLE(TuMenuBar, KyMenuBar)
  EVT_MENU(ID_MENU_ADD_FILES, TuMenuBar::OnAddFiles)
  EVT_MENU(ID_MENU_ADD_FOLDER, TuMenuBar::OnAddFolder)
  EVT_MENU(ID_MENU_OPEN_LOG_DIR, TuMenuBar::OnOpenLogDir)
  EVT_MENU(ID_MENU_EXIT, TuMenuBar::OnExit)
  EVT_MENU(ID_MENU_DELETE, TuMenuBar::OnDelete)
  EVT_MENU(ID_MENU_CLEAR_ALL, TuMenuBar::OnClearAll)
  EVT_MENU(ID_MENU_SELECT_ALL, TuMenuBar::OnSelectAll)
  EVT_MENU(ID_MENU_SELECT_INVERT, TuMenuBar::OnSelectInvert)
  EVT_MENU(ID_MENU_MOVE_UP, TuMenuBar::OnMoveUp)
  EVT_MENU(ID_MENU_MOVE_DOWN, TuMenuBar::OnMoveDown)
  EVT_MENU(ID_MENU_PREFERENCE, TuMenuBar::OnPreference)
  EVT_MENU(ID_MENU_HELP, TuMenuBar::OnHelp)
  EVT_MENU(ID_MENU_SUPPORT, TuMenuBar::OnSupport)
  EVT_MENU(ID_MENU_CHECK_UPDATE, TuMenuBar::OnCheckUpdate)
  EVT_MENU(wxID_ABOUT, TuMenuBar::OnAbout)
  EVT_LEFT_DOWN(TuMenuBar::OnLeftDown)
  EVT_LEFT_UP(TuMenuBar::OnLeftUp)
  EVT_MOTION(TuMenuBar::OnMotion)
  EVT_MOUSE_CAPTURE_LOST(TuMenuBar::OnCaptureLost)
wxEND_EVENT_TABLE()

bool TuMenuBar::Create(wxBitmap* bitmap, wxWindow* parent, wxWindowID id, const wxPoint& pos, long style) {
  Init();
  SetBackground(bitmap);
  // The bar owns the background from here on, also when it is not made.
  if (!KyMenuBar::Create(parent, id, pos, style)) return false;

  file_menu = new wxMenu;
  file_menu->Append(ID_MENU_ADD_FILES, "Add File(s)...");
  file_menu->Append(ID_MENU_ADD_FOLDER, "Add Folder...");
  file_menu->AppendSeparator();
  file_menu->Append(ID_MENU_OPEN_LOG_DIR, "Open log file directory");
  file_menu->AppendSeparator();
  file_menu->Append(ID_MENU_EXIT, "Exit");
  AddMenu(ID_MENUBAR_FILE, file_menu, TitleImage("file", "normal"), TitleImage("file", "pressed"));

  edit_menu = new wxMenu;
  edit_menu->Append(ID_MENU_DELETE, "Delete");
  edit_menu->Append(ID_MENU_CLEAR_ALL, "Clear All");
  edit_menu->AppendSeparator();
  edit_menu->Append(ID_MENU_SELECT_ALL, "Select All");
  edit_menu->Append(ID_MENU_SELECT_INVERT, "Select Invert");
  edit_menu->AppendSeparator();
  edit_menu->Append(ID_MENU_MOVE_UP, "Move Up");
  edit_menu->Append(ID_MENU_MOVE_DOWN, "Move Down");
  // Read only here, so changing show_preference after Create neither adds nor removes the entry.
  if (show_preference) {
    edit_menu->AppendSeparator();
    edit_menu->Append(ID_MENU_PREFERENCE, "Preference");
  }
  AddMenu(ID_MENUBAR_EDIT, edit_menu, TitleImage("edit", "normal"), TitleImage("edit", "pressed"));

  help_menu = new wxMenu;
  help_menu->Append(ID_MENU_HELP, "Help");
  help_menu->AppendSeparator();
  help_menu->Append(ID_MENU_SUPPORT, "Support");
  help_menu->AppendSeparator();
  help_menu->Append(ID_MENU_CHECK_UPDATE, "Check for Update");
  help_menu->AppendSeparator();
  help_menu->Append(wxID_ABOUT, "About");
  AddMenu(ID_MENUBAR_HELP, help_menu, TitleImage("help", "normal"), TitleImage("help", "pressed"));
  return true;
}

// Each id is looked up in both menus; FindItem gives null in the menu that lacks it, so the entry
// is switched in whichever menu holds it. Help, Preference, Open log and Exit are not listed and
// stay as they are.
void TuMenuBar::EnableMenus(bool enable) {
  for (wxMenu* menu : {file_menu, edit_menu})
    for (int id : kListEntries)
      if (wxMenuItem* item = menu ? menu->FindItem(id) : nullptr) item->Enable(enable);
}

// Processed synchronously with the menu's command id as the event id, so the list has acted before
// this handler returns. Without a list window nothing happens.
void TuMenuBar::SendToFileList(int command) {
  wxWindow* list = wxWindow::FindWindowById(ID_FILE_LIST);
  if (!list) return;
  wxCommandEvent event(wxEVT_MENU, command);
  event.SetEventObject(this);
  list->GetEventHandler()->ProcessEvent(event);
}

// Queued with the list's own id; the queue takes the heap event and the list handles it after this
// handler returns.
void TuMenuBar::QueueToFileList(wxEventType type) {
  if (wxWindow* list = wxWindow::FindWindowById(ID_FILE_LIST))
    list->GetEventHandler()->QueueEvent(new wxCommandEvent(type, ID_FILE_LIST));
}

void TuMenuBar::OnAddFiles(wxCommandEvent&) { SendToFileList(ID_ADD_FILE); }
void TuMenuBar::OnAddFolder(wxCommandEvent&) { SendToFileList(ID_ADD_FOLDER); }
void TuMenuBar::OnDelete(wxCommandEvent&) { SendToFileList(ID_DELETE); }
void TuMenuBar::OnClearAll(wxCommandEvent&) { SendToFileList(ID_CLEAR_ALL); }
void TuMenuBar::OnMoveUp(wxCommandEvent&) { SendToFileList(ID_MOVE_UP); }
void TuMenuBar::OnMoveDown(wxCommandEvent&) { SendToFileList(ID_MOVE_DOWN); }
void TuMenuBar::OnSelectAll(wxCommandEvent&) { QueueToFileList(EVT_SELECT_ALL); }
void TuMenuBar::OnSelectInvert(wxCommandEvent&) { QueueToFileList(EVT_SELECT_INVERT); }

// Opens the folder that AppUtil::CutBeforeLastSlash takes from the log file path.
void TuMenuBar::OnOpenLogDir(wxCommandEvent&) {
  AppUtil::OpenFolder(AppUtil::CutBeforeLastSlash(GetLogFilePath()));
}

void TuMenuBar::OnExit(wxCommandEvent&) {
  // Queued: the frame's close question must not run inside the menu's loop.
  wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
  if (!top) return;
  auto* close = new wxCloseEvent(wxEVT_CLOSE_WINDOW, top->GetId());
  close->SetEventObject(top);
  // Vetoable, so the top window's close handler may still refuse.
  close->SetCanVeto(true);
  top->GetEventHandler()->QueueEvent(close);
}

void TuMenuBar::OnPreference(wxCommandEvent&) {
  // Without an app the dialog gets no parent; if Create fails, nothing is shown.
  wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
  VoOptionDialog dialog;
  if (!dialog.Create(top, wxID_ANY, "Preference", wxDefaultPosition, wxSize(400, 200))) return;
  dialog.CentreOnParent(wxBOTH);
  dialog.ShowModal();
}

void TuMenuBar::OnHelp(wxCommandEvent&) {
  // Without theDomainOption, Help, Support and Check for Update do nothing.
  if (theDomainOption) OpenInBrowser(theDomainOption->helpUrl);
}

void TuMenuBar::OnSupport(wxCommandEvent&) {
  if (theDomainOption) OpenInBrowser(GetSupportUrl());
}

void TuMenuBar::OnCheckUpdate(wxCommandEvent&) {
  if (theDomainOption) theDomainOption->CheckUpdate();
}

void TuMenuBar::OnAbout(wxCommandEvent&) {
  wxBitmap* closeNormal = ThemePng("image/base/close-normal.png");
  wxBitmap* closeCurrent = ThemePng("image/base/close-current.png");
  wxBitmap* closePressed = ThemePng("image/base/close-pressed.png");
  wxBitmap* background = ThemePng("image/base/background.png");
  // The four theme bitmaps go to AboutDialog, which gets a null parent and is shown modally.
  AboutDialog dialog(background, closeNormal, closeCurrent, closePressed, nullptr, ID_ABOUT_DIALOG, "About");
  dialog.ShowModal();
}

void TuMenuBar::OnLeftDown(wxMouseEvent& event) {
  dragging = true;
  // VoWindowMove fills drag_offset here, and each motion reads it back.
  VoWindowMove::OnLeftDown(wxGetTopLevelParent(this), this, event, drag_offset);
}

void TuMenuBar::OnMotion(wxMouseEvent& event) {
  // Moves the window only while a drag started on this bar and the button is still held.
  if (!dragging || !event.LeftIsDown()) return;
  VoWindowMove::OnMouseMove(wxGetTopLevelParent(this), this, event, drag_offset);
}

void TuMenuBar::OnLeftUp(wxMouseEvent&) {
  // Every release ends the drag, also one whose capture a menu took away.
  dragging = false;
  VoWindowMove::OnLeftUp(wxGetTopLevelParent(this), this);
}

void TuMenuBar::OnCaptureLost(wxMouseCaptureLostEvent& event) {
  // Losing the capture ends the drag just as a release does, so a later motion does not move the
  // window.
  dragging = false;
  VoWindowMove::OnCaptureLost(event);
}
