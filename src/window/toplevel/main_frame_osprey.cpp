#include "window/toplevel/main_frame_osprey.h"

#include <cstdlib>

#include "core/domain_product.h"
#include "core/image_util.h"
#include "core/app_events.h"
#include "jobs/kind_table.h"
#include "jobs/process_values.h"
#include "window/base/tu_piece_window.h"
#include "window/panel/output_window.h"
#include "window/panel/preview_window.h"
#include "window/panel/radio_bars.h"
#include "window/panel/select_window_pdf.h"
#include "window/panel/start_window.h"
#include "window/panel/tu_menu_bar.h"
#include "window/panel/tu_page_range_window.h"
#include "window/toplevel/edition_layout.h"
#include "window/toplevel/title_window.h"
#include "window/toplevel/tu_tool_bar.h"
#include "yarrow_service.h"

wxIMPLEMENT_DYNAMIC_CLASS(MainFrameOSPREY, MainFrame);

wxBEGIN_EVENT_TABLE(MainFrameOSPREY, MainFrame)
  EVT_COMMAND(wxID_ANY, EVT_CONVERSION_FINISHED, MainFrameOSPREY::OnConversionFinished)
  EVT_COMMAND(wxID_ANY, EVT_CONVERSION_STARTED, MainFrameOSPREY::OnConversionStarted)
  EVT_CLOSE(MainFrameOSPREY::OnCloseEvent)
  EVT_COMMAND(KIND_PDF_TO_HTML, EVT_CONVERSION_TYPE_CHANGED, MainFrameOSPREY::OnSelectHtml)
  EVT_COMMAND(KIND_PDF_TO_IMAGE, EVT_CONVERSION_TYPE_CHANGED, MainFrameOSPREY::OnSelectImage)
  EVT_COMMAND(KIND_PDF_TO_TEXT, EVT_CONVERSION_TYPE_CHANGED, MainFrameOSPREY::OnSelectText)
  EVT_COMMAND(KIND_PDF_TO_EPUB, EVT_CONVERSION_TYPE_CHANGED, MainFrameOSPREY::OnSelectEpub)
  EVT_COMMAND(KIND_PDF_TO_WORD, EVT_CONVERSION_TYPE_CHANGED, MainFrameOSPREY::OnSelectWord)
  EVT_COMMAND(ID_MAIN_FRAME, EVT_ASK_CONVERSION_MODE, MainFrame::OnAskConversionMode)
wxEND_EVENT_TABLE()

namespace {

// One tab: its kind, the kind's row of the kind table (its hooks), the
// output types offered and the label of the output-type column.
struct OspreyKind {
  int kind;
  const char* hooks;
  const char* types;
  const char* label;
};

const OspreyKind kKinds[] = {
    {KIND_PDF_TO_HTML, "pdf-html", "HTML", "Output Type"},
    {KIND_PDF_TO_IMAGE, "pdf-image", "JPG,TIF,PNG,BMP,GIF", "Output Type"},
    {KIND_PDF_TO_TEXT, "pdf-text", "Text", "Output Type"},
    {KIND_PDF_TO_EPUB, "pdf-epub", "Text Mode,Image Mode", "Conversion Mode"},
    {KIND_PDF_TO_WORD, "pdf-word", "Word", "Output Type"},
};

const OspreyKind* FindOspreyKind(int kind) {
  for (const OspreyKind& entry : kKinds)
    if (entry.kind == kind) return &entry;
  return nullptr;
}

struct Column {
  const char* label;
  int width;
};
const Column kColumns[] = {{"File Name", 101},   {"Size", 60},           {"Total Pages", 70},
                           {"Output Type", 80}, {"Selected Page", 80}, {"Status", 90}};

const long kPanelStyle = wxBORDER_NONE | wxTAB_TRAVERSAL;

template <typename Panel>
Panel* Find(int id) {
  return dynamic_cast<Panel*>(wxWindow::FindWindowById(id));
}

}  // namespace

MainFrameOSPREY::MainFrameOSPREY() {
  thePdfService = NewPdfService();
  theYarrowService = CreateYarrowService();
}

MainFrameOSPREY::~MainFrameOSPREY() {
  FreeYarrowService(theYarrowService);
  theYarrowService = nullptr;
  std::free(thePdfService);
  thePdfService = nullptr;
}

