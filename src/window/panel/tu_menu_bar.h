// The main window's menu bar: File, Edit and Help over the image menu bar.
// Most entries are commands of the file list; the others exit, open the log
// folder, the help and support pages, check for an update and show the
// margins dialog and the about box. Dragging its empty area moves the window.
#ifndef WINDOW_PANEL_TU_MENU_BAR_H
#define WINDOW_PANEL_TU_MENU_BAR_H

#include <wx/bitmap.h>
#include <wx/menu.h>

#include "window/base/ky_menu_bar.h"

enum {
  ID_MENUBAR_FILE = 200,
  ID_MENUBAR_EDIT = 201,
  ID_MENUBAR_HELP = 202,

  ID_MENU_ADD_FILES = 500,
  ID_MENU_ADD_FOLDER = 501,
  ID_MENU_OPEN_LOG_DIR = 502,
  ID_MENU_EXIT = 503,
  ID_MENU_DELETE = 504,
  ID_MENU_CLEAR_ALL = 505,
  ID_MENU_SELECT_ALL = 506,
  ID_MENU_SELECT_INVERT = 507,
  ID_MENU_MOVE_UP = 508,
  ID_MENU_MOVE_DOWN = 509,
  ID_MENU_PREFERENCE = 510,
  ID_MENU_HELP = 511,
  ID_MENU_SUPPORT = 514,
  ID_MENU_CHECK_UPDATE = 515,
};

class TuMenuBar : public KyMenuBar {
 public:
  TuMenuBar() {}

  // Only before Create: adds "Preference" at the end of the Edit menu.
  void SetShowPreference(bool show) { show_preference = show; }
  bool GetShowPreference() const { return show_preference; }

  // Owns background, also when it fails (false: the panel could not be
  // made, and no menu is); the bar takes its size.
  bool Create(wxBitmap* background, wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              long style = wxTAB_TRAVERSAL | wxBORDER_NONE);

  // The list's entries (add, delete, clear, select, move) on or off; the
  // others stay usable during a run.
  void EnableMenus(bool enable);

  wxMenu* GetFileMenu() const { return file_menu; }
  wxMenu* GetEditMenu() const { return edit_menu; }
  wxMenu* GetHelpMenu() const { return help_menu; }
  bool IsDragging() const { return dragging; }

  void OnAddFiles(wxCommandEvent& event);
  void OnAddFolder(wxCommandEvent& event);
  void OnOpenLogDir(wxCommandEvent& event);
  void OnExit(wxCommandEvent& event);
  void OnDelete(wxCommandEvent& event);
  void OnClearAll(wxCommandEvent& event);
  void OnSelectAll(wxCommandEvent& event);
  void OnSelectInvert(wxCommandEvent& event);
  void OnMoveUp(wxCommandEvent& event);
  void OnMoveDown(wxCommandEvent& event);
  void OnPreference(wxCommandEvent& event);
  void OnHelp(wxCommandEvent& event);
  void OnSupport(wxCommandEvent& event);
  void OnCheckUpdate(wxCommandEvent& event);
  void OnAbout(wxCommandEvent& event);

 protected:
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);

  wxMenu* file_menu = nullptr;
  wxMenu* edit_menu = nullptr;
  wxMenu* help_menu = nullptr;
  wxPoint drag_offset{0, 0};
  bool dragging = false;
  bool show_preference = false;

 private:
  // Processes a command of the file list at once.
  void SendToFileList(int command);
  void QueueToFileList(wxEventType type);

  wxDECLARE_EVENT_TABLE();
};

#endif
