// Shapes of child controls. GTK cannot cut a child window to a region, so a
// control keeps its region for hit tests: mouse events outside it go to the
// parent, and the control's look relies on its parent-background erase.
#ifndef WINDOW_BASE_CONTROL_SHAPE_H
#define WINDOW_BASE_CONTROL_SHAPE_H

#include <wx/bitmap.h>
#include <wx/region.h>
#include <wx/window.h>

// Every pixel whose colour differs from the mask colour of the bitmap's image.
wxRegion MakeMaskRegion(const wxBitmap& bitmap);

// Gives a child control its region (replacing an earlier one). Top-level
// windows use SetShape instead.
void SetControlRegion(wxWindow* control, const wxRegion& region);
// The region set for the control, or an empty region when none.
wxRegion GetControlRegion(const wxWindow* control);

#endif
