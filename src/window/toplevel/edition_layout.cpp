/*
 * Builds an edition's main window from a layout held as data and manages what an edition owns for
 * its lifetime. A layout lists the panels in creation order, each with the rectangle cut from the
 * screen image and the place on the background. With and WithColumns derive variant layouts from a
 * copy. BuildEdition installs the kind hooks, makes the frame and a background window from the
 * screen image, then calls MakeEditionPanel for each place in order, each panel getting its own
 * cut-out bitmap. The services live in process-wide pointers between CreateEditionServices and
 * FreeEditionServices, and SwitchPanelsForRun finds panels by id to switch them around a run.
 */
#include "window/toplevel/edition_layout.h"

#include <cstdlib>

#include <wx/msgdlg.h>

#include "core/image_util.h"
#include "core/product_identity.h"
#include "core/window_ids.h"
#include "epub_service.h"
#include "foxglove_service.h"
#include "jobs/kind_table.h"
#include "jobs/process_values.h"
#include "sorrel_service.h"
#include "window/base/tu_piece_window.h"
#include "window/panel/output_window.h"
#include "window/panel/preview_window.h"
#include "window/panel/radio_bars.h"
#include "window/panel/select_window_epub.h"
#include "window/panel/select_window_pdf.h"
#include "window/panel/start_window.h"
#include "window/panel/tu_menu_bar.h"
#include "window/panel/tu_page_range_window.h"
#include "window/toplevel/main_frame.h"
#include "window/toplevel/title_window.h"
#include "window/toplevel/tu_tool_bar.h"
#include "yarrow_service.h"

namespace {

const long kPanelStyle = wxBORDER_NONE | wxTAB_TRAVERSAL;

// The dynamic_cast yields null when the window with that id is of another class, so the
// PdfRadioBar and EpubRadioBar lookups on the one ID_RADIO_BAR match at most one bar.
template <typename Panel>
Panel* Find(wxWindow& frame, int id) {
  return dynamic_cast<Panel*>(wxWindow::FindWindowById(id, &frame));
}

}  // namespace

// Cut-out and placement share a corner: Place(ID_MENU_BAR, 10, 30, 742, 28) cuts (10, 30, 742, 28)
// and places the bar at (10, 30).
PanelPlace Place(int id, int x, int y, int w, int h) { return PanelPlace{id, wxRect(x, y, w, h), wxPoint(x, y)}; }

PanelPlace PlaceSizedBy(int id, int x, int y, const char* image) {
  // The zero size is only a placeholder; CutOf replaces it with the named image's size when the
  // panel is made.
  return PanelPlace{id, wxRect(x, y, 0, 0), wxPoint(x, y), image};
}

// Works on a copy; each change replaces every panel with its id, keeping the panel's place in the
// creation order. A change whose id is not in the layout adds nothing, and of two changes with one
// id the later wins.
EditionLayout EditionLayout::With(std::initializer_list<PanelPlace> changes) const {
  EditionLayout changed = *this;
  for (const PanelPlace& change : changes)
    for (PanelPlace& panel : changed.panels)
      if (panel.id == change.id) panel = change;
  return changed;
}

EditionLayout EditionLayout::WithColumns(std::vector<ColumnPlan> replaced) const {
  EditionLayout changed = *this;
  changed.columns = std::move(replaced);
  return changed;
}

// The first panel with that id, or null; the pointer points into panels and lives as long as this
// layout.
const PanelPlace* EditionLayout::Find(int id) const {
  for (const PanelPlace& panel : panels)
    if (panel.id == id) return &panel;
  return nullptr;
}

const EditionLayout& PdfListLayout() {
  // Built once, on the first call, as a function-local static; every later call returns the same
  // object.
  static const EditionLayout layout = [] {
    EditionLayout l;
    l.family = ListFamily::kPdf;
    l.panels = {
        Place(ID_TITLE_WINDOW, 0, 0, 753, 28),       Place(ID_MENU_BAR, 10, 30, 742, 28),
        Place(ID_TOOL_BAR, 10, 54, 496, 52),         Place(ID_FILE_LIST, 10, 104, 496, 312),
        Place(ID_OUTPUT_WINDOW, 10, 416, 620, 108),  Place(ID_PREVIEW_WINDOW, 508, 54, 244, 236),
        Place(ID_PAGE_RANGE_WINDOW, 508, 310, 244, 106), Place(ID_START_WINDOW, 648, 428, 93, 90),
    };
    l.columns = {{"File Name", 101},  {"Size", 60},           {"Total Pages", 80},
                 {"Output Type", 70}, {"Selected Page", 80}, {"Status", 90}};
    // The page starts under the menu bar, which ends 4 pixels into the
    // panel, and ends where the navigator row starts.
    l.pageMove = wxPoint(0, 2);
    l.navigatorMove = wxPoint(0, 2);
    return l;
  }();
  return layout;
}

