// The application's event types, the row-status event of the file list, and
// the delivery of events to a window from any thread.
#ifndef CORE_APP_EVENTS_H
#define CORE_APP_EVENTS_H

#include <wx/event.h>

class VoGridCellRenderCommandEvent;

wxDECLARE_EVENT(EVT_ADD_FILES, wxCommandEvent);
wxDECLARE_EVENT(EVT_CONVERSION_FINISHED, wxCommandEvent);
wxDECLARE_EVENT(EVT_CONVERSION_STARTED, wxCommandEvent);
wxDECLARE_EVENT(EVT_START_CONVERSION, wxCommandEvent);
wxDECLARE_EVENT(EVT_SELECT_ALL, wxCommandEvent);
wxDECLARE_EVENT(EVT_SELECT_INVERT, wxCommandEvent);
wxDECLARE_EVENT(EVT_SHOW_PAGE_RANGE, wxCommandEvent);
wxDECLARE_EVENT(EVT_GRID_CELL_RENDER, VoGridCellRenderCommandEvent);
wxDECLARE_EVENT(EVT_RESET_PREVIEW, wxCommandEvent);
wxDECLARE_EVENT(EVT_ASK_CONVERSION_MODE, wxCommandEvent);
wxDECLARE_EVENT(EVT_ROW_STARTED, wxCommandEvent);
wxDECLARE_EVENT(EVT_PAGE_RANGE_CHANGED, wxCommandEvent);
wxDECLARE_EVENT(EVT_ENABLE_PREVIEW, wxCommandEvent);
wxDECLARE_EVENT(EVT_PREVIEW_FILE, wxCommandEvent);
wxDECLARE_EVENT(EVT_CONVERSION_TYPE_CHANGED, wxCommandEvent);
wxDECLARE_EVENT(EVT_UPDATE_CHECKED, wxCommandEvent);

// A row's status for the file list: state 0 converting, 1 progress (the
// percentage in the command int), 2 stopped, 3 failed.
class VoGridCellRenderCommandEvent : public wxCommandEvent {
 public:
  enum { STATE_CONVERTING = 0, STATE_PROGRESS = 1, STATE_STOPPED = 2, STATE_FAILED = 3 };

  VoGridCellRenderCommandEvent(int row = 0, int column = 0, int state = 0, int percent = 0);
  wxEvent* Clone() const override { return new VoGridCellRenderCommandEvent(*this); }

  int row;
  int column;
  int state;
};

typedef void (wxEvtHandler::*VoGridCellRenderEventFunction)(VoGridCellRenderCommandEvent&);
#define VoGridCellRenderEventHandler(func) wxEVENT_HANDLER_CAST(VoGridCellRenderEventFunction, func)
// Event-table entry for EVT_GRID_CELL_RENDER.
#define EVT_VO_GRID_CELL_RENDER(id, func) \
  wx__DECLARE_EVT1(EVT_GRID_CELL_RENDER, id, VoGridCellRenderEventHandler(func))

// Delivers the event, later and on the GUI thread, to the window with this id
// (or to the application's top window). Callable from any thread: the window
// is looked up on the GUI thread when the event's turn comes, and an event
// whose window no longer exists is dropped. All events sent this way, and the
// calls of RunOnGuiThread, are handled in the order they were sent. The
// event is owned from here on.
void QueueToWindow(int id, wxEvent* event);
void QueueToTopWindow(wxEvent* event);

#endif
