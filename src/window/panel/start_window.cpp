/*
 * Builds the start panel's Start and Stop image buttons and swaps them according to
 * theConversionState. Start sends an EVT_START_CONVERSION command straight to the window with id
 * ID_FILE_LIST. That list's StartConversion sets the state to running and calls UpdateButtons,
 * which shows Stop and records when it appeared. OnStop ignores clicks that come within the stop
 * guard of that moment. Otherwise it moves the state from running to stopping only if it is still
 * running, then logs the stop and disables the button. The guard override theStopGuard is shared
 * by every StartWindow.
 */
#include "window/panel/start_window.h"

#include <optional>

#include <wx/settings.h>

#include "core/daily_log.h"
#include "core/image_util.h"
#include "core/window_ids.h"
#include "core/app_events.h"
#include "jobs/conversion_loops.h"
#include "jobs/process_values.h"
#include "window/base/vo_bitmap_button.h"

wxIMPLEMENT_DYNAMIC_CLASS(StartWindow, TuPieceWindow);

wxBEGIN_EVENT_TABLE(StartWindow, TuPieceWindow)
  EVT_BUTTON(ID_START, StartWindow::OnStart)
  EVT_BUTTON(ID_STOP, StartWindow::OnStop)
wxEND_EVENT_TABLE()

namespace {

// Empty means the system's double-click time is used.
std::optional<std::chrono::milliseconds> theStopGuard;


wxSize SizeOf(const wxBitmap* bitmap) { return bitmap && bitmap->IsOk() ? bitmap->GetSize() : wxSize(0, 0); }

}  // namespace

void StartWindow::SetStopGuard(std::optional<std::chrono::milliseconds> guard) { theStopGuard = guard; }

std::chrono::milliseconds StartWindow::GetStopGuard() {
  if (theStopGuard) return *theStopGuard;
  // When the system reports no positive double-click time, 500 ms is used.
  const int ms = wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC);
  return std::chrono::milliseconds(ms > 0 ? ms : 500);
}

StartWindow::StartWindow(wxBitmap* background, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                         const wxSize& size) {
  Create(background, parent, id, pos, size);
}

bool StartWindow::Create(wxBitmap* background, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                         const wxSize& size) {
  // If the base window cannot be created, no bitmap or button is made.
  if (!TuPieceWindow::Create(parent, background, id, pos, size, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel"))
    return false;
  startNormal = ImageUtil::CreateThemeBitmap("image/start/start-normal.png", wxBITMAP_TYPE_PNG);
  startCurrent = ImageUtil::CreateThemeBitmap("image/start/start-current.png", wxBITMAP_TYPE_PNG);
  startPressed = ImageUtil::CreateThemeBitmap("image/start/start-pressed.png", wxBITMAP_TYPE_PNG);
  stopNormal = ImageUtil::CreateThemeBitmap("image/start/stop-normal.png", wxBITMAP_TYPE_PNG);
  stopCurrent = ImageUtil::CreateThemeBitmap("image/start/stop-current.png", wxBITMAP_TYPE_PNG);
  stopPressed = ImageUtil::CreateThemeBitmap("image/start/stop-pressed.png", wxBITMAP_TYPE_PNG);
  // Both buttons take the size of the normal Start image, or 0 by 0 when it cannot be read.
  const wxSize buttonSize = SizeOf(startNormal);
  startButton = new VoBitmapButton(this, ID_START, wxPoint(0, 0), buttonSize, wxBORDER_NONE);
  stopButton = new VoBitmapButton(this, ID_STOP, wxPoint(0, 0), buttonSize, wxBORDER_NONE);
  startButton->SetNormalBitmap(startNormal);
  startButton->SetPressedBitmap(startPressed);
  startButton->SetCurrentBitmap(startCurrent);
  stopButton->SetNormalBitmap(stopNormal);
  stopButton->SetPressedBitmap(stopPressed);
  stopButton->SetCurrentBitmap(stopCurrent);
  stopButton->SetOwnDisabledBitmap(ImageUtil::CreateThemeBitmap("image/start/stop-disable.png", wxBITMAP_TYPE_PNG));
  if (background && background->IsOk() && buttonSize.x > 0 && buttonSize.y > 0) {
    // Both buttons sit at (0, 0), so they share the same top-left piece of the background, cut to
    // the button size.
    const wxBitmap piece = ImageUtil::CopySubBitmap(*background, 0, 0, buttonSize.x, buttonSize.y);
    startButton->SetBackgroundBitmap(piece);
    stopButton->SetBackgroundBitmap(piece);
  }
  // Only Start shows until a run begins.
  stopButton->Hide();
  return true;
}

wxSize StartWindow::GetButtonSize() const { return SizeOf(startNormal); }

void StartWindow::UpdateButtons() {
  if (!startButton || !stopButton) return;
  if (theConversionState == CONVERSION_RUNNING) {
    stopButton->Enable();
    // The time is taken only when Stop goes from hidden to shown, so calling this again during a
    // run does not move the guard forward.
    if (!stopButton->IsShown()) stopShownAt = std::chrono::steady_clock::now();
    stopButton->Show();
    startButton->Hide();
  } else {
    stopButton->Hide();
    startButton->Show();
  }
}

void StartWindow::OnStart(wxCommandEvent&) {
  wxCommandEvent event(EVT_START_CONVERSION, ID_FILE_LIST);
  event.SetInt(1);
  // Handled at once through the list's event handler; with no list window the click does nothing.
  if (wxWindow* list = FindWindowById(ID_FILE_LIST)) list->GetEventHandler()->ProcessEvent(event);
}

void StartWindow::OnStop(wxCommandEvent&) {
  // With a 500 ms guard, a click 300 ms after Stop appeared does nothing.
  if (std::chrono::steady_clock::now() - stopShownAt < GetStopGuard()) return;
  int running = CONVERSION_RUNNING;
  // Only a running state moves to stopping; a second click, or a click when no run is going,
  // returns here without logging.
  if (!theConversionState.compare_exchange_strong(running, CONVERSION_STOPPING)) return;
  WriteLogEntry(LOG_STOP, wxString(), 0);
  // Stays disabled until UpdateButtons enables it again for the next run.
  if (stopButton) stopButton->Disable();
}