const EditionLayout& DocumentListLayout() {
  // Neither a preview nor a page range window is listed, so MakeEditionPanel never makes those
  // panels in this family.
  static const EditionLayout layout = [] {
    EditionLayout l;
    l.family = ListFamily::kDocument;
    // The caption bar shows the strip from 2 pixels down at the frame's top.
    l.panels = {
        PanelPlace{ID_TITLE_WINDOW, wxRect(0, 2, 756, 26), wxPoint(0, 0)},
        Place(ID_MENU_BAR, 10, 32, 742, 28),
        Place(ID_TOOL_BAR, 10, 56, 742, 52),
        Place(ID_FILE_LIST, 8, 105, 740, 312),
        Place(ID_OUTPUT_WINDOW, 10, 416, 620, 108),
        Place(ID_START_WINDOW, 640, 430, 93, 90),
    };
    l.columns = {{"File Name", 200}, {"Size", 100}, {"Output Type", 100}, {"Output Name", 150}, {"Status", 170}};
    l.titlePos = wxPoint(34, 8);
    l.buttonsPos = wxPoint(698, 8);
    return l;
  }();
  return layout;
}

void CreateEditionServices(const EditionPlan& plan) {
  // Only the listed services are created; the pointers of the others are left as they were.
  for (EditionService service : plan.services) {
    switch (service) {
      case SERVICE_PDF:
        thePdfService = NewPdfService();
        break;
      case SERVICE_EPUB:
        theEpubService = CreateEpubService();
        break;
      case SERVICE_YARROW:
        theYarrowService = CreateYarrowService();
        break;
      case SERVICE_SORREL:
        theSorrelService = CreateSorrelService();
        break;
      case SERVICE_FOXGLOVE:
        theFoxgloveService = CreateFoxgloveService();
        break;
    }
  }
}

void FreeEditionServices(const EditionPlan& plan) {
  // The freed list when it has entries, else the creation list, so both orders run through the one
  // switch.
  for (EditionService service : plan.freed.empty() ? plan.services : plan.freed) {
    switch (service) {
      case SERVICE_PDF:
        // NewPdfService allocates the table with calloc, so it is released with std::free, not
        // with a service function.
        std::free(thePdfService);
        thePdfService = nullptr;
        break;
      case SERVICE_EPUB:
        FreeEpubService(theEpubService);
        theEpubService = nullptr;
        break;
      case SERVICE_YARROW:
        FreeYarrowService(theYarrowService);
        theYarrowService = nullptr;
        break;
      case SERVICE_SORREL:
        FreeSorrelService(theSorrelService);
        theSorrelService = nullptr;
        break;
      case SERVICE_FOXGLOVE:
        FreeFoxgloveService(theFoxgloveService);
        theFoxgloveService = nullptr;
        break;
    }
  }
}

void InstallKindHooks(const char* kind) {
  // An unknown kind leaves the hooks as they were.
  const KindEntry* entry = FindKind(kind);
  if (!entry) return;
  // Assigning the row's whole hooks overwrites kind too, so the stored code is saved first and put
  // back after.
  const int code = theProductHooks.kind;
  theProductHooks = entry->hooks;
  theProductHooks.kind = code;
}

void InstallWordHooks(wxWindow* parent) {
  // Checked before anything else; the three hooks below then replace the ones the table row
  // installed.
  const bool installed = IsWordInstalled();
  InstallKindHooks("word-epub");
  if (installed) {
    theProductHooks.filter = GetWordToEpubFilter;
    theProductHooks.wildcards = GetWordToEpubWildcards;
    theProductHooks.accepts = IsWordToEpubFile;
  } else {
    theProductHooks.filter = GetDocxToEpubFilter;
    theProductHooks.wildcards = GetDocxToEpubWildcards;
    theProductHooks.accepts = IsDocxToEpubFile;
    wxMessageBox(
        "Only DOCX documents can be supported without MS Word installation. To convert DOC documents, please "
        "install MS Word firstly!\n",
        GetMessageCaption(), wxOK | wxICON_INFORMATION, parent);
  }
  // Set only after the modal notice has closed.
  theWordInstalled = installed ? 1 : 0;
}

