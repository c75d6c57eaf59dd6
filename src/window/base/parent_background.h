// The erase of a child on a skinned parent: the piece of the parent's
// background that lies under the child.
#ifndef WINDOW_BASE_PARENT_BACKGROUND_H
#define WINDOW_BASE_PARENT_BACKGROUND_H

#include <wx/bitmap.h>
#include <wx/event.h>
#include <wx/window.h>

// Draws bitmap at (0,0) on the erase event's DC, or on a client DC of the
// window when the event carries none.
void DrawOnEraseDC(wxWindow* window, wxEraseEvent& event, const wxBitmap& bitmap, bool useMask);

// Draws on the event's DC (a client DC of the child when it carries none).
// A position outside the background is reported under owner ("class::method")
// and draws nothing; a child that overhangs gets the part that exists.
void DrawParentBackgroundPiece(wxWindow* child, wxEraseEvent& event, const wxBitmap* parentBackground,
                               const wxString& owner);

#endif
