// The PDF-list editions: one PDF conversion each, with the page preview and
// the page-range panel beside the list.
#include "core/window_ids.h"
#include "core/app_events.h"
#include "window/toplevel/edition_layout.h"
#include "window/toplevel/main_frame_editions.h"

namespace {

// The family's layout with the menu bar one pixel higher.
EditionLayout MenuAt29() { return PdfListLayout().With({Place(ID_MENU_BAR, 10, 29, 742, 28)}); }

// Most PDF-list editions differ only in hooks, types and layout. They store no kind code, offer no
// merging, and create only SERVICE_PDF.
EditionPlan PdfEdition(const char* kind, const char* types, EditionLayout layout = PdfListLayout()) {
  return EditionPlan{kind, 0, KindStore::kNever, types, false, {SERVICE_PDF}, std::move(layout)};
}

// BITTERN is the only edition in this file that stores its kind code (after the columns) and
// creates yarrow. It renames the fourth column "Conversion Mode", and its types give each row
// "Text Mode" first.
const EditionPlan& BitternPlan() {
  static const EditionPlan plan{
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
  return plan;
}

const EditionPlan& DunlinPlan() {
  static const EditionPlan plan = PdfEdition("pdf-html", "HTML");
  return plan;
}

const EditionPlan& AvocetPlan() {
  // AVOCET and GANNET use the layout with the menu bar at y 29; DUNLIN, LINNET, ROOK and SISKIN
  // keep the family default.
  static const EditionPlan plan = PdfEdition("pdf-image", "JPG,TIF,PNG,BMP,GIF", MenuAt29());
  return plan;
}

const EditionPlan& LinnetPlan() {
  static const EditionPlan plan = PdfEdition("pdf-word", "Word");
  return plan;
}

const EditionPlan& GannetPlan() {
  static const EditionPlan plan = PdfEdition("pdf-text", "Text", MenuAt29());
  return plan;
}

const EditionPlan& RookPlan() {
  static const EditionPlan plan = PdfEdition("pdf-xls", "Excel");
  return plan;
}

const EditionPlan& SiskinPlan() {
  static const EditionPlan plan = PdfEdition("pdf-ppt", "PPT");
  return plan;
}

}  // namespace

// In the tables below, only BITTERN binds EVT_ASK_CONVERSION_MODE, because it is the only edition
// here that converts PDF to EPUB.
IMPLEMENT_EDITION(MainFrameBITTERN, BitternPlan)
IMPLEMENT_EDITION(MainFrameDUNLIN, DunlinPlan)
IMPLEMENT_EDITION(MainFrameAVOCET, AvocetPlan)
IMPLEMENT_EDITION(MainFrameLINNET, LinnetPlan)
IMPLEMENT_EDITION(MainFrameGANNET, GannetPlan)
IMPLEMENT_EDITION(MainFrameROOK, RookPlan)
IMPLEMENT_EDITION(MainFrameSISKIN, SiskinPlan)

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
