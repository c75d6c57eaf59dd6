// The multi-target PDF edition.
#ifndef WINDOW_TOPLEVEL_MAIN_FRAME_OSPREY_H
#define WINDOW_TOPLEVEL_MAIN_FRAME_OSPREY_H

#include "window/toplevel/main_frame.h"

class MainFrameOSPREY : public MainFrame {
 public:
  MainFrameOSPREY() {}
  bool Create(int id, const wxString& title) override;

 private:
  wxDECLARE_DYNAMIC_CLASS(MainFrameOSPREY);
};

#endif
