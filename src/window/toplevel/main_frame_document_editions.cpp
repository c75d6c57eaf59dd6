// The document-list editions: one document or e-book conversion each, the
// list with an output-name column and no preview.
#include "core/window_ids.h"
#include "core/app_events.h"
#include "window/toplevel/edition_layout.h"
#include "window/toplevel/main_frame_editions.h"

namespace {

EditionSpec DocumentEdition(const char* kind, int code, const char* types, std::vector<EditionService> services,
                            EditionLayout layout = DocumentListLayout(), bool merge = false) {
  return EditionSpec{kind, code, code ? KindStore::kWithHooks : KindStore::kNever, types, merge,
                     std::move(services), std::move(layout)};
}

const EditionSpec& IbisSpec() {
  static const EditionSpec spec = DocumentEdition(
      "txt-epub", 0, "ePub", {SERVICE_EPUB}, DocumentListLayout().With({Place(ID_OUTPUT_WINDOW, 10, 416, 630, 108)}));
  return spec;
}

const EditionSpec& JackdawSpec() {
  static const EditionSpec spec =
      DocumentEdition("html-epub", 0, "ePub", {SERVICE_EPUB},
                      DocumentListLayout().With({PanelPlace{ID_TITLE_WINDOW, wxRect(0, 2, 756, 28), wxPoint(0, 0)},
                                                 Place(ID_MENU_BAR, 10, 32, 742, 26)}),
                      true);
  return spec;
}

const EditionSpec& GodwitSpec() {
  static const EditionSpec spec =
      DocumentEdition("word-epub", KIND_WORD_TO_EPUB, "ePub", {SERVICE_SORREL}, DocumentListLayout(), true);
  return spec;
}

const EditionSpec& KestrelSpec() {
  static const EditionSpec spec = DocumentEdition("mobi-epub", 0, "ePub", {SERVICE_EPUB});
  return spec;
}

// The start panel ten pixels higher.
EditionLayout StartAt420() { return DocumentListLayout().With({Place(ID_START_WINDOW, 640, 420, 93, 90)}); }

// Runs the outside conversion program: no service.
const EditionSpec& NuthatchSpec() {
  static const EditionSpec spec = DocumentEdition("mobi-pdf", KIND_MOBI_TO_PDF, "PDF", {}, StartAt420());
  return spec;
}

const EditionSpec& RuffSpec() {
  static const EditionSpec spec = DocumentEdition("chm-html", KIND_CHM_TO_HTML, "HTML", {SERVICE_FOXGLOVE}, StartAt420());
  return spec;
}

}  // namespace

IMPLEMENT_EDITION(MainFrameIBIS, IbisSpec)
IMPLEMENT_EDITION(MainFrameJACKDAW, JackdawSpec)
IMPLEMENT_EDITION_BODY(MainFrameGODWIT, GodwitSpec)
IMPLEMENT_EDITION(MainFrameKESTREL, KestrelSpec)
IMPLEMENT_EDITION(MainFrameNUTHATCH, NuthatchSpec)
IMPLEMENT_EDITION(MainFrameRUFF, RuffSpec)

// Without the office suite only DOCX files can be read: the user is told
// once, before the window shows, and the list then admits DOCX only.
bool MainFrameGODWIT::Create(int id, const wxString& title) {
  if (!BuildEdition(*this, id, title, GodwitSpec())) return false;
  InstallWordHooks(this);
  return true;
}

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
