/*
 * Builds the caption bar and turns its input into actions on the application's top window. Create,
 * run after the title and button positions are set, hands the background to the base panel, loads
 * the icon, and adds the title label and two image buttons, each cropping its backdrop from the
 * bar's image at its spot. Paint draws the background, then the icon. Press, motion and release go
 * to VoWindowMove with the top window and a shared drag offset, so the top window follows the
 * pointer. Close queues a vetoable close event to the top window; minimize iconizes it through
 * IconizeWindow.
 */
#include "window/toplevel/title_window.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/settings.h>

#include "core/image_util.h"
#include "core/product_identity.h"
#include "core/window_ids.h"
#include "window/base/iconize_seam.h"
#include "window/base/ky_title_label.h"
#include "window/base/vo_bitmap_button.h"
#include "window/base/vo_window_move.h"

namespace {

// The icon is drawn at x = 13 and at the title's y, so it lines up with the label.
const int kIconX = 13;
const int kIconSize = 16;
// Pixels between the minimize and close buttons.
const int kButtonGap = 4;

// Scales only a bitmap that loaded and is not already 16 x 16; a failed load is returned invalid,
// and OnPaint then skips it.
wxBitmap LoadIcon() {
  wxBitmap icon = ImageUtil::LoadThemeBitmap("image/application/application.png", wxBITMAP_TYPE_PNG);
  if (icon.IsOk() && (icon.GetWidth() != kIconSize || icon.GetHeight() != kIconSize))
    icon = wxBitmap(icon.ConvertToImage().Scale(kIconSize, kIconSize, wxIMAGE_QUALITY_NORMAL));
  return icon;
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(TitleWindow, TuPieceWindow);

wxBEGIN_EVENT_TABLE(TitleWindow, TuPieceWindow)
  EVT_PAINT(TitleWindow::OnPaint)
  EVT_LEFT_DOWN(TitleWindow::OnLeftDown)
  EVT_LEFT_UP(TitleWindow::OnLeftUp)
  EVT_MOTION(TitleWindow::OnMouseMove)
  EVT_MOUSE_CAPTURE_LOST(TitleWindow::OnCaptureLost)
  EVT_BUTTON(ID_TITLE_CLOSE, TitleWindow::OnCloseButton)
  EVT_BUTTON(ID_TITLE_MINIMIZE, TitleWindow::OnMinimizeButton)
wxEND_EVENT_TABLE()

TitleWindow::TitleWindow(wxBitmap* background, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                         const wxSize& size, long style, const wxString& name) {
  Create(background, parent, id, pos, size, style, name);
}

bool TitleWindow::Create(wxBitmap* bitmap, wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                         long style, const wxString& name) {
  // When the base panel cannot be created, no child is made.
  if (!TuPieceWindow::Create(parent, bitmap, id, pos, size, style, name)) return false;
  icon = LoadIcon();
  // The frame is the application's top window by the time anyone drags.
  new KyTitleLabel(background, GetWindowTitle(), this, ID_TITLE_LABEL, title_pos,
                   wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold(), wxColour(255, 255, 255),
                   wxTheApp->GetTopWindow());
  // Close follows minimize on the same row: with the test's buttons_pos of (545, 5) and a minimize
  // image 20 wide, close lands at 545 + 20 + 4 = 569.
  VoBitmapButton* minimize = MakeButton(ID_TITLE_MINIMIZE, "titlebar", "minimize", buttons_pos);
  MakeButton(ID_TITLE_CLOSE, "base", "close",
             wxPoint(buttons_pos.x + minimize->GetSize().x + kButtonGap, buttons_pos.y));
  return true;
}

VoBitmapButton* TitleWindow::MakeButton(wxWindowID id, const char* folder, const char* stem, const wxPoint& pos) {
  // Builds paths such as image/titlebar/minimize-normal.png for each state.
  auto image = [&](const char* state) {
    return ImageUtil::CreateThemeBitmapMasked(wxString::Format("image/%s/%s-%s.png", folder, stem, state), 255,
                                              wxBITMAP_TYPE_PNG);
  };
  wxBitmap* normal = image("normal");
  wxBitmap* current = image("current");
  wxBitmap* pressed = image("pressed");
  // The button takes the normal image's size; without a usable normal image it is 0 x 0.
  const wxSize extent = normal && normal->IsOk() ? normal->GetSize() : wxSize(0, 0);
  auto* button = new VoBitmapButton(this, id, pos, extent, wxBORDER_NONE);
  button->SetNormalBitmap(normal);
  button->SetPressedBitmap(pressed);
  button->SetCurrentBitmap(current);
  // A disabled button shows its normal image.
  button->SetDisabledBitmap(normal);
  // The button's backdrop is the bar's image under it, so masked parts of the button show the bar.
  if (background && background->IsOk())
    button->SetBackgroundBitmap(ImageUtil::CopySubBitmap(*background, pos.x, pos.y, extent.x, extent.y));
  return button;
}

// The best size is the background image's size, or 0 x 0 without one.
wxSize TitleWindow::DoGetBestSize() const {
  return background && background->IsOk() ? background->GetSize() : wxSize(0, 0);
}

void TitleWindow::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  // Background first so the icon is drawn over it.
  if (background && background->IsOk()) dc.DrawBitmap(*background, 0, 0, true);
  if (icon.IsOk()) dc.DrawBitmap(icon, kIconX, title_pos.y, true);
}

void TitleWindow::OnLeftDown(wxMouseEvent& event) {
  // The top window moves, not this bar; drag_offset carries the press point into later motion
  // events. With no top window the press is ignored.
  if (wxWindow* top = wxTheApp->GetTopWindow()) VoWindowMove::OnLeftDown(top, this, event, drag_offset);
}

void TitleWindow::OnMouseMove(wxMouseEvent& event) {
  if (wxWindow* top = wxTheApp->GetTopWindow()) VoWindowMove::OnMouseMove(top, this, event, drag_offset);
}

// Release and capture loss end the drag without needing the top window.
void TitleWindow::OnLeftUp(wxMouseEvent&) { VoWindowMove::OnLeftUp(nullptr, this); }

void TitleWindow::OnCaptureLost(wxMouseCaptureLostEvent& event) { VoWindowMove::OnCaptureLost(event); }

void TitleWindow::OnCloseButton(wxCommandEvent&) {
  // Queued: the frame's close sequence may destroy this bar.
  wxWindow* top = wxTheApp->GetTopWindow();
  if (!top) return;
  auto* close = new wxCloseEvent(wxEVT_CLOSE_WINDOW, top->GetId());
  close->SetEventObject(top);
  // Vetoable, so a close handler may refuse, as the test frame does.
  close->SetCanVeto(true);
  top->GetEventHandler()->QueueEvent(close);
}

void TitleWindow::OnMinimizeButton(wxCommandEvent&) {
  // wxDynamicCast yields null when the top window is not a top-level window, and minimize then
  // does nothing.
  if (auto* top = wxDynamicCast(wxTheApp->GetTopWindow(), wxTopLevelWindow)) IconizeWindow(*top);
}
