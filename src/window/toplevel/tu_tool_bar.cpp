/*
 * A panel that paints its background bitmap and lays out four image buttons in a row, left to
 * right from an origin and a spacing. Each button gets normal, pressed, current and disabled
 * images loaded from theme PNGs named by the button's stem and state. It also gets a piece of the
 * source bitmap cut at its own position, as its background. The origin and spacing setters only
 * take effect if called before Create, which reads them once. Add-file, delete and clear-all
 * clicks are passed on as menu commands to the window with ID_FILE_LIST, and add-folder starts a
 * folder scan.
 */
#include "window/toplevel/tu_tool_bar.h"

#include <wx/dcclient.h>

#include "core/image_util.h"
#include "core/window_ids.h"
#include "jobs/add_files.h"
#include "window/base/vo_bitmap_button.h"

namespace {

struct ToolButton {
  int id;
  const char* stem;
  int command;  // the file list's command the click queues; 0 for add folder
};

// The order here is the buttons' left-to-right order and their index in buttons[].
const ToolButton kButtons[4] = {
    {ID_TOOL_ADD_FILE, "add-file", ID_ADD_FILE},
    {ID_TOOL_ADD_FOLDER, "add-folder", 0},
    {ID_TOOL_DELETE, "delete", ID_DELETE},
    {ID_TOOL_CLEAR_ALL, "clear-all", ID_CLEAR_ALL},
};

// For example, stem "delete" and state "pressed" load "image/toolbar/delete-pressed.png".
wxBitmap* ToolImage(const char* stem, const char* state) {
  return ImageUtil::CreateThemeBitmap(wxString::Format("image/toolbar/%s-%s.png", stem, state), wxBITMAP_TYPE_PNG);
}

}  // namespace

wxBEGIN_EVENT_TABLE(TuToolBar, wxPanel)
  EVT_PAINT(TuToolBar::OnPaint)
  EVT_BUTTON(ID_TOOL_ADD_FILE, TuToolBar::OnListCommand)
  EVT_BUTTON(ID_TOOL_ADD_FOLDER, TuToolBar::OnAddFolder)
  EVT_BUTTON(ID_TOOL_DELETE, TuToolBar::OnListCommand)
  EVT_BUTTON(ID_TOOL_CLEAR_ALL, TuToolBar::OnListCommand)
wxEND_EVENT_TABLE()

TuToolBar::TuToolBar(wxBitmap* background, wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                     long style) {
  // The bitmap is taken into ownership before Create borrows it as the source that button
  // backgrounds are cut from.
  SetBackground(background);
  Create(background, parent, id, pos, size, style);
}

TuToolBar::~TuToolBar() { delete background; }

void TuToolBar::SetBackground(wxBitmap* bitmap) {
  // Without this guard, setting the same bitmap again would delete it and keep a dangling pointer.
  if (bitmap != background) delete background;
  background = bitmap;
}

bool TuToolBar::Create(const wxBitmap* source, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                       const wxSize& size, long style) {
  if (!wxPanel::Create(parent, id, pos, size, style, "panel")) return false;
  int x = originX;
  for (int i = 0; i < 4; ++i) {
    const ToolButton& tool = kButtons[i];
    wxBitmap* normal = ToolImage(tool.stem, "normal");
    wxBitmap* pressed = ToolImage(tool.stem, "pressed");
    wxBitmap* current = ToolImage(tool.stem, "current");
    // A missing or invalid normal image gives a 0 x 0 button, so the next button starts only
    // spacing pixels further on.
    const wxSize extent = normal && normal->IsOk() ? normal->GetSize() : wxSize(0, 0);
    auto* button = new VoBitmapButton(this, tool.id, wxPoint(x, originY), extent, wxBORDER_NONE);
    button->SetNormalBitmap(normal);
    button->SetPressedBitmap(pressed);
    button->SetCurrentBitmap(current);
    button->SetOwnDisabledBitmap(ToolImage(tool.stem, "disable"));
    // The piece lies under the button where OnPaint draws the background at 0,0, so the button
    // blends with the panel.
    if (source && source->IsOk()) button->SetBackgroundBitmap(ImageUtil::CopySubBitmap(*source, x, originY, extent.x, extent.y));
    buttons[i] = button;
    // With the defaults (origin 13, spacing 4) and 24-pixel-wide images, the buttons start at x =
    // 13, 41, 69 and 97.
    x += extent.x + spacing;
  }
  return true;
}

void TuToolBar::DisableButtons() {
  for (VoBitmapButton* button : buttons)
    if (button) button->Enable(false);
}

void TuToolBar::EnableButtons() {
  for (VoBitmapButton* button : buttons)
    if (button) button->Enable(true);
}

void TuToolBar::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  if (background && background->IsOk()) dc.DrawBitmap(*background, 0, 0, true);
}

// Add-folder has its own handler, so a tool matched here always has a nonzero command. If no
// window has ID_FILE_LIST, the click is dropped.
void TuToolBar::OnListCommand(wxCommandEvent& event) {
  // Queued, so the list handles the command after the button's own click.
  for (const ToolButton& tool : kButtons)
    if (tool.id == event.GetId())
      if (wxWindow* list = wxWindow::FindWindowById(ID_FILE_LIST))
        list->GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_MENU, tool.command));
}

void TuToolBar::OnAddFolder(wxCommandEvent&) { ChooseFolderAndScan(this); }
