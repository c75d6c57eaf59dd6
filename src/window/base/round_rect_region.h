// Rounded-rectangle regions with the geometry of Win32's CreateRoundRectRgn:
// the rectangle from (left, top) up to but not including (right, bottom),
// whose corners are quarters of an ellipse of the given width and height.
#ifndef WINDOW_BASE_ROUND_RECT_REGION_H
#define WINDOW_BASE_ROUND_RECT_REGION_H

#include <wx/region.h>

// Swapped edges are put in order; an ellipse larger than the rectangle is
// cut to it, and one narrower or lower than 2 pixels gives the plain
// rectangle. An empty rectangle gives the empty region.
wxRegion MakeRoundRectRegion(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);

#endif
