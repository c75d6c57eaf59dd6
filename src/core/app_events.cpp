/*
 * Defines the program's event types and queues events to windows from any thread. Each event is
 * held by a shared pointer inside a call handed to the application's CallAfter. The target window,
 * by id or the top window, is looked up only when that call runs on the GUI thread, and an event
 * whose window is gone is dropped. The row-status event carries row, column and state, with the
 * percentage in the command int.
 */
#include "core/app_events.h"

#include <memory>

#include <wx/app.h>
#include <wx/window.h>

#include "core/window_ids.h"

// Created by these static initialisers, in this order.
wxDEFINE_EVENT(EVT_ADD_FILES, wxCommandEvent);
wxDEFINE_EVENT(EVT_CONVERSION_FINISHED, wxCommandEvent);
wxDEFINE_EVENT(EVT_CONVERSION_STARTED, wxCommandEvent);
wxDEFINE_EVENT(EVT_START_CONVERSION, wxCommandEvent);
wxDEFINE_EVENT(EVT_SELECT_ALL, wxCommandEvent);
wxDEFINE_EVENT(EVT_SELECT_INVERT, wxCommandEvent);
wxDEFINE_EVENT(EVT_SHOW_PAGE_RANGE, wxCommandEvent);
wxDEFINE_EVENT(EVT_GRID_CELL_RENDER, VoGridCellRenderCommandEvent);
wxDEFINE_EVENT(EVT_RESET_PREVIEW, wxCommandEvent);
wxDEFINE_EVENT(EVT_ASK_CONVERSION_MODE, wxCommandEvent);
wxDEFINE_EVENT(EVT_ROW_STARTED, wxCommandEvent);
wxDEFINE_EVENT(EVT_PAGE_RANGE_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(EVT_ENABLE_PREVIEW, wxCommandEvent);
wxDEFINE_EVENT(EVT_PREVIEW_FILE, wxCommandEvent);
wxDEFINE_EVENT(EVT_CONVERSION_TYPE_CHANGED, wxCommandEvent);
wxDEFINE_EVENT(EVT_UPDATE_CHECKED, wxCommandEvent);

namespace {

// One queue, the application's, carries every event to its window: events
// for different windows then keep the order in which they were sent.
void Deliver(bool topWindow, int id, wxEvent* event) {
  // The event is owned before the check below, so it is freed even when there is no application to
  // deliver to.
  std::shared_ptr<wxEvent> owned(event);
  if (!wxTheApp) return;
  wxTheApp->CallAfter([topWindow, id, owned] {
    wxWindow* window = topWindow ? wxTheApp->GetTopWindow() : wxWindow::FindWindowById(id);
    if (window) window->GetEventHandler()->ProcessEvent(*owned);
  });
}

}  // namespace

VoGridCellRenderCommandEvent::VoGridCellRenderCommandEvent(int row_, int column_, int state_, int percent)
    : wxCommandEvent(EVT_GRID_CELL_RENDER, ID_FILE_LIST), row(row_), column(column_), state(state_) {
  SetInt(percent);
}

void QueueToWindow(int id, wxEvent* event) { Deliver(false, id, event); }

void QueueToTopWindow(wxEvent* event) { Deliver(true, 0, event); }
