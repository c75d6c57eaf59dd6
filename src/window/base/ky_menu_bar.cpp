#include "window/base/ky_menu_bar.h"

#include <wx/dcclient.h>
#include <wx/timer.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "window/base/menu_seam.h"
#include "window/base/toolkit_check.h"

namespace {

// One bar at a time is in its menu loop; GUI thread only.
struct MenuLoop {
  KyMenuBar* bar = nullptr;
  int openId = -1;
  // The open menu was asked to close for a slide; later moves change nothing.
  bool sliding = false;
};
MenuLoop theMenuLoop;
int theNextMenuId = -1;

// GTK's menu grab takes the click that closes a menu, so a click on the open
// menu's own title never reaches the title afterwards.
const bool kClosingClickReachesTitle = false;

// Reads the pointer while a menu is open; the menu's grab keeps its motion
// away from the bar. It stops when the menu hides (a chosen entry's handler
// may run, and show dialogs, before the popup call returns) or the bar goes.
class PointerWatch : public wxTimer {
 public:
  PointerWatch(KyMenuBar* bar, wxMenu* menu) : bar_(bar), menu_(menu) { Start(kIntervalMs); }
  ~PointerWatch() override { Stop(); }
  void Notify() override {
    if (!bar_) {
      Stop();
      return;
    }
    if (!IsPopupMenuShown(*menu_)) {
      if (seenShown_) Stop();
      return;
    }
    seenShown_ = true;
    bar_->TrackMenuMouse(wxGetMousePosition());
  }

 private:
  static const int kIntervalMs = 15;
  wxWeakRef<KyMenuBar> bar_;
  wxMenu* menu_;
  bool seenShown_ = false;
};

}  // namespace

wxBEGIN_EVENT_TABLE(KyMenuBar, wxPanel)
  EVT_PAINT(KyMenuBar::OnPaint)
wxEND_EVENT_TABLE()

KyMenuBar::KyMenuBar(wxBitmap* bitmap, wxWindow* parent, wxWindowID id, const wxPoint& pos, long style) {
  Init();
  background = bitmap;
  Create(parent, id, pos, style);
}

KyMenuBar::~KyMenuBar() {
  if (theMenuLoop.bar == this) theMenuLoop = MenuLoop();
  delete background;
}

void KyMenuBar::Init() {
  background = nullptr;
  click_guard = 0;
  next_x = FIRST_TITLE_X;
  titles.clear();
}

bool KyMenuBar::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, long style) {
  TOOLKIT_CHECK(background != NULL, "KyMenuBar::Create");
  if (background) TOOLKIT_CHECK(background->IsOk(), "KyMenuBar::Create");
  return wxPanel::Create(parent, id, pos, DoGetBestSize(), style, "panel");
}

void KyMenuBar::SetBackground(wxBitmap* bitmap) {
  if (bitmap != background) delete background;
  background = bitmap;
}

wxSize KyMenuBar::DoGetBestSize() const {
  return background && background->IsOk() ? background->GetSize() : wxSize(0, 0);
}

KyMenuButton* KyMenuBar::AddMenu(wxWindowID titleId, wxMenu* menu, wxBitmap* normal, wxBitmap* activate) {
  auto* title = new KyMenuButton(menu, normal, activate, this, titleId, wxDefaultPosition, wxBORDER_NONE,
                                 wxDefaultValidator);
  const wxSize size = title->GetSize();
  title->Move(next_x, (GetSize().y - size.y) / 2);
  next_x += size.x + TITLE_GAP;
  title->SetParentBackground(background);
  title->UpdateBackground();
  titles.push_back(title);
  Bind(wxEVT_BUTTON, &KyMenuBar::OnMenuButtonClicked, this, titleId);
  return title;
}

KyMenuButton* KyMenuBar::FindTitle(int id) const {
  for (KyMenuButton* title : titles)
    if (title->GetId() == id) return title;
  return nullptr;
}

void KyMenuBar::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  TOOLKIT_CHECK(background != NULL, "KyMenuBar::OnPaint");
  if (!background) return;
  TOOLKIT_CHECK(background->IsOk(), "KyMenuBar::OnPaint");
  if (background->IsOk()) dc.DrawBitmap(*background, 0, 0, true);
}

void KyMenuBar::OnMenuButtonClicked(wxCommandEvent& event) {
  if (click_guard == 1) {
    click_guard = 0;
    return;
  }
  wxWeakRef<KyMenuBar> alive(this);
  PopupMenus(event.GetId());
  if (!alive) return;
  click_guard = click_guard == 0 ? 1 : 0;
}

void KyMenuBar::PopupMenus(int id) {
  wxWeakRef<KyMenuBar> alive(this);
  int ended = id;
  while (id >= 0) {
    KyMenuButton* title = FindTitle(id);
    if (!title || !title->GetMenu()) {
      ended = -1;
      break;
    }
    theMenuLoop = MenuLoop();
    theMenuLoop.bar = this;
    theMenuLoop.openId = id;
    title->SetHoverTracking(false);
    title->Activate();
    {
      PointerWatch watch(this, title->GetMenu());
      const wxRect at(title->GetPosition(), title->GetSize());
      // One pixel below the title.
      ShowPopupMenu(*this, *title->GetMenu(), wxPoint(at.x, at.y + at.height + 1));
    }
    // A handler of the menu may have destroyed the bar.
    if (!alive) return;
    theMenuLoop = MenuLoop();
    title->SetHoverTracking(true);
    title->Deactivate();
    // Read once: a stale slide must not reopen menus after Escape.
    id = theNextMenuId;
    theNextMenuId = -1;
    ended = id;
  }
  if (ended == -1 || (ended == -2 && !kClosingClickReachesTitle)) click_guard = click_guard == 0 ? 1 : 0;
}

void KyMenuBar::TrackMenuMouse(const wxPoint& screenPoint) {
  if (theMenuLoop.bar != this || theMenuLoop.sliding) return;
  const int id = HitTestTitles(screenPoint);
  if (id == theMenuLoop.openId) {
    theNextMenuId = -2;
  } else if (id == -1) {
    theNextMenuId = -1;
  } else {
    theNextMenuId = id;
    theMenuLoop.sliding = true;
    if (KyMenuButton* open = FindTitle(theMenuLoop.openId))
      if (open->GetMenu()) CancelPopupMenu(*open->GetMenu());
  }
}

int KyMenuBar::HitTestTitles(const wxPoint& screenPoint) const {
  for (KyMenuButton* title : titles)
    if (title->HitTest(title->ScreenToClient(screenPoint)) != wxHT_WINDOW_OUTSIDE) return title->GetId();
  return -1;
}

int KyMenuBar::GetOpenMenuId() { return theMenuLoop.bar ? theMenuLoop.openId : -1; }
int KyMenuBar::GetNextMenuId() { return theNextMenuId; }

void KyMenuBar::ResetMenuLoop() {
  theMenuLoop = MenuLoop();
  theNextMenuId = -1;
}
