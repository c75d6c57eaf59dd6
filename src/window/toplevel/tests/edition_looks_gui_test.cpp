// How every edition's controls look: each control a run (or the folder mode)
// switches off shows the theme's "-disable" image of itself, the
// read-only folder box does not look like an entry, and no control is cut
// by its panel's edge or covered by a neighbouring panel.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

#include "core/app_events.h"
#include "core/image_util.h"
#include "editions_fixture.h"
#include "picture_checks.h"
#include "jobs/process_values.h"
#include "window/base/gtk_symbol.h"
#include "window/base/my_static_text.h"
#include "window/base/text_extent.h"
#include "window/base/tu_button.h"
#include "window/base/vo_bitmap_button.h"
#include "window/base/vo_radio_button.h"
#include "window/panel/output_window.h"
#include "window/panel/preview_window.h"
#include "window/panel/radio_bars.h"
#include "window/panel/start_window.h"
#include "window/panel/tu_page_range_window.h"
#include "window/toplevel/edition_layout.h"
#include "window/toplevel/tu_tool_bar.h"

namespace frametest {
namespace {

const char* const kEditions[] = {"MainFrameOSPREY", "MainFrameFALCON",  "MainFrameBITTERN", "MainFrameDUNLIN",
                                 "MainFrameAVOCET", "MainFrameLINNET",  "MainFrameGANNET",  "MainFrameROOK",
                                 "MainFrameSISKIN", "MainFrameIBIS",    "MainFrameJACKDAW", "MainFrameGODWIT",
                                 "MainFrameKESTREL", "MainFrameNUTHATCH", "MainFrameRUFF"};

// A child's rectangle in the frame's picture, as it is now.
wxRect InFrame(wxWindow* window, wxWindow* frame) {
  wxPoint at;
  for (wxWindow* w = window; w && w != frame; w = w->GetParent()) at += w->GetPosition();
  return wxRect(at, window->GetSize());
}

// The tools in the bar's order and the tabs, each with the stem of its
// theme images.
const std::pair<int, const char*> kTools[] = {{ID_TOOL_ADD_FILE, "add-file"},
                                              {ID_TOOL_ADD_FOLDER, "add-folder"},
                                              {ID_TOOL_DELETE, "delete"},
                                              {ID_TOOL_CLEAR_ALL, "clear-all"}};
const std::pair<int, const char*> kTabs[] = {
    {KIND_PDF_TO_HTML, "pdf-to-html"},   {KIND_PDF_TO_EPUB, "pdf-to-epub"},   {KIND_PDF_TO_IMAGE, "pdf-to-image"},
    {KIND_PDF_TO_TEXT, "pdf-to-text"},   {KIND_PDF_TO_WORD, "pdf-to-word"},   {KIND_HTML_TO_EPUB, "html-to-epub"},
    {KIND_MOBI_TO_EPUB, "mobi-to-epub"}, {KIND_TXT_TO_EPUB, "text-to-epub"}, {KIND_WORD_TO_EPUB, "word-to-epub"}};

const char* TabStem(int kind) {
  for (const auto& [id, stem] : kTabs)
    if (id == kind) return stem;
  return nullptr;
}

wxSize ImageSize(const std::string& name) {
  const wxBitmap image = ImageUtil::LoadThemeBitmap(wxString::FromUTF8(name), wxBITMAP_TYPE_PNG);
  return image.IsOk() ? image.GetSize() : wxSize(0, 0);
}

// Where each control must be in the frame's picture: its panel's place in
// the edition's plan, and inside it the panel's own fixed places and the
// theme's image sizes; never read from the control itself.
class Places {
 public:
  explicit Places(const EditionLayout& layout) : layout_(layout) {}

  // The panel's rectangle: its place, the size of its cut or its image.
  wxRect Panel(int id) const {
    const PanelPlace* place = layout_.Find(id);
    if (!place) return wxRect();
    const wxSize size = place->sizeImage ? ImageSize(place->sizeImage) : place->cut.GetSize();
    return wxRect(place->at, size);
  }
  wxRect In(int panel, const wxPoint& at, const wxSize& size) const {
    return wxRect(Panel(panel).GetPosition() + at, size);
  }

  // The tools side by side from the bar's origin, each its image's size.
  wxRect Tool(int id) const {
    wxPoint at = layout_.toolOrigin;
    for (const auto& [tool, stem] : kTools) {
      const wxSize size = ImageSize(std::string("image/toolbar/") + stem + "-normal.png");
      if (tool == id) return In(ID_TOOL_BAR, at, size);
      at.x += size.x + layout_.toolSpacing;
    }
    return wxRect();
  }

