// GTK's entries, spin buttons and combo boxes need more room than the skin's
// fixed sizes give them in some fonts (a shorter box clips its text).
#ifndef WINDOW_BASE_FIELD_SIZE_H
#define WINDOW_BASE_FIELD_SIZE_H

#include <wx/gdicmn.h>
#include <wx/window.h>

// The wanted size, or GTK's smallest size of the field where that is larger.
wxSize FieldSize(const wxWindow* field, const wxSize& wanted);

#endif
