/*
 * Measures text in a font through a memory device context, so no window is needed.
 */
#include "window/base/text_extent.h"

#include <wx/dcmemory.h>

wxSize TextExtent(const wxString& text, const wxFont& font) {
  wxMemoryDC dc;
  dc.SetFont(font.IsOk() ? font : *wxNORMAL_FONT);
  return dc.GetTextExtent(text);
}
