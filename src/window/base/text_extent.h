// The size of a text in a font, for controls that size themselves to their
// text (also before their window exists).
#ifndef WINDOW_BASE_TEXT_EXTENT_H
#define WINDOW_BASE_TEXT_EXTENT_H

#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

// An invalid font measures in the toolkit's default font.
wxSize TextExtent(const wxString& text, const wxFont& font);

#endif