  // The document tab bar's tabs side by side from its left; the PDF bar's
  // first four after its left arrow's 31 pixels, a tab's width apart.
  wxRect Tab(int kind) const {
    const auto size = [](int tab) { return ImageSize(std::string("image/radiobar/") + TabStem(tab) + "-normal.png"); };
    if (layout_.family == ListFamily::kDocument) {
      int x = 0;
      for (int tab : {KIND_HTML_TO_EPUB, KIND_PDF_TO_EPUB, KIND_MOBI_TO_EPUB, KIND_TXT_TO_EPUB, KIND_WORD_TO_EPUB}) {
        if (tab == kind) return In(ID_RADIO_BAR, wxPoint(x, 0), size(tab));
        x += size(tab).x;
      }
      return wxRect();
    }
    const int shown[] = {KIND_PDF_TO_HTML, KIND_PDF_TO_EPUB, KIND_PDF_TO_IMAGE, KIND_PDF_TO_WORD};
    const int step = size(KIND_PDF_TO_EPUB).x;
    for (int i = 0; i < 4; ++i)
      if (shown[i] == kind) return In(ID_RADIO_BAR, wxPoint(31 + i * step, 0), size(kind));
    return wxRect();
  }

  // A radio button as high as its words or its image, whichever is higher.
  wxRect Radio(int panel, const wxPoint& at, const wxString& label, const wxFont& font) const {
    const wxSize image = ImageSize("image/base/radio-checked.png");
    const wxSize words = TextExtent(label, font);
    return In(panel, at, wxSize(words.x + 6 + image.x, std::max(words.y, image.y)));
  }
  wxRect SourceRadio(const wxFont& font) const {
    return Radio(ID_OUTPUT_WINDOW, wxPoint(40, 40), "Save target file(s) in source folder", font);
  }
  wxRect CustomRadio(const wxFont& font) const { return Radio(ID_OUTPUT_WINDOW, wxPoint(40, 70), "Customize", font); }
  wxRect AllRadio(const wxFont& font) const { return Radio(ID_PAGE_RANGE_WINDOW, wxPoint(10, 11), "All", font); }
  wxRect CurrentRadio(const wxFont& font) const {
    return Radio(ID_PAGE_RANGE_WINDOW, wxPoint(75, 11), "Current", font);
  }
  wxRect RangeRadio(const wxFont& font) const { return Radio(ID_PAGE_RANGE_WINDOW, wxPoint(10, 31), "Range", font); }

  wxRect FolderBox() const { return In(ID_OUTPUT_WINDOW, wxPoint(130, 70), wxSize(320, 20)); }
  // The check box takes the size its words need.
  wxRect MergeBox(const wxSize& size) const { return In(ID_OUTPUT_WINDOW, wxPoint(435, 40), size); }
  wxRect Browse() const { return In(ID_OUTPUT_WINDOW, wxPoint(471, 67), ImageSize("image/output/browse-normal.png")); }
  wxRect Open() const {
    return In(ID_OUTPUT_WINDOW, wxPoint(476 + Browse().width, 67), ImageSize("image/output/open-normal.png"));
  }
  // Start and Stop share the panel's corner and the start image's size.
  wxRect Stop() const { return In(ID_START_WINDOW, wxPoint(0, 0), ImageSize("image/start/start-normal.png")); }

  // The navigator row: at the plan's place or the preview's own, moved as
  // the plan says.
  wxRect PreviewButton(const char* stem) const {
    wxPoint row = layout_.navigatorPos != wxDefaultPosition ? layout_.navigatorPos : wxPoint(20, 204);
    row += layout_.navigatorMove;
    const std::pair<const char*, int> buttons[] = {{"firstpage", 0}, {"prev", 33}, {"nextpage", 148}, {"lastpage", 185}};
    for (const auto& [name, dx] : buttons)
      if (std::string(name) == stem)
        return In(ID_PREVIEW_WINDOW, row + wxPoint(dx, 0), ImageSize(std::string("image/preview/") + stem + "-normal.png"));
    return wxRect();
  }

