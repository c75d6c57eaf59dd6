// The document-list editions: one document or e-book conversion each, the
// list with an output-name column and no preview.
#include "core/window_ids.h"
#include "core/app_events.h"
#include "window/toplevel/edition_layout.h"
#include "window/toplevel/main_frame_editions.h"

namespace {

// Builds a plan from the values these editions vary, with the document-list layout and no merging
// as defaults. The code argument also picks the KindStore: zero gives kNever and any other code
// gives kWithHooks. IbisPlan, JackdawPlan and KestrelPlan pass 0 and get kNever, while GodwitPlan
// passes KIND_WORD_TO_EPUB and gets kWithHooks.
EditionPlan DocumentEdition(const char* kind, int code, const char* types, std::vector<EditionService> services,
                            EditionLayout layout = DocumentListLayout(), bool merge = false) {
  return EditionPlan{kind, code, code ? KindStore::kWithHooks : KindStore::kNever, types, merge,
                     std::move(services), std::move(layout)};
}

// Each plan is a function-local static, built on the first call and kept for the rest of the run.
// That is why a frame may keep a pointer to the layout it was built from.
const EditionPlan& IbisPlan() {
  // IBIS keeps the family layout but moves the output window to (10, 416) and sizes it 630 by 108.
  static const EditionPlan plan = DocumentEdition(
      "txt-epub", 0, "ePub", {SERVICE_EPUB}, DocumentListLayout().With({Place(ID_OUTPUT_WINDOW, 10, 416, 630, 108)}));
  return plan;
}

const EditionPlan& JackdawPlan() {
  // JACKDAW places the title window as a panel at (0, 2), 756 by 28, with origin (0, 0), and the
  // menu bar at (10, 32). Its final true turns merging on.
  static const EditionPlan plan =
      DocumentEdition("html-epub", 0, "ePub", {SERVICE_EPUB},
                      DocumentListLayout().With({PanelPlace{ID_TITLE_WINDOW, wxRect(0, 2, 756, 28), wxPoint(0, 0)},
                                                 Place(ID_MENU_BAR, 10, 32, 742, 26)}),
                      true);
  return plan;
}

const EditionPlan& GodwitPlan() {
  // GODWIT offers merging and uses SERVICE_SORREL. Its Word hooks are not in the plan; they are
  // installed by its own Create below.
  static const EditionPlan plan =
      DocumentEdition("word-epub", KIND_WORD_TO_EPUB, "ePub", {SERVICE_SORREL}, DocumentListLayout(), true);
  return plan;
}

const EditionPlan& KestrelPlan() {
  static const EditionPlan plan = DocumentEdition("mobi-epub", 0, "ePub", {SERVICE_EPUB});
  return plan;
}

// The start panel ten pixels higher.
EditionLayout StartAt420() { return DocumentListLayout().With({Place(ID_START_WINDOW, 640, 420, 93, 90)}); }

// Runs the outside conversion program: no service.
const EditionPlan& NuthatchPlan() {
  // The empty service list means the constructor creates no service for NUTHATCH.
  static const EditionPlan plan = DocumentEdition("mobi-pdf", KIND_MOBI_TO_PDF, "PDF", {}, StartAt420());
  return plan;
}

const EditionPlan& RuffPlan() {
  static const EditionPlan plan = DocumentEdition("chm-html", KIND_CHM_TO_HTML, "HTML", {SERVICE_FOXGLOVE}, StartAt420());
  return plan;
}

}  // namespace

// GODWIT uses IMPLEMENT_EDITION_BODY because its Create is written out below; the other five
// editions take theirs from IMPLEMENT_EDITION.
IMPLEMENT_EDITION(MainFrameIBIS, IbisPlan)
IMPLEMENT_EDITION(MainFrameJACKDAW, JackdawPlan)
IMPLEMENT_EDITION_BODY(MainFrameGODWIT, GodwitPlan)
IMPLEMENT_EDITION(MainFrameKESTREL, KestrelPlan)
IMPLEMENT_EDITION(MainFrameNUTHATCH, NuthatchPlan)
IMPLEMENT_EDITION(MainFrameRUFF, RuffPlan)

// Without the office suite only DOCX files can be read: the user is told
// once, before the window shows, and the list then admits DOCX only.
bool MainFrameGODWIT::Create(int id, const wxString& title) {
  // If the frame could not be built, false returns before any hooks are installed.
  if (!BuildEdition(*this, id, title, GodwitPlan())) return false;
  InstallWordHooks(this);
  return true;
}

// These tables bind only the run events. No document-list edition binds EVT_ASK_CONVERSION_MODE,
// since none of them converts PDF.
wxBEGIN_EVENT_TABLE(MainFrameIBIS, MainFrame)
  EDITION_RUN_EVENTS(MainFrameIBIS)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(MainFrameJACKDAW, MainFrame)
  EDITION_RUN_EVENTS(MainFrameJACKDAW)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(MainFrameGODWIT, MainFrame)
  EDITION_RUN_EVENTS(MainFrameGODWIT)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(MainFrameKESTREL, MainFrame)
  EDITION_RUN_EVENTS(MainFrameKESTREL)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(MainFrameNUTHATCH, MainFrame)
  EDITION_RUN_EVENTS(MainFrameNUTHATCH)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(MainFrameRUFF, MainFrame)
  EDITION_RUN_EVENTS(MainFrameRUFF)
wxEND_EVENT_TABLE()
