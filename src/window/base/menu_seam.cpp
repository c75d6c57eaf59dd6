/*
 * Keeps the popup runner in a function-local static. An empty runner shows the real popup, and any
 * other runner runs in its place.
 */
#include "window/base/menu_seam.h"

#include <utility>

#include "window/base/gtk_symbol.h"

namespace {
PopupMenuRunner& Runner() {
  static PopupMenuRunner runner;
  return runner;
}
}  // namespace

bool ShowPopupMenu(wxWindow& window, wxMenu& menu, const wxPoint& pos) {
  if (!Runner()) return ShowRealPopupMenu(window, menu, pos);
  // The setter keeps the invoking window set only for the runner's duration.
  wxMenuInvokingWindowSetter invoking(menu, &window);
  return Runner()(window, menu, pos);
}

bool ShowRealPopupMenu(wxWindow& window, wxMenu& menu, const wxPoint& pos) { return window.PopupMenu(&menu, pos); }

// Reads the menu's own shown flag.
bool IsPopupMenuShown(const wxMenu& menu) { return menu.m_popupShown; }

void CancelPopupMenu(wxMenu& menu) {
  if (!IsPopupMenuShown(menu) || !menu.m_menu) return;
  // The GTK function is looked up once and cached; when it is not found, cancelling does nothing.
  static auto cancel = FindGtkSymbol<void (*)(void*)>("gtk_menu_shell_cancel");
  if (cancel) cancel(menu.m_menu);
}

// std::exchange stores the new runner and hands back the previous one.
PopupMenuRunner SetPopupMenuRunner(PopupMenuRunner runner) { return std::exchange(Runner(), std::move(runner)); }