namespace {

// A panel made in two steps, deleted when its Create failed (it holds its
// piece by then, so the piece goes with it).
template <typename Panel>
bool KeptIfMade(Panel* panel, bool made) {
  // On failure only the panel is deleted; the piece passed to its Create goes with it.
  if (!made) delete panel;
  return made;
}

// The preview's page and navigator row as the layout places them.
void PlacePreviewParts(PreviewWindow& preview, const EditionLayout& layout) {
  if (layout.pagePos != wxDefaultPosition) preview.SetPagePos(layout.pagePos.x, layout.pagePos.y);
  if (layout.pageSize != wxDefaultSize) preview.SetPageSize(layout.pageSize.x, layout.pageSize.y);
  if (layout.navigatorPos != wxDefaultPosition) preview.SetNavigatorPos(layout.navigatorPos.x, layout.navigatorPos.y);
  preview.MovePage(layout.pageMove.x, layout.pageMove.y);
  preview.MoveNavigator(layout.navigatorMove.x, layout.navigatorMove.y);
}

// The cut-out of a place, sized by its image where it names one.
wxRect CutOf(const PanelPlace& place) {
  // A failed image load gives a 0 x 0 cut-out, and the panel is then made at that size.
  if (!place.sizeImage) return place.cut;
  wxBitmap image = ImageUtil::LoadThemeBitmap(place.sizeImage, wxBITMAP_TYPE_PNG);
  return wxRect(place.cut.GetPosition(), image.IsOk() ? image.GetSize() : wxSize(0, 0));
}

}  // namespace

bool MakeEditionPanel(const EditionPlan& plan, const PanelPlace& place, wxWindow* back, const wxBitmap& screen) {
  const EditionLayout& layout = plan.layout;
  const wxRect r = CutOf(place);
  // Cut before the switch, so any id that makes no panel must delete the piece itself, as the
  // title and default cases do.
  wxBitmap* piece = ImageUtil::CreateSubBitmap(screen, r.x, r.y, r.width, r.height);
  const wxSize size = r.GetSize();
  const bool pdfList = layout.family == ListFamily::kPdf;
  switch (place.id) {
    case ID_TITLE_WINDOW: {
      auto* caption = new TitleWindow;
      if (layout.titlePos != wxDefaultPosition) caption->SetTitlePos(layout.titlePos.x, layout.titlePos.y);
      if (layout.buttonsPos != wxDefaultPosition) caption->SetButtonsPos(layout.buttonsPos.x, layout.buttonsPos.y);
      // Unlike the KeptIfMade cases, the piece is deleted here as well as the caption when Create
      // fails.
      if (caption->Create(piece, back, ID_TITLE_WINDOW, place.at, size, wxBORDER_NONE, "panel")) return true;
      delete piece;
      delete caption;
      return false;
    }
    case ID_MENU_BAR: {
      auto* menus = new TuMenuBar;
      return KeptIfMade(menus, menus->Create(piece, back, ID_MENU_BAR, place.at, kPanelStyle));
    }
    case ID_TOOL_BAR: {
      auto* tools = new TuToolBar;
      tools->SetButtonOrigin(layout.toolOrigin.x, layout.toolOrigin.y);
      tools->SetButtonSpacing(layout.toolSpacing);
      tools->SetBackground(piece);
      // The one piece is both the tool bar's background and the bitmap its Create receives.
      return KeptIfMade(tools, tools->Create(piece, back, ID_TOOL_BAR, place.at, size, kPanelStyle));
    }
    case ID_RADIO_BAR:
      if (pdfList) {
        auto* bar = new PdfRadioBar(piece);
        return KeptIfMade(bar, bar->Create(back, ID_RADIO_BAR, place.at, kPanelStyle));
      } else {
        auto* bar = new EpubRadioBar(piece);
        return KeptIfMade(bar, bar->Create(back, ID_RADIO_BAR, place.at, kPanelStyle));
      }
    // No failure path: the list is made by its constructor and the case always reports success.
    case ID_FILE_LIST: {
      SelectWindow* list = nullptr;
      if (pdfList) {
        list = new SelectWindowPDF(piece, back, ID_FILE_LIST, place.at, size, kPanelStyle);
        list->SetStatusColumn(PDF_COL_STATUS);
      } else {
        list = new SelectWindowEPUB(piece, back, ID_FILE_LIST, place.at, size, kPanelStyle);
        list->SetStatusColumn(EPUB_COL_STATUS);
      }
      // With '\0' as escape nothing is escaped, so "PDF,Word" gives the two choices "PDF" and
      // "Word" in that order.
      for (const wxString& type : wxSplit(plan.types, ',', '\0')) list->AddChoice(type);
      list->SetFileProbe(GetProductRowInfo);
      for (const ColumnPlan& column : layout.columns) list->AddColumn(column.label, column.width);
      // This store happens after the columns exist, later than the kWithHooks store in
      // BuildEdition.
      if (plan.store == KindStore::kAfterColumns) theProductHooks.kind = plan.kindCode;
      return true;
    }
    case ID_OUTPUT_WINDOW: {
      auto* output = new OutputWindow(piece, back, ID_OUTPUT_WINDOW, place.at, size);
      if (plan.merge) output->ShowMergeOption();
      return true;
    }
    case ID_PREVIEW_WINDOW: {
      auto* preview = new PreviewWindow;
      PlacePreviewParts(*preview, layout);
      if (!KeptIfMade(preview, preview->Create(piece, back, ID_PREVIEW_WINDOW, place.at, size, wxBORDER_NONE)))
        return false;
      // Until files are added.
      preview->Disable();
      return true;
    }
    case ID_PAGE_RANGE_WINDOW: {
      auto* range = new TuPageRangeWindow;
      // Create takes the parent first and the piece second, the reverse of the other panels'
      // Create calls.
      return KeptIfMade(range, range->Create(back, piece, ID_PAGE_RANGE_WINDOW, place.at, size));
    }
    case ID_START_WINDOW:
      // Made by its constructor with back as parent; nothing here keeps the pointer.
      new StartWindow(piece, back, ID_START_WINDOW, place.at, size);
      return true;
    default:
      delete piece;
      return false;
  }
}

