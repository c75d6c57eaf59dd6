/*
 * Builds the multi-target PDF edition from one static plan: the PDF list family with a page
 * preview, a page-range panel and a start button sized by its image. It uses the PDF engine's
 * table and yarrow. The kKinds table gives, for each tab's kind code, the hooks row, the
 * comma-joined output types and the column label. A tab event goes to SelectKind, which looks up
 * that row and rebuilds the list's choices and rows from it. The plan starts from the first row's
 * hooks and types but stores no kind code, so theProductHooks.kind is first set when a tab is
 * chosen.
 */
#include "window/toplevel/main_frame_osprey.h"

#include "core/app_events.h"
#include "core/window_ids.h"
#include "jobs/kind_table.h"
#include "jobs/process_values.h"
#include "window/panel/select_window_pdf.h"
#include "window/toplevel/edition_layout.h"

namespace {

// One tab: its kind, the kind's row of the kind table (its hooks), the
// output types offered and the label of the output-type column.
struct OspreyKind {
  int kind;
  const char* hooks;
  const char* types;
  const char* label;
};

// The first row (HTML) also gives the plan its starting hooks and types. Only the EPUB row
// relabels the column to "Conversion Mode".
const OspreyKind kKinds[] = {
    {KIND_PDF_TO_HTML, "pdf-html", "HTML", "Output Type"},
    {KIND_PDF_TO_IMAGE, "pdf-image", "JPG,TIF,PNG,BMP,GIF", "Output Type"},
    {KIND_PDF_TO_TEXT, "pdf-text", "Text", "Output Type"},
    {KIND_PDF_TO_EPUB, "pdf-epub", "Text Mode,Image Mode", "Conversion Mode"},
    {KIND_PDF_TO_WORD, "pdf-word", "Word", "Output Type"},
};

// A linear search over the five rows that returns null for any code not in the table. SelectKind
// then does nothing.
const OspreyKind* FindOspreyKind(int kind) {
  for (const OspreyKind& entry : kKinds)
    if (entry.kind == kind) return &entry;
  return nullptr;
}

const EditionPlan& OspreyPlan() {
  static const EditionPlan plan = [] {
    EditionLayout layout;
    layout.family = ListFamily::kPdf;
    layout.panels = {
        Place(ID_TITLE_WINDOW, 0, 0, 756, 32),
        Place(ID_MENU_BAR, 7, 32, 742, 28),
        Place(ID_TOOL_BAR, 12, 60, 480, 34),
        Place(ID_FILE_LIST, 10, 94, 480, 284),
        Place(ID_RADIO_BAR, 10, 378, 480, 69),
        Place(ID_OUTPUT_WINDOW, 10, 447, 620, 114),
        Place(ID_PREVIEW_WINDOW, 492, 60, 256, 256),
        Place(ID_PAGE_RANGE_WINDOW, 492, 330, 256, 118),
        PlaceSizedBy(ID_START_WINDOW, 646, 460, "image/start/start-normal.png"),
    };
    layout.columns = {{"File Name", 101},   {"Size", 60},           {"Total Pages", 70},
                      {"Output Type", 80}, {"Selected Page", 80}, {"Status", 90}};
    layout.toolOrigin = wxPoint(0, 0);
    layout.toolSpacing = 0;
    // Inside the preview window, the page sits at (29, 0) at 206 by 219, and the page navigator
    // sits below it at (20, 224).
    layout.pagePos = wxPoint(29, 0);
    layout.pageSize = wxSize(206, 219);
    layout.navigatorPos = wxPoint(20, 224);
    // The HTML tab shows checked, but no kind code is stored until a tab is chosen.
    return EditionPlan{kKinds[0].hooks,
                       0,
                       KindStore::kNever,
                       kKinds[0].types,
                       false,
                       {SERVICE_PDF, SERVICE_YARROW},
                       layout,
                       {SERVICE_YARROW, SERVICE_PDF}};
  }();
  return plan;
}

}  // namespace

// Each tab event carries its kind code as the window id. All five handlers funnel into SelectKind
// with that code.
IMPLEMENT_EDITION(MainFrameOSPREY, OspreyPlan)

wxBEGIN_EVENT_TABLE(MainFrameOSPREY, MainFrame)
  EDITION_RUN_EVENTS(MainFrameOSPREY)
  EVT_COMMAND(KIND_PDF_TO_HTML, EVT_CONVERSION_TYPE_CHANGED, MainFrameOSPREY::OnSelectHtml)
  EVT_COMMAND(KIND_PDF_TO_IMAGE, EVT_CONVERSION_TYPE_CHANGED, MainFrameOSPREY::OnSelectImage)
  EVT_COMMAND(KIND_PDF_TO_TEXT, EVT_CONVERSION_TYPE_CHANGED, MainFrameOSPREY::OnSelectText)
  EVT_COMMAND(KIND_PDF_TO_EPUB, EVT_CONVERSION_TYPE_CHANGED, MainFrameOSPREY::OnSelectEpub)
  EVT_COMMAND(KIND_PDF_TO_WORD, EVT_CONVERSION_TYPE_CHANGED, MainFrameOSPREY::OnSelectWord)
  EVT_COMMAND(ID_MAIN_FRAME, EVT_ASK_CONVERSION_MODE, MainFrame::OnAskConversionMode)
wxEND_EVENT_TABLE()

void MainFrameOSPREY::OnSelectHtml(wxCommandEvent&) { SelectKind(KIND_PDF_TO_HTML); }
void MainFrameOSPREY::OnSelectImage(wxCommandEvent&) { SelectKind(KIND_PDF_TO_IMAGE); }
void MainFrameOSPREY::OnSelectText(wxCommandEvent&) { SelectKind(KIND_PDF_TO_TEXT); }
void MainFrameOSPREY::OnSelectEpub(wxCommandEvent&) { SelectKind(KIND_PDF_TO_EPUB); }
void MainFrameOSPREY::OnSelectWord(wxCommandEvent&) { SelectKind(KIND_PDF_TO_WORD); }

// Example: KIND_PDF_TO_IMAGE finds the row "JPG,TIF,PNG,BMP,GIF". The list gets those five choices
// and the "Output Type" label, and every row gets JPG. If either the row or the list is missing,
// nothing changes.
void MainFrameOSPREY::SelectKind(int kind) {
  const OspreyKind* entry = FindOspreyKind(kind);
  auto* list = dynamic_cast<SelectWindowPDF*>(wxWindow::FindWindowById(ID_FILE_LIST, this));
  if (!entry || !list) return;
  list->ClearChoices();
  // Passing '\0' as the escape character turns escaping off, so each comma splits the string.
  for (const wxString& type : wxSplit(entry->types, ',', '\0')) list->AddChoice(type);
  list->SetColumnLabel(PDF_COL_OUTPUT_TYPE, entry->label);
  InstallKindHooks(entry->hooks);
  ResetRowOutputTypes(list, entry->types);
  // The kind code is stored last, after the hooks and rows already match it.
  theProductHooks.kind = kind;
}
