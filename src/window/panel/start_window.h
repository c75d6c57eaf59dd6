// The start panel: the big Start button and, in its place while a run
// lasts, the Stop button.
#ifndef WINDOW_PANEL_START_WINDOW_H
#define WINDOW_PANEL_START_WINDOW_H

#include <chrono>
#include <optional>

#include "window/base/tu_piece_window.h"

class VoBitmapButton;

class StartWindow : public TuPieceWindow {
 public:
  StartWindow() {}
  // Owns background (the piece of the screen image under the panel).
  StartWindow(wxBitmap* background, wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);

  virtual bool Create(wxBitmap* background, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                      const wxSize& size);

  // Stop (enabled) while the run is CONVERSION_RUNNING, Start otherwise.
  void UpdateButtons();
  // The size of the start image (0 by 0 when it cannot be read).
  wxSize GetButtonSize() const;

  void OnStart(wxCommandEvent& event);
  void OnStop(wxCommandEvent& event);

  VoBitmapButton* GetStartButton() const { return startButton; }
  VoBitmapButton* GetStopButton() const { return stopButton; }

  // A click on Stop this soon after it appeared is the second click of a
  // double click on Start and stops nothing; the system's double-click
  // time unless set (tests set 0; none: the system's again).
  static void SetStopGuard(std::optional<std::chrono::milliseconds> guard);
  static std::chrono::milliseconds GetStopGuard();

 private:
  wxBitmap* stopNormal = nullptr;
  wxBitmap* stopCurrent = nullptr;
  wxBitmap* stopPressed = nullptr;
  wxBitmap* startNormal = nullptr;
  wxBitmap* startCurrent = nullptr;
  wxBitmap* startPressed = nullptr;
  VoBitmapButton* startButton = nullptr;
  VoBitmapButton* stopButton = nullptr;
  std::chrono::steady_clock::time_point stopShownAt;

  wxDECLARE_DYNAMIC_CLASS(StartWindow);
  wxDECLARE_EVENT_TABLE();
};

#endif
