/*
 * Builds the multi-source e-book edition from one static plan: the document list with an Output
 * Name column, merging on, HTML as the starting kind, and four services. The constructor creates
 * those services and the destructor frees them. When the e-book tab bar sends
 * EVT_CONVERSION_TYPE_CHANGED, the event's id is the kind code. Each tab handler then finds the
 * EPUB list, clears and refills its output choices, installs that kind's hooks, resets every row,
 * stores the code in theProductHooks.kind, and shows or hides the merge box. SwitchPanelsForRun
 * swaps the panels when a conversion starts and again when it finishes.
 */
#include "window/toplevel/main_frame_falcon.h"

#include "core/domain_product.h"
#include "core/window_ids.h"
#include "core/app_events.h"
#include "jobs/process_values.h"
#include "window/panel/output_window.h"
#include "window/panel/select_window_epub.h"
#include "window/toplevel/edition_layout.h"

wxIMPLEMENT_DYNAMIC_CLASS(MainFrameFALCON, MainFrame);

// The EVT_CONVERSION_TYPE_CHANGED entries are keyed by kind code rather than window id.
// EVT_ASK_CONVERSION_MODE is bound because the PDF tab offers Text Mode and Image Mode.
wxBEGIN_EVENT_TABLE(MainFrameFALCON, MainFrame)
  EDITION_RUN_EVENTS(MainFrameFALCON)
  EVT_COMMAND(KIND_PDF_TO_EPUB, EVT_CONVERSION_TYPE_CHANGED, MainFrameFALCON::OnSelectPdf)
  EVT_COMMAND(KIND_WORD_TO_EPUB, EVT_CONVERSION_TYPE_CHANGED, MainFrameFALCON::OnSelectWord)
  EVT_COMMAND(KIND_MOBI_TO_EPUB, EVT_CONVERSION_TYPE_CHANGED, MainFrameFALCON::OnSelectMobi)
  EVT_COMMAND(KIND_HTML_TO_EPUB, EVT_CONVERSION_TYPE_CHANGED, MainFrameFALCON::OnSelectHtml)
  EVT_COMMAND(KIND_TXT_TO_EPUB, EVT_CONVERSION_TYPE_CHANGED, MainFrameFALCON::OnSelectTxt)
  EVT_COMMAND(ID_MAIN_FRAME, EVT_ASK_CONVERSION_MODE, MainFrame::OnAskConversionMode)
wxEND_EVENT_TABLE()

namespace {

// The starting state matches the HTML tab: hooks "html-epub", KIND_HTML_TO_EPUB stored after the
// columns, "ePub" as the type, merging offered, as OnSelectHtml would set it.
const EditionPlan& FalconPlan() {
  static const EditionPlan plan = [] {
    EditionLayout layout;
    layout.family = ListFamily::kDocument;
    layout.panels = {
        Place(ID_TITLE_WINDOW, 0, 4, 756, 28),    Place(ID_MENU_BAR, 12, 34, 740, 28),
        Place(ID_RADIO_BAR, 12, 62, 742, 68),     Place(ID_FILE_LIST, 12, 130, 740, 287),
        Place(ID_TOOL_BAR, 13, 418, 740, 38),     Place(ID_OUTPUT_WINDOW, 10, 453, 598, 114),
        Place(ID_START_WINDOW, 610, 453, 137, 70),
    };
    layout.columns = {{"File Name", 200}, {"Size", 111}, {"Output Type", 111}, {"Output Name", 160}, {"Status", 168}};
    layout.toolOrigin = wxPoint(0, 0);
    layout.toolSpacing = 0;
    return EditionPlan{"html-epub",
                       KIND_HTML_TO_EPUB,
                       KindStore::kAfterColumns,
                       "ePub",
                       true,
                       {SERVICE_EPUB, SERVICE_PDF, SERVICE_YARROW, SERVICE_SORREL},
                       layout};
  }();
  return plan;
}

// Returns null when no ID_FILE_LIST child exists or it is not a SelectWindowEPUB. Each tab handler
// then returns without changing anything.
SelectWindowEPUB* FindList(wxWindow* frame) {
  return dynamic_cast<SelectWindowEPUB*>(wxWindow::FindWindowById(ID_FILE_LIST, frame));
}

}  // namespace

