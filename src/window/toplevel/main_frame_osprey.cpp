#include "window/toplevel/main_frame_osprey.h"

wxIMPLEMENT_DYNAMIC_CLASS(MainFrameOSPREY, MainFrame);

bool MainFrameOSPREY::Create(int id, const wxString& title) { return CreateFrame(id, nullptr, title); }