bool MainFrameOSPREY::Create(int id, const wxString& title) {
  // The HTML tab shows checked, but no kind code is stored until a tab is chosen.
  InstallKindHooks(kKinds[0].hooks);

  wxBitmap* mask = ImageUtil::CreateThemeBitmapMasked("image/screen1.png", 255, wxBITMAP_TYPE_PNG);
  if (!CreateFrame(id, mask, title)) return false;
  wxBitmap* screen = ImageUtil::CreateThemeBitmap("image/screen1.png", wxBITMAP_TYPE_PNG);
  if (!screen) return false;
  const wxBitmap& source = *screen;
  auto* back = new TuPieceWindow(this, screen, ID_BACKGROUND, wxPoint(0, 0), source.GetSize(), kPanelStyle, "panel");
  auto piece = [&source](const wxRect& r) { return ImageUtil::CreateSubBitmap(source, r.x, r.y, r.width, r.height); };

  const wxRect titleRect(0, 0, 756, 32);
  new TitleWindow(piece(titleRect), back, ID_TITLE_WINDOW, titleRect.GetPosition(), titleRect.GetSize(),
                  wxBORDER_NONE, "panel");

  const wxRect menuRect(7, 32, 742, 28);
  auto* menuBar = new TuMenuBar;
  menuBar->Create(piece(menuRect), back, ID_MENU_BAR, menuRect.GetPosition(), kPanelStyle);

  const wxRect toolRect(12, 60, 480, 34);
  auto* toolBar = new TuToolBar;
  toolBar->SetButtonOrigin(0, 0);
  toolBar->SetButtonSpacing(0);
  wxBitmap* toolPiece = piece(toolRect);
  toolBar->SetBackground(toolPiece);
  toolBar->Create(toolPiece, back, ID_TOOL_BAR, toolRect.GetPosition(), toolRect.GetSize(), kPanelStyle);

  const wxRect listRect(10, 94, 480, 284);
  auto* list =
      new SelectWindowPDF(piece(listRect), back, ID_FILE_LIST, listRect.GetPosition(), listRect.GetSize(), kPanelStyle);
  list->SetStatusColumn(PDF_COL_STATUS);
  list->AddChoice("HTML");
  list->SetFileProbe(GetProductRowInfo);
  for (const Column& column : kColumns) list->AddColumn(column.label, column.width);

  const wxRect barRect(10, 378, 480, 69);
  auto* bar = new PdfRadioBar(piece(barRect));
  bar->Create(back, ID_RADIO_BAR, barRect.GetPosition(), kPanelStyle);

  const wxRect outputRect(10, 447, 620, 114);
  new OutputWindow(piece(outputRect), back, ID_OUTPUT_WINDOW, outputRect.GetPosition(), outputRect.GetSize());

  const wxRect previewRect(492, 60, 256, 256);
  auto* preview = new PreviewWindow;
  preview->Disable();
  preview->SetPagePos(29, 0);
  preview->SetPageSize(206, 219);
  preview->SetNavigatorPos(20, 224);
  preview->Create(piece(previewRect), back, ID_PREVIEW_WINDOW, previewRect.GetPosition(), previewRect.GetSize(),
                  wxBORDER_NONE);

  const wxRect rangeRect(492, 330, 256, 118);
  auto* range = new TuPageRangeWindow;
  range->SetHintFontSize(9);
  range->Create(back, piece(rangeRect), ID_PAGE_RANGE_WINDOW, rangeRect.GetPosition(), rangeRect.GetSize());

  wxBitmap startImage = ImageUtil::LoadThemeBitmap("image/start/start-normal.png", wxBITMAP_TYPE_PNG);
  const wxRect startRect(wxPoint(646, 460), startImage.IsOk() ? startImage.GetSize() : wxSize(0, 0));
  new StartWindow(piece(startRect), back, ID_START_WINDOW, startRect.GetPosition(), startRect.GetSize());

  Fit();
  Centre(wxBOTH);
  return true;
}

void MainFrameOSPREY::OnConversionStarted(wxCommandEvent&) {
  if (auto* bar = Find<PdfRadioBar>(ID_RADIO_BAR)) bar->DisableTabs();
  if (auto* tools = Find<TuToolBar>(ID_TOOL_BAR)) tools->DisableButtons();
  if (auto* menus = Find<TuMenuBar>(ID_MENU_BAR)) menus->EnableMenus(false);
  if (auto* range = Find<TuPageRangeWindow>(ID_PAGE_RANGE_WINDOW)) range->DisableControls();
  if (auto* output = Find<OutputWindow>(ID_OUTPUT_WINDOW)) output->DisableControls();
  if (auto* list = Find<SelectWindowPDF>(ID_FILE_LIST)) list->BeginBusy();
  if (auto* preview = Find<PreviewWindow>(ID_PREVIEW_WINDOW)) preview->DisableControls();
}

void MainFrameOSPREY::OnConversionFinished(wxCommandEvent&) {
  if (auto* bar = Find<PdfRadioBar>(ID_RADIO_BAR)) bar->EnableTabs();
  if (auto* start = Find<StartWindow>(ID_START_WINDOW)) start->UpdateButtons();
  if (auto* tools = Find<TuToolBar>(ID_TOOL_BAR)) tools->EnableButtons();
  if (auto* menus = Find<TuMenuBar>(ID_MENU_BAR)) menus->EnableMenus(true);
  if (auto* range = Find<TuPageRangeWindow>(ID_PAGE_RANGE_WINDOW)) range->EnableControls();
  if (auto* output = Find<OutputWindow>(ID_OUTPUT_WINDOW)) output->EnableControls();
  if (auto* list = Find<SelectWindowPDF>(ID_FILE_LIST)) list->EndBusy();
  if (auto* preview = Find<PreviewWindow>(ID_PREVIEW_WINDOW)) preview->EnableControls();
}

void MainFrameOSPREY::OnSelectHtml(wxCommandEvent&) { SelectKind(KIND_PDF_TO_HTML); }
void MainFrameOSPREY::OnSelectImage(wxCommandEvent&) { SelectKind(KIND_PDF_TO_IMAGE); }
void MainFrameOSPREY::OnSelectText(wxCommandEvent&) { SelectKind(KIND_PDF_TO_TEXT); }
void MainFrameOSPREY::OnSelectEpub(wxCommandEvent&) { SelectKind(KIND_PDF_TO_EPUB); }
void MainFrameOSPREY::OnSelectWord(wxCommandEvent&) { SelectKind(KIND_PDF_TO_WORD); }

void MainFrameOSPREY::SelectKind(int kind) {
  const OspreyKind* entry = FindOspreyKind(kind);
  auto* list = Find<SelectWindowPDF>(ID_FILE_LIST);
  if (!entry || !list) return;
  list->ClearChoices();
  for (const wxString& type : wxSplit(entry->types, ',', '\0')) list->AddChoice(type);
  list->SetColumnLabel(PDF_COL_OUTPUT_TYPE, entry->label);
  InstallKindHooks(entry->hooks);
  ResetRowOutputTypes(list, entry->types);
  theProductHooks.kind = kind;
}