// Services come from the same plan that Create lays out, so the destructor frees exactly the list
// the constructor created.
MainFrameFALCON::MainFrameFALCON() { CreateEditionServices(FalconPlan()); }

MainFrameFALCON::~MainFrameFALCON() { FreeEditionServices(FalconPlan()); }

bool MainFrameFALCON::Create(int id, const wxString& title) { return BuildEdition(*this, id, title, FalconPlan()); }

void MainFrameFALCON::OnConversionStarted(wxCommandEvent&) { SwitchPanelsForRun(*this, true); }

void MainFrameFALCON::OnConversionFinished(wxCommandEvent&) { SwitchPanelsForRun(*this, false); }

wxString MainFrameFALCON::AddEpubOutputType(SelectWindow* list) {
  list->AddChoice("ePub");
  list->SetColumnLabel(EPUB_COL_OUTPUT_TYPE, "Output Type");
  return "ePub";
}

void MainFrameFALCON::OfferMerge(bool merge) {
  // Without an output window, theMergeOutput keeps its previous value.
  auto* output = dynamic_cast<OutputWindow*>(wxWindow::FindWindowById(ID_OUTPUT_WINDOW, this));
  if (!output) return;
  if (merge) {
    output->ShowMergeOption();
    // When the box is shown, merging follows its current tick. When it is hidden, merging is
    // forced off, so a tab without merging never inherits an earlier tick.
    theMergeOutput = output->IsMergeChecked();
  } else {
    output->HideMergeOption();
    theMergeOutput = false;
  }
}

// Order matters here. Old choices are cleared before "ePub" is added, or they would pile up across
// tab switches. The hooks are installed before the rows are reset. The kind code is stored after
// both.
void MainFrameFALCON::SelectEpubKind(const char* kind, int code, bool merge) {
  SelectWindowEPUB* list = FindList(this);
  if (!list) return;
  list->ClearChoices();
  const wxString type = AddEpubOutputType(list);
  InstallKindHooks(kind);
  ResetRowOutputTypes(list, type);
  theProductHooks.kind = code;
  OfferMerge(merge);
}

void MainFrameFALCON::OnSelectHtml(wxCommandEvent&) { SelectEpubKind("html-epub", KIND_HTML_TO_EPUB, true); }

void MainFrameFALCON::OnSelectMobi(wxCommandEvent&) { SelectEpubKind("mobi-epub", KIND_MOBI_TO_EPUB, false); }

void MainFrameFALCON::OnSelectTxt(wxCommandEvent&) { SelectEpubKind("txt-epub", KIND_TXT_TO_EPUB, false); }

// The office suite may have come or gone since the last time: the check is
// made, and the Word step told its answer, on every choice of the tab.
void MainFrameFALCON::OnSelectWord(wxCommandEvent&) {
  // This follows SelectEpubKind step by step, except that InstallWordHooks(this) takes the place
  // of InstallKindHooks and merging is always offered.
  SelectWindowEPUB* list = FindList(this);
  if (!list) return;
  list->ClearChoices();
  InstallWordHooks(this);
  ResetRowOutputTypes(list, AddEpubOutputType(list));
  theProductHooks.kind = KIND_WORD_TO_EPUB;
  OfferMerge(true);
}

void MainFrameFALCON::OnSelectPdf(wxCommandEvent&) {
  SelectWindowEPUB* list = FindList(this);
  if (!list) return;
  list->ClearChoices();
  list->AddChoice("Text Mode");
  list->AddChoice("Image Mode");
  list->SetColumnLabel(EPUB_COL_OUTPUT_TYPE, "Conversion Mode");
  // The document list has no page range: the whole book is converted.
  InstallKindHooks("pdf-epub-doc");
  // Each row gets "Text Mode", the first of the two, as its mode, with both modes as its choices.
  ResetRowOutputTypes(list, "Text Mode,Image Mode");
  theProductHooks.kind = KIND_PDF_TO_EPUB;
  OfferMerge(false);
}