bool BuildEdition(MainFrame& frame, int id, const wxString& title, const EditionPlan& plan) {
  // The hooks are in place before the frame or any panel exists.
  InstallKindHooks(plan.kind);
  if (plan.store == KindStore::kWithHooks) theProductHooks.kind = plan.kindCode;

  // The screen image is loaded twice: this masked copy shapes the frame, the plain one below is
  // cut into panel pieces.
  wxBitmap* mask = ImageUtil::CreateThemeBitmapMasked("image/screen1.png", 255, wxBITMAP_TYPE_PNG);
  if (!frame.CreateFrame(id, mask, title)) return false;
  frame.SetEditionLayout(&plan.layout);
  wxBitmap* screen = ImageUtil::CreateThemeBitmap("image/screen1.png", wxBITMAP_TYPE_PNG);
  // The frame already exists here, yet false is returned without any panel made.
  if (!screen) return false;
  const wxBitmap& source = *screen;
  // All panels are children of this background, and each is cut from source at its own rectangle.
  auto* back = new TuPieceWindow(&frame, screen, ID_BACKGROUND, wxPoint(0, 0), source.GetSize(), kPanelStyle, "panel");
  // A panel that fails is skipped; the others are still made and BuildEdition still returns true.
  for (const PanelPlace& place : plan.layout.panels) MakeEditionPanel(plan, place, back, source);

  // Sizes the frame to its background child before centring it on the screen.
  frame.Fit();
  frame.Centre(wxBOTH);
  return true;
}

void SwitchPanelsForRun(wxWindow& frame, bool running) {
  // on is the inverse of running: true re-enables each panel, false disables it.
  const bool on = !running;
  if (auto* bar = Find<PdfRadioBar>(frame, ID_RADIO_BAR)) on ? bar->EnableTabs() : bar->DisableTabs();
  if (auto* bar = Find<EpubRadioBar>(frame, ID_RADIO_BAR)) on ? bar->EnableTabs() : bar->DisableTabs();
  if (on) {
    // The file list switched it when the worker started.
    if (auto* start = Find<StartWindow>(frame, ID_START_WINDOW)) start->UpdateButtons();
  }
  if (auto* tools = Find<TuToolBar>(frame, ID_TOOL_BAR)) on ? tools->EnableButtons() : tools->DisableButtons();
  if (auto* menus = Find<TuMenuBar>(frame, ID_MENU_BAR)) menus->EnableMenus(on);
  if (auto* range = Find<TuPageRangeWindow>(frame, ID_PAGE_RANGE_WINDOW))
    on ? range->EnableControls() : range->DisableControls();
  if (auto* output = Find<OutputWindow>(frame, ID_OUTPUT_WINDOW))
    on ? output->EnableControls() : output->DisableControls();
  // The list's busy state is entered when a run starts and left when it ends.
  if (auto* list = Find<SelectWindow>(frame, ID_FILE_LIST)) on ? list->EndBusy() : list->BeginBusy();
  if (auto* preview = Find<PreviewWindow>(frame, ID_PREVIEW_WINDOW))
    on ? preview->EnableControls() : preview->DisableControls();
}
