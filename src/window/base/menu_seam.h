// Popup menus behind one replaceable call: a real popup blocks until it is
// dismissed, so the window tests read the menu and choose an entry in its
// place. The chosen entry's command reaches the window as from a real popup.
#ifndef WINDOW_BASE_MENU_SEAM_H
#define WINDOW_BASE_MENU_SEAM_H

#include <functional>

#include <wx/menu.h>
#include <wx/window.h>

// Shows menu on window with its top-left corner at pos (window coordinates)
// and returns when it has closed; false when it could not be shown.
bool ShowPopupMenu(wxWindow& window, wxMenu& menu, const wxPoint& pos);
// The real popup, for a runner that lets the menu show.
bool ShowRealPopupMenu(wxWindow& window, wxMenu& menu, const wxPoint& pos);
// Closes a menu shown for real, as a press outside it would; nothing when it
// is not shown.
void CancelPopupMenu(wxMenu& menu);
// Whether the menu is shown for real at this moment.
bool IsPopupMenuShown(const wxMenu& menu);

// While the runner runs, the menu's invoking window is set, so
// menu.SendEvent(id) delivers a choice.
using PopupMenuRunner = std::function<bool(wxWindow& window, wxMenu& menu, const wxPoint& pos)>;
// Returns the runner it replaces; an empty one restores the real popup.
PopupMenuRunner SetPopupMenuRunner(PopupMenuRunner runner);

#endif
