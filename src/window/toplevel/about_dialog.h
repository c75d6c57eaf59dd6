// The about box: the shaped round dialog with the product and its version,
// the rights notice, a link to the support page and an OK button.
#ifndef WINDOW_TOPLEVEL_ABOUT_DIALOG_H
#define WINDOW_TOPLEVEL_ABOUT_DIALOG_H

#include "window/base/tu_round_dialog.h"

enum {
  ID_ABOUT_DIALOG = 301,
  ID_ABOUT_OK = 311,
};

class AboutDialog : public TuRoundDialog {
 public:
  // Owns background; the close images go to the close button. reserved1
  // and reserved2 are kept and not read.
  AboutDialog(wxBitmap* background, wxBitmap* close_normal, wxBitmap* close_current, wxBitmap* close_pressed,
              wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
              wxIntPtr reserved1 = 0, wxIntPtr reserved2 = 0);

  // "Copyright (C) 2012 " + maker + ". All rights reserved."
  static wxString GetRightsNotice();

  // Where the lines stand, from the top.
  enum { CAPTION_Y = 120, LINK_Y = 160, NOTICE_Y = 196 };

 private:
  wxDECLARE_EVENT_TABLE();
};

#endif
