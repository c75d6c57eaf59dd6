// The row of image buttons under the menu bar: add files, add a folder,
// delete the selected rows, clear the list.
#ifndef WINDOW_TOPLEVEL_TU_TOOL_BAR_H
#define WINDOW_TOPLEVEL_TU_TOOL_BAR_H

#include <wx/panel.h>

class VoBitmapButton;

enum {
  ID_TOOL_ADD_FILE = 100,
  ID_TOOL_ADD_FOLDER = 101,
  ID_TOOL_DELETE = 102,
  ID_TOOL_CLEAR_ALL = 103,
};

class TuToolBar : public wxPanel {
 public:
  TuToolBar() {}
  // Owns background; it is also the bitmap the buttons' pieces are cut from.
  TuToolBar(wxBitmap* background, wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
            const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL | wxBORDER_NONE);
  ~TuToolBar() override;

  // Owned from here on; the one the toolbar paints.
  void SetBackground(wxBitmap* bitmap);
  wxBitmap* GetBackground() const { return background; }
  void SetButtonOrigin(int x, int y) {
    originX = x;
    originY = y;
  }
  void SetButtonSpacing(int spacing) { this->spacing = spacing; }

  // source is only where each button's background piece is cut from.
  bool Create(const wxBitmap* source, wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL | wxBORDER_NONE);

  void DisableButtons();
  void EnableButtons();

  void OnAddFolder(wxCommandEvent& event);

 private:
  void OnPaint(wxPaintEvent& event);
  void OnListCommand(wxCommandEvent& event);

  wxBitmap* background = nullptr;
  VoBitmapButton* buttons[4] = {nullptr, nullptr, nullptr, nullptr};
  int originX = 13;
  int originY = 10;
  int spacing = 4;

  wxDECLARE_EVENT_TABLE();
};

#endif
