// Iconizing a top-level window behind one replaceable call: without a window
// manager (a virtual display) Iconize may do nothing at all, so the window
// tests record the request in its place.
#ifndef WINDOW_BASE_ICONIZE_SEAM_H
#define WINDOW_BASE_ICONIZE_SEAM_H

#include <functional>

#include <wx/toplevel.h>

void IconizeWindow(wxTopLevelWindow& window);

using IconizeRunner = std::function<void(wxTopLevelWindow& window)>;
// Returns the runner it replaces; an empty one restores the real Iconize.
IconizeRunner SetIconizeRunner(IconizeRunner runner);

#endif
