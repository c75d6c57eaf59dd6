// The thirteen single-kind editions, one conversion kind each and no tab bar.
// PDF-list editions (page preview and page range beside the list): BITTERN
// (PDF to EPUB), DUNLIN (HTML), AVOCET (images), LINNET (Word), GANNET
// (text), ROOK (Excel), SISKIN (PowerPoint). Document-list editions: IBIS
// (text to EPUB), JACKDAW (HTML to EPUB), GODWIT (Word to EPUB), KESTREL
// (MOBI to EPUB), NUTHATCH (MOBI to PDF), RUFF (CHM to HTML).
#ifndef WINDOW_TOPLEVEL_MAIN_FRAME_EDITIONS_H
#define WINDOW_TOPLEVEL_MAIN_FRAME_EDITIONS_H

#include "window/toplevel/main_frame.h"

// Each edition creates its services when constructed and frees them when
// destroyed; Create installs its kind and lays out its family's panels.
#define SINGLE_KIND_EDITION(Name)                         \
  class Name : public MainFrame {                         \
   public:                                                \
    Name();                                               \
    ~Name() override;                                     \
    bool Create(int id, const wxString& title) override;  \
    void OnConversionStarted(wxCommandEvent& event);      \
    void OnConversionFinished(wxCommandEvent& event);     \
                                                          \
   private:                                               \
    wxDECLARE_DYNAMIC_CLASS(Name);                        \
    wxDECLARE_EVENT_TABLE();                              \
  }

SINGLE_KIND_EDITION(MainFrameBITTERN);
SINGLE_KIND_EDITION(MainFrameDUNLIN);
SINGLE_KIND_EDITION(MainFrameAVOCET);
SINGLE_KIND_EDITION(MainFrameLINNET);
SINGLE_KIND_EDITION(MainFrameGANNET);
SINGLE_KIND_EDITION(MainFrameROOK);
SINGLE_KIND_EDITION(MainFrameSISKIN);

SINGLE_KIND_EDITION(MainFrameIBIS);
SINGLE_KIND_EDITION(MainFrameJACKDAW);
SINGLE_KIND_EDITION(MainFrameGODWIT);
SINGLE_KIND_EDITION(MainFrameKESTREL);
SINGLE_KIND_EDITION(MainFrameNUTHATCH);
SINGLE_KIND_EDITION(MainFrameRUFF);

#undef SINGLE_KIND_EDITION

#endif
