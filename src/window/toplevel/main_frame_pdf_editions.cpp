// The PDF-list editions: one PDF conversion each, with the page preview and
// the page-range panel beside the list.
#include "core/window_ids.h"
#include "core/app_events.h"
#include "window/toplevel/edition_layout.h"
#include "window/toplevel/main_frame_editions.h"

namespace {

// The family's layout with the menu bar one pixel higher.
EditionLayout MenuAt29() { return PdfListLayout().With({Place(ID_MENU_BAR, 10, 29, 742, 28)}); }

EditionSpec PdfEdition(const char* kind, const char* types, EditionLayout layout = PdfListLayout()) {
  return EditionSpec{kind, 0, KindStore::kNever, types, false, {SERVICE_PDF}, std::move(layout)};
}

const EditionSpec& BitternSpec() {
  static const EditionSpec spec{
      "pdf-epub",
      KIND_PDF_TO_EPUB,
      KindStore::kAfterColumns,
      "Text Mode,Image Mode",
      false,
      {SERVICE_PDF, SERVICE_YARROW},
      MenuAt29().WithColumns({{"File Name", 101},
                              {"Size", 60},
                              {"Total Pages", 70},
                              {"Conversion Mode", 80},
                              {"Selected Page", 80},
                              {"Status", 90}})};
  return spec;
}

const EditionSpec& DunlinSpec() {
  static const EditionSpec spec = PdfEdition("pdf-html", "HTML");
  return spec;
}

const EditionSpec& AvocetSpec() {
  static const EditionSpec spec = PdfEdition("pdf-image", "JPG,TIF,PNG,BMP,GIF", MenuAt29());
  return spec;
}

const EditionSpec& LinnetSpec() {
  static const EditionSpec spec = PdfEdition("pdf-word", "Word");
  return spec;
}

const EditionSpec& GannetSpec() {
  static const EditionSpec spec = PdfEdition("pdf-text", "Text", MenuAt29());
  return spec;
}

const EditionSpec& RookSpec() {
  static const EditionSpec spec = PdfEdition("pdf-xls", "Excel");
  return spec;
}

const EditionSpec& SiskinSpec() {
  static const EditionSpec spec = PdfEdition("pdf-ppt", "PPT");
  return spec;
}

}  // namespace

IMPLEMENT_EDITION(MainFrameBITTERN, BitternSpec)
IMPLEMENT_EDITION(MainFrameDUNLIN, DunlinSpec)
IMPLEMENT_EDITION(MainFrameAVOCET, AvocetSpec)
IMPLEMENT_EDITION(MainFrameLINNET, LinnetSpec)
IMPLEMENT_EDITION(MainFrameGANNET, GannetSpec)
IMPLEMENT_EDITION(MainFrameROOK, RookSpec)
IMPLEMENT_EDITION(MainFrameSISKIN, SiskinSpec)

wxBEGIN_EVENT_TABLE(MainFrameBITTERN, MainFrame)
  EDITION_RUN_EVENTS(MainFrameBITTERN)
  EVT_COMMAND(ID_MAIN_FRAME, EVT_ASK_CONVERSION_MODE, MainFrame::OnAskConversionMode)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(MainFrameDUNLIN, MainFrame)
  EDITION_RUN_EVENTS(MainFrameDUNLIN)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(MainFrameAVOCET, MainFrame)
  EDITION_RUN_EVENTS(MainFrameAVOCET)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(MainFrameLINNET, MainFrame)
  EDITION_RUN_EVENTS(MainFrameLINNET)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(MainFrameGANNET, MainFrame)
  EDITION_RUN_EVENTS(MainFrameGANNET)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(MainFrameROOK, MainFrame)
  EDITION_RUN_EVENTS(MainFrameROOK)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(MainFrameSISKIN, MainFrame)
  EDITION_RUN_EVENTS(MainFrameSISKIN)
wxEND_EVENT_TABLE()
