/*
 * RoundDialog::Create checks the background, builds a borderless shaped dialog of its size and
 * applies the subclass outline. It then adds the title label and the close button. A press in the
 * top strip starts a drag through VoWindowMove, and drag_offset carries the press position to the
 * later moves.
 */
#include "window/base/tu_round_dialog.h"

#include <wx/settings.h>

#include "window/base/control_shape.h"
#include "window/base/parent_background.h"
#include "window/base/toolkit_check.h"
#include "window/base/vo_window_move.h"

wxIMPLEMENT_DYNAMIC_CLASS(TuRoundDialog, wxDialog);

// The table is RoundDialog's, so every shaped subclass gets the same erase, close and drag
// handlers.
wxBEGIN_EVENT_TABLE(RoundDialog, wxDialog)
  EVT_ERASE_BACKGROUND(RoundDialog::OnEraseBackground)
  EVT_BUTTON(RoundDialog::ID_CLOSE_BUTTON, RoundDialog::OnCloseButton)
  EVT_LEFT_DOWN(RoundDialog::OnLeftDown)
  EVT_LEFT_UP(RoundDialog::OnLeftUp)
  EVT_MOTION(RoundDialog::OnMouseMove)
  EVT_MOUSE_CAPTURE_LOST(RoundDialog::OnCaptureLost)
wxEND_EVENT_TABLE()

RoundDialog::RoundDialog(const char* className, wxBitmap* background, wxBitmap* close_normal,
                         wxBitmap* close_current, wxBitmap* close_pressed, wxIntPtr reserved1, wxIntPtr reserved2,
                         int drag_height, int radius, int border, const wxPoint& title_pos, const wxPoint& close_pos)
    : class_name(className),
      background(background),
      close_normal(close_normal),
      close_current(close_current),
      close_pressed(close_pressed),
      reserved1(reserved1),
      reserved2(reserved2),
      drag_height(drag_height),
      radius(radius),
      border(border),
      title_pos(title_pos),
      close_pos(close_pos) {}

RoundDialog::~RoundDialog() {
  delete background;
  background = nullptr;
  // The close button owns its images once it exists.
  if (!close_button) {
    delete close_normal;
    delete close_current;
    delete close_pressed;
  }
}

bool RoundDialog::CheckBackground(const char* method) const {
  const wxString owner = wxString(class_name) + "::" + method;
  // A null background is reported and returns here, before IsOk would dereference it.
  TOOLKIT_CHECK(background != NULL, owner);
  if (!background) return false;
  TOOLKIT_CHECK(background->IsOk(), owner);
  return background->IsOk();
}

bool RoundDialog::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos) {
  if (!CheckBackground("Create")) return false;
  // Erase events then reach OnEraseBackground, which draws the background image.
  SetBackgroundStyle(wxBG_STYLE_ERASE);
  // The dialog takes the background's size, and wxFRAME_SHAPED lets DoSetShape cut it to the
  // outline next.
  if (!wxDialog::Create(parent, id, title, pos, background->GetSize(), wxFRAME_SHAPED | wxBORDER_NONE, "dialog"))
    return false;
  DoSetShape();
  title_label = new KyTitleLabel(background, title, this, wxID_ANY, title_pos,
                                 wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold(), wxColour(255, 255, 255),
                                 this);
  close_button = new KyButton(background, close_normal, close_current, close_pressed, this, ID_CLOSE_BUTTON);
  // close_pos.x counts from the right edge: a 400-pixel background, close_pos.x of 10 and a
  // 20-pixel button give x = 400 - 10 - 20 = 370.
  close_button->Move(background->GetWidth() - close_pos.x - close_button->GetSize().x, close_pos.y);
  return true;
}

void RoundDialog::OnEraseBackground(wxEraseEvent& event) {
  // A failing check reports again on every erase, and that erase draws nothing.
  if (CheckBackground("OnEraseBackground")) DrawOnEraseDC(this, event, *background, true);
}

void RoundDialog::OnCloseButton(wxCommandEvent&) {
  if (IsModal())
    EndModal(ID_CLOSE_BUTTON);
  else
    Destroy();
}

void RoundDialog::OnLeftDown(wxMouseEvent& event) {
  // Only presses at y up to drag_height start a drag: with 25, a press at y 25 drags and one at y
  // 26 does not.
  if (event.GetPosition().y > drag_height) return;
  VoWindowMove::OnLeftDown(this, this, event, drag_offset);
}

void RoundDialog::OnMouseMove(wxMouseEvent& event) { VoWindowMove::OnMouseMove(this, this, event, drag_offset); }

void RoundDialog::OnLeftUp(wxMouseEvent&) { VoWindowMove::OnLeftUp(this, this); }

void RoundDialog::OnCaptureLost(wxMouseCaptureLostEvent& event) { VoWindowMove::OnCaptureLost(event); }

wxRegion TuRoundDialog::Outline(const wxBitmap& background, int, int) { return MakeMaskRegion(background); }
