// A menu bar drawn from a bitmap: a row of image titles, each opening its own
// popup menu under it. While a menu is open, moving the pointer onto another
// title closes it and opens that title's menu, as a system menu bar does.
#ifndef WINDOW_BASE_KY_MENU_BAR_H
#define WINDOW_BASE_KY_MENU_BAR_H

#include <vector>

#include <wx/bitmap.h>
#include <wx/menu.h>
#include <wx/panel.h>

#include "window/base/ky_menu_button.h"

class KyMenuBar : public wxPanel {
 public:
  // x of the first title and the gap between titles.
  enum { FIRST_TITLE_X = 8, TITLE_GAP = 5 };

  KyMenuBar() { Init(); }
  // Owns background.
  KyMenuBar(wxBitmap* background, wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
            long style = wxTAB_TRAVERSAL | wxBORDER_NONE);
  ~KyMenuBar() override;

  void Init();
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              long style = wxTAB_TRAVERSAL | wxBORDER_NONE);

  // A title right of the last one, centred vertically; it owns the menu and
  // the images. A click on it opens the menu.
  KyMenuButton* AddMenu(wxWindowID titleId, wxMenu* menu, wxBitmap* normal, wxBitmap* activate);

  // Owned; one held before is deleted.
  void SetBackground(wxBitmap* bitmap);
  wxBitmap* GetBackground() const { return background; }
  const std::vector<KyMenuButton*>& GetTitles() const { return titles; }
  int GetClickGuard() const { return click_guard; }

  // The id of the first title under a point on the screen; -1 for none.
  int HitTestTitles(const wxPoint& screenPoint) const;
  // Opens the menu of title id, then of every title the pointer slides to
  // while a menu is open, until a menu closes otherwise.
  void PopupMenus(int id);
  // The pointer at screenPoint while a menu of this bar is open: over another
  // title the open menu is closed and that title's menu opens next.
  void TrackMenuMouse(const wxPoint& screenPoint);

  // The title whose menu is open (-1 for none), and what the pointer last
  // chose while it was: a title id, -2 for the open menu's own title, -1 for
  // none.
  static int GetOpenMenuId();
  static int GetNextMenuId();
  // No menu open and none chosen, as at start-up.
  static void ResetMenuLoop();

 protected:
  wxSize DoGetBestSize() const override;
  void OnPaint(wxPaintEvent& event);
  void OnMenuButtonClicked(wxCommandEvent& event);

  wxBitmap* background;
  int click_guard;
  int next_x;
  std::vector<KyMenuButton*> titles;

 private:
  KyMenuButton* FindTitle(int id) const;

  wxDECLARE_EVENT_TABLE();
};

#endif