 private:
  const EditionLayout& layout_;
};

// The spread of a picture's brightness and its mean colourfulness: a greyed
// control has less of both.
struct Looks {
  double spread = 0;
  double chroma = 0;
};

Looks Measure(const wxImage& image) {
  Looks looks;
  const int n = image.GetWidth() * image.GetHeight();
  if (n == 0) return looks;
  double sum = 0, sum2 = 0;
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x) {
      const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
      const double lum = 0.299 * r + 0.587 * g + 0.114 * b;
      sum += lum;
      sum2 += lum * lum;
      looks.chroma += std::max({r, g, b}) - std::min({r, g, b});
    }
  const double mean = sum / n;
  looks.spread = std::sqrt(std::max(0.0, sum2 / n - mean * mean));
  looks.chroma /= n;
  return looks;
}

bool SamePixels(const wxImage& a, const wxImage& b) {
  return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() &&
         std::equal(a.GetData(), a.GetData() + a.GetWidth() * a.GetHeight() * 3, b.GetData());
}

// The native check box has no theme image: its off picture differs from the
// on picture, is greyer, and is not a plain ground.
void ExpectGreyedOut(const wxImage& on, const wxImage& off, const std::string& what) {
  ASSERT_TRUE(on.IsOk() && off.IsOk()) << what;
  EXPECT_FALSE(SamePixels(on, off)) << what << " looks the same when off";
  const Looks a = Measure(on), b = Measure(off);
  EXPECT_LT(b.spread, a.spread) << what << ": off is not fainter";
  EXPECT_LE(b.chroma, a.chroma + 0.5) << what << ": off is more colourful";
  EXPECT_GT(b.spread, 1.0) << what << ": off shows nothing but a plain ground";
}

// The theme's images of switched-off controls, by window id.
std::string ToolOff(int id) {
  for (const auto& [tool, stem] : kTools)
    if (tool == id) return std::string("image/toolbar/") + stem + "-disable.png";
  return "no tool " + std::to_string(id);
}

std::string TabOff(int kind, bool checked) {
  if (const char* stem = TabStem(kind))
    return std::string("image/radiobar/") + stem + (checked ? "-pressed-disable.png" : "-disable.png");
  return "no tab " + std::to_string(kind);
}

std::string RadioOff(bool checked) {
  return checked ? "image/base/radio-checked-disable.png" : "image/base/radio-uncheck-disable.png";
}

// A switched-off control shows the theme's "-disable" image at its place;
// a radio button's image lies at its left, centred on its height.
void ExpectShowsOff(const wxImage& off, const wxRect& place, const std::string& image, const std::string& what,
                    bool radio = false) {
  wxPoint at = place.GetPosition();
  if (radio) {
    const wxBitmap bitmap = ImageUtil::LoadThemeBitmap(wxString::FromUTF8(image), wxBITMAP_TYPE_PNG);
    at.y += (place.height - bitmap.GetHeight()) / 2;
  }
  EXPECT_TRUE(guitest::ShowsThemeImage(off, at, image)) << what;
}

class EditionLooksTest : public EditionTest {
 protected:
  void Run(bool started) {
    wxCommandEvent event(started ? EVT_CONVERSION_STARTED : EVT_CONVERSION_FINISHED, ID_MAIN_FRAME);
    frame_->GetEventHandler()->ProcessEvent(event);
    guitest::Pump(20);
  }
  static wxImage Piece(const wxImage& shot, const wxRect& place) { return shot.GetSubImage(place); }
  // The places of the open edition's plan.
  Places Planned() const {
    const EditionLayout* layout = frame_->GetEditionLayout();
    EXPECT_TRUE(layout);
    static const EditionLayout none{};
    return Places(layout ? *layout : none);
  }
  // Runs check on each edition in turn, opened as start-up opens it.
  template <typename Check>
  void ForEachEdition(Check check, std::vector<const char*> editions = {std::begin(kEditions), std::end(kEditions)}) {
    for (const char* edition : editions) {
      SCOPED_TRACE(edition);
      MainFrame* frame = OpenEdition(edition);
      ASSERT_TRUE(frame);
      check(std::string(edition), frame);
    }
  }
  void Choose(VoRadioButton* radio) {
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    radio->GetEventHandler()->ProcessEvent(down);
    guitest::Pump(20);
  }
};

TEST_F(EditionLooksTest, ControlsOffDuringARunLookOff) {
  ForEachEdition([&](const std::string& edition, MainFrame* frame) {
    // Each control with the image it must show while off: the first tab of
    // each tab bar and the first radio of each group are checked at start.
    struct Off {
      std::string name;
      wxWindow* control;
      wxRect place;
      std::string image;
      bool radio;
    };
    const Places planned = Planned();
    std::vector<Off> controls;
    for (wxWindow* child : Find<TuToolBar>(ID_TOOL_BAR)->GetChildren())
      controls.push_back({"tool " + std::to_string(child->GetId()), child, planned.Tool(child->GetId()),
                          ToolOff(child->GetId()), false});
    if (auto* bar = Find<wxWindow>(ID_RADIO_BAR))
      for (wxWindow* child : bar->GetChildren())
        if (dynamic_cast<TuButton*>(child) && child->IsShown())
          controls.push_back({"tab " + std::to_string(child->GetId()), child, planned.Tab(child->GetId()),
                              TabOff(child->GetId(), child->GetId() == KIND_PDF_TO_HTML || child->GetId() == KIND_HTML_TO_EPUB), false});
    auto* output = Find<OutputWindow>(ID_OUTPUT_WINDOW);
    const wxFont font = output->GetSourceRadio()->GetFont();
    controls.push_back({"source radio", output->GetSourceRadio(), planned.SourceRadio(font), RadioOff(true), true});
    controls.push_back({"custom radio", output->GetCustomRadio(), planned.CustomRadio(font), RadioOff(false), true});
    if (auto* range = Find<TuPageRangeWindow>(ID_PAGE_RANGE_WINDOW)) {
      const wxFont rangeFont = range->GetAllRadio()->GetFont();
      controls.push_back({"all radio", range->GetAllRadio(), planned.AllRadio(rangeFont), RadioOff(true), true});
      controls.push_back({"range radio", range->GetRangeRadio(), planned.RangeRadio(rangeFont), RadioOff(false), true});
      controls.push_back(
          {"current radio", range->GetCurrentRadio(), planned.CurrentRadio(rangeFont), RadioOff(false), true});
    }
    struct Shown {
      std::string name;
      wxWindow* control;
      wxRect place;
    };
    std::vector<Shown> all;
    for (const Off& off : controls) all.push_back({off.name, off.control, off.place});
    const bool merge = output->GetMergeBox()->IsShown();
    const wxRect mergePlace = planned.MergeBox(output->GetMergeBox()->GetSize());
    if (merge) all.push_back({"merge box", output->GetMergeBox(), mergePlace});

    const wxImage idle = guitest::GrabWindow(frame);
    Run(true);
    const wxImage running = guitest::GrabWindow(frame);
    EXPECT_TRUE(guitest::SaveScreenshot(frame, guitest::PictureDir() + "/edition_" + edition + "_running.png"));
    for (const Shown& shown : all) EXPECT_FALSE(shown.control->IsEnabled()) << shown.name;
    for (const Off& off : controls) ExpectShowsOff(running, off.place, off.image, off.name, off.radio);
    if (merge) ExpectGreyedOut(Piece(idle, mergePlace), Piece(running, mergePlace), "merge box");
    Run(false);
    const wxImage after = guitest::GrabWindow(frame);
    for (const Shown& shown : all)
      EXPECT_TRUE(SamePixels(Piece(idle, shown.place), Piece(after, shown.place)))
          << shown.name << " looks changed after the run";
  });
}

TEST_F(EditionLooksTest, BrowseLooksOffInSourceModeAndStaysOffAfterARun) {
  ForEachEdition([&](const std::string& edition, MainFrame* frame) {
    auto* output = Find<OutputWindow>(ID_OUTPUT_WINDOW);
    VoBitmapButton* browse = output->GetBrowseButton();
    Run(true);
    Run(false);
    EXPECT_FALSE(browse->IsEnabled()) << "a run's end switched Browse on in source-folder mode";
    const wxImage source = guitest::GrabWindow(frame);
    Choose(output->GetCustomRadio());
    ASSERT_TRUE(output->IsCustomDir());
    EXPECT_TRUE(browse->IsEnabled());
    const wxImage custom = guitest::GrabWindow(frame);
    EXPECT_TRUE(guitest::SaveScreenshot(frame, guitest::PictureDir() + "/edition_" + edition + "_custom_folder.png"));
    ExpectShowsOff(source, Planned().Browse(), "image/output/browse-disable.png", "browse");

    // The folder box is read-only: it shows no entry's white, also when on.
    wxTextCtrl* box = output->GetFolderBox();
    ASSERT_TRUE(box->IsEnabled());
    const wxImage piece = Piece(custom, Planned().FolderBox());
    const int x = piece.GetWidth() - 6, y = piece.GetHeight() / 2;
    EXPECT_FALSE(piece.GetRed(x, y) == 255 && piece.GetGreen(x, y) == 255 && piece.GetBlue(x, y) == 255);
  });
}

TEST_F(EditionLooksTest, StoppingAndPreviewButtonsLookOff) {
  ForEachEdition([&](const std::string&, MainFrame* frame) {
    auto* start = Find<StartWindow>(ID_START_WINDOW);
    theConversionState = CONVERSION_RUNNING;
    start->UpdateButtons();
    const wxImage stop = guitest::GrabWindow(frame);
    start->GetStopButton()->Disable();
    const wxImage stopping = guitest::GrabWindow(frame);
    theConversionState = CONVERSION_FINISHED;
    start->UpdateButtons();
    const wxRect stopPlace = Planned().Stop();
    EXPECT_FALSE(SamePixels(Piece(stop, stopPlace), Piece(stopping, stopPlace)));
    ExpectShowsOff(stopping, stopPlace, "image/start/stop-disable.png", "stop");

    auto* preview = Find<PreviewWindow>(ID_PREVIEW_WINDOW);
    if (!preview) return;
    // Off until a page shows (the panel switched on by files that came, none
    // shown, keeps them off), then off for each run.
    const wxImage empty = guitest::GrabWindow(frame);
    preview->Enable();
    const wxImage noPage = guitest::GrabWindow(frame);
    List()->AddFiles(CorpusPdf("report-libreoffice.pdf") + "|");
    ASSERT_TRUE(guitest::RunUntil([this] { return List()->GetRowCount() == 1; }));
    List()->GetGrid()->SelectRow(0);
    List()->GetGrid()->SetGridCursor(0, 1);
    ASSERT_TRUE(guitest::RunUntil([preview] { return preview->GetPageCount() == 8; }));
    guitest::Pump(20);
    const wxImage on = guitest::GrabWindow(frame);
    preview->DisableControls();
    const wxImage off = guitest::GrabWindow(frame);
    const std::pair<VoBitmapButton*, const char*> buttons[] = {{preview->GetFirstButton(), "firstpage"},
                                                               {preview->GetPrevButton(), "prev"},
                                                               {preview->GetNextButton(), "nextpage"},
                                                               {preview->GetLastButton(), "lastpage"}};
    for (const auto& [button, stem] : buttons) {
      const std::string image = std::string("image/preview/") + stem + "-disable.png";
      const wxRect place = Planned().PreviewButton(stem);
      EXPECT_FALSE(SamePixels(Piece(on, place), Piece(off, place))) << stem;
      ExpectShowsOff(empty, place, image, "preview button before files");
      ExpectShowsOff(noPage, place, image, "preview button with no page shown");
      ExpectShowsOff(off, place, image, "preview button in a run");
    }
  });
}

TEST_F(EditionLooksTest, NoControlIsCutOrCoveredByAPanel) {
  ForEachEdition([&](const std::string&, MainFrame* frame) {
    auto* output = Find<OutputWindow>(ID_OUTPUT_WINDOW);
    const Places planned = Planned();
    const wxRect panel = planned.Panel(ID_OUTPUT_WINDOW);
    EXPECT_EQ(panel, InFrame(output, frame)) << "the output panel is not where the plan puts it";
    // The panel's card ends a pixel inside its rectangle; its border is one
    // pixel wide.
    wxRect card(panel.x, panel.y, panel.width - 3, panel.height);
    const std::pair<wxWindow*, wxRect> buttons[] = {{output->GetBrowseButton(), planned.Browse()},
                                                    {output->GetOpenButton(), planned.Open()}};
    for (const auto& [button, place] : buttons) {
      EXPECT_EQ(place, InFrame(button, frame)) << "output button " << button->GetId() << " is not at its place";
      EXPECT_TRUE(card.Contains(place)) << "output button " << button->GetId() << " at " << place.GetRight()
                                        << " past " << card.GetRight();
    }
    // The page-range hints show their words whole, inside their panel.
    if (auto* range = Find<TuPageRangeWindow>(ID_PAGE_RANGE_WINDOW))
      for (MyStaticText* hint : range->GetHints()) {
        const wxFont font(range->GetHintFontSize(), wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                          "Arial", wxFONTENCODING_ISO8859_1);
        const wxRect line = hint->GetRect();
        EXPECT_TRUE(wxRect(range->GetClientSize()).Contains(line)) << Text(hint->GetText());
        const int words = TextExtent(hint->GetText().Strip(wxString::both), font).x;
        EXPECT_GE(line.width, words) << Text(hint->GetText());
      }
    const wxRect start = planned.Panel(ID_START_WINDOW);
    EXPECT_EQ(start, InFrame(Find<StartWindow>(ID_START_WINDOW), frame)) << "the start panel is not at its place";
    EXPECT_FALSE(panel.Intersects(start)) << "the start panel covers the output panel";
    const wxRect window(frame->GetSize());
    EXPECT_TRUE(window.Contains(start));
  });
}

// The screen rectangle of the one popup window GTK shows (a combo box's
// list), or an empty one.
wxRect ShownPopup() {
  auto list = FindGtkSymbol<void* (*)()>("gtk_window_list_toplevels");
  auto nth = FindGtkSymbol<void* (*)(void*, unsigned)>("g_list_nth_data");
  auto length = FindGtkSymbol<unsigned (*)(void*)>("g_list_length");
  auto freeList = FindGtkSymbol<void (*)(void*)>("g_list_free");
  auto visible = FindGtkSymbol<int (*)(void*)>("gtk_widget_get_visible");
  auto type = FindGtkSymbol<int (*)(void*)>("gtk_window_get_window_type");
  auto gdkWindow = FindGtkSymbol<void* (*)(void*)>("gtk_widget_get_window");
  auto origin = FindGtkSymbol<int (*)(void*, int*, int*)>("gdk_window_get_origin");
  auto width = FindGtkSymbol<int (*)(void*)>("gdk_window_get_width");
  auto height = FindGtkSymbol<int (*)(void*)>("gdk_window_get_height");
  wxRect found;
  if (!list || !nth || !length || !freeList || !visible || !type || !gdkWindow || !origin || !width || !height)
    return found;
  void* windows = list();
  for (unsigned i = 0; i < length(windows); ++i) {
    void* w = nth(windows, i);
    if (!visible(w) || type(w) != 1 || !gdkWindow(w)) continue;  // GTK_WINDOW_POPUP
    int x = 0, y = 0;
    origin(gdkWindow(w), &x, &y);
    found = wxRect(x, y, width(gdkWindow(w)), height(gdkWindow(w)));
  }
  freeList(windows);
  return found;
}

TEST_F(EditionLooksTest, CellDropDownsFitTheirColumnAndOpenUnderTheCell) {
  // A PDF list's narrow type column and the document list's wider one.
  ForEachEdition([&](const std::string& edition, MainFrame* frame) {
    SelectWindow* list = AnyList();
    list->AddFiles(CorpusPdf("report-groff-ghostscript.pdf") + "|");
    ASSERT_TRUE(guitest::RunUntil([&] { return list->GetRowCount() == 1; }));
    RuGrid* grid = list->GetGrid();
    const int col = 2 + (list->GetStatusColumn() == 5 ? 1 : 0);
    grid->SetFocus();
    grid->SetGridCursor(0, col);
    grid->EnableCellEditControl();
    ASSERT_TRUE(grid->IsCellEditControlShown());
    guitest::Pump(50);
    auto* combo = dynamic_cast<wxComboBox*>(grid->BorrowCellEditor(0, col)->GetControl());
    ASSERT_TRUE(combo);
    wxRect cell = grid->CellToRect(0, col);
    cell.SetPosition(grid->GetGridWindow()->ClientToScreen(grid->CalcScrolledPosition(cell.GetPosition())));
    // The drop-down covers its cell: as wide as the column, neither left of
    // nor above it.
    EXPECT_EQ(cell, combo->GetScreenRect());
    combo->Popup();
    // Its list opens under the cell from the cell's left edge, as wide as the
    // column (wider only where a choice's words are).
    EXPECT_TRUE(guitest::RunUntil([] { return !ShownPopup().IsEmpty(); }));
    guitest::Pump(100);
    const wxRect popup = ShownPopup();
    EXPECT_EQ(cell.x, popup.x);
    EXPECT_EQ(cell.GetBottom() + 1, popup.y);
    EXPECT_GE(popup.width, cell.width);
    EXPECT_LE(popup.width, std::max(cell.width, combo->GetBestSize().x));
    EXPECT_TRUE(guitest::SaveScreenshot(frame, guitest::PictureDir() + "/edition_" + edition + "_drop_down.png"));
    combo->Dismiss();
    guitest::Pump(50);
    grid->DisableCellEditControl();
  }, {"MainFrameBITTERN", "MainFrameFALCON"});
}

}  // namespace
}  // namespace frametest
