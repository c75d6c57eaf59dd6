// What the editions share beyond MainFrame: their layouts as data (the panels
// in creation order, each cut from the screen image at its rectangle), the
// building of a frame from such a layout, their services, and the panels
// switched around a run.
#ifndef WINDOW_TOPLEVEL_EDITION_LAYOUT_H
#define WINDOW_TOPLEVEL_EDITION_LAYOUT_H

#include <initializer_list>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/string.h>

#include "core/domain_product.h"

class MainFrame;
class wxWindow;

// One panel: its window id names what it is; its background is cut from
// the screen image at cut and it is placed at `at`. With sizeImage the cut
// takes the size of that theme image (0 x 0 when it does not load).
struct PanelPlace {
  int id;
  wxRect cut;
  wxPoint at;
  const char* sizeImage = nullptr;
};

struct ColumnPlan {
  const char* label;
  int width;
};

enum class ListFamily { kPdf, kDocument };

struct EditionLayout {
  // Also which file list and which tab bar.
  ListFamily family;
  std::vector<PanelPlace> panels;
  std::vector<ColumnPlan> columns;
  // The caption bar's title and buttons; the bar's defaults when unset.
  wxPoint titlePos = wxDefaultPosition;
  wxPoint buttonsPos = wxDefaultPosition;
  wxPoint toolOrigin{13, 10};
  int toolSpacing = 4;
  // The preview's page and navigator row: placed and sized where set,
  // else moved from the preview's defaults.
  wxPoint pagePos = wxDefaultPosition;
  wxSize pageSize = wxDefaultSize;
  wxPoint navigatorPos = wxDefaultPosition;
  wxPoint pageMove{0, 0};
  wxPoint navigatorMove{0, 0};

  // The layout with the panels of these ids placed elsewhere.
  EditionLayout With(std::initializer_list<PanelPlace> changes) const;
  EditionLayout WithColumns(std::vector<ColumnPlan> replaced) const;
  const PanelPlace* Find(int id) const;
};

// A panel placed at the corner of its cut-out.
PanelPlace Place(int id, int x, int y, int w, int h);
// The same, the size of the theme image.
PanelPlace PlaceSizedBy(int id, int x, int y, const char* image);

// The single-kind editions' two layouts.
const EditionLayout& PdfListLayout();
const EditionLayout& DocumentListLayout();

enum EditionService {
  SERVICE_PDF,
  SERVICE_EPUB,
  SERVICE_YARROW,
  SERVICE_SORREL,
  SERVICE_FOXGLOVE,
};

// When an edition stores its kind code.
enum class KindStore {
  kNever,
  kWithHooks,      // right after the hooks, before the frame exists
  kAfterColumns,   // right after the file list's columns
};

struct EditionPlan {
  const char* kind;   // the kind table's row of the first kind's hooks
  int kindCode;
  KindStore store;
  const char* types;  // output-type choices, joined by ","
  bool merge;         // the merge option offered
  std::vector<EditionService> services;  // created in this order
  EditionLayout layout;
  std::vector<EditionService> freed = {};  // freed in this order; empty: as created
};

// Creates the services into their process-wide pointers, in order.
void CreateEditionServices(const EditionPlan& plan);
// Frees them in the same order and empties the pointers.
void FreeEditionServices(const EditionPlan& plan);

// The six functions of a kind table row; the stored kind code stays.
void InstallKindHooks(const char* kind);
// The Word kind's hooks, by the office suite's presence checked now: DOC and
// DOCX files with it; without it DOCX only, after telling the user (parent
// is the notice's). The Word step is told the answer (theWordInstalled).
void InstallWordHooks(wxWindow* parent);

// MainFrame::Create of an edition: hooks, mask and frame, background and
// panels, then fitted and centred. False, with no panel made, when the
// frame cannot be made.
bool BuildEdition(MainFrame& frame, int id, const wxString& title, const EditionPlan& plan);
// One panel of the plan on back, cut from screen. False when it could not
// be made; then nothing of it is left.
bool MakeEditionPanel(const EditionPlan& plan, const PanelPlace& place, wxWindow* back, const wxBitmap& screen);

// The panels a run must not change, switched off (running) or on again;
// each only where the frame has it.
void SwitchPanelsForRun(wxWindow& frame, bool running);

// The class information, services and run handlers of an edition whose plan
// is the function plan; Create is the edition's own.
#define IMPLEMENT_EDITION_BODY(Name, plan)                                                   \
  wxIMPLEMENT_DYNAMIC_CLASS(Name, MainFrame);                                               \
  Name::Name() { CreateEditionServices(plan()); }                                           \
  Name::~Name() { FreeEditionServices(plan()); }                                            \
  void Name::OnConversionStarted(wxCommandEvent&) { SwitchPanelsForRun(*this, true); }      \
  void Name::OnConversionFinished(wxCommandEvent&) { SwitchPanelsForRun(*this, false); }

// The same with Create being the plan's layout and nothing more.
#define IMPLEMENT_EDITION(Name, plan)   \
  IMPLEMENT_EDITION_BODY(Name, plan)    \
  bool Name::Create(int id, const wxString& title) { return BuildEdition(*this, id, title, plan()); }

// The first entries of every edition's event table.
#define EDITION_RUN_EVENTS(Name)                                               \
  EVT_COMMAND(wxID_ANY, EVT_CONVERSION_FINISHED, Name::OnConversionFinished)  \
  EVT_COMMAND(wxID_ANY, EVT_CONVERSION_STARTED, Name::OnConversionStarted)    \
  EVT_CLOSE(Name::OnCloseEvent)

#endif
