/*
 * Builds the two strips of conversion-kind tabs and the question asked before the file list is
 * cleared. Tabs and arrows are image buttons loaded from theme PNGs, and each one gets the slice
 * of the bar's background that lies under it, so it paints over the same pixels. A tab click
 * reaches OnTab, which refuses it during a run (the EPUB bar also asks to clear the list) and then
 * has the top window process EVT_CONVERSION_TYPE_CHANGED. CreateBar must run before any tab is
 * made, because it sizes the panel and creates the group the tabs join.
 */
#include "window/panel/radio_bars.h"

#include <memory>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/msgdlg.h>

#include "core/domain_product.h"
#include "core/image_util.h"
#include "core/product_identity.h"
#include "core/window_ids.h"
#include "core/app_events.h"
#include "window/base/tu_button.h"
#include "window/base/vo_bitmap_button.h"
#include "window/panel/select_window.h"

namespace {

// Loads a PNG under image/radiobar/ and returns a copy, while the unique_ptr frees the loaded one.
// A missing or broken image gives a default bitmap that is not ok, so callers test IsOk.
wxBitmap RadioBarImage(const wxString& name) {
  std::unique_ptr<wxBitmap> image(ImageUtil::CreateThemeBitmap("image/radiobar/" + name, wxBITMAP_TYPE_PNG));
  return image && image->IsOk() ? *image : wxBitmap();
}

// A tab of the stem's two images, the size of its normal one.
TuButton* MakeTab(wxWindow* bar, int kind, const char* stem, const wxPoint& at) {
  const wxBitmap normal = RadioBarImage(wxString(stem) + "-normal.png");
  const wxBitmap pressed = RadioBarImage(wxString(stem) + "-pressed.png");
  // A missing normal image gives a 0 x 0 tab instead of a failure.
  const wxSize size = normal.IsOk() ? normal.GetSize() : wxSize(0, 0);
  auto* tab = new TuButton(bar, kind, normal, pressed, at, size, wxBORDER_NONE);
  tab->SetDisabledBitmaps(RadioBarImage(wxString(stem) + "-disable.png"),
                          RadioBarImage(wxString(stem) + "-pressed-disable.png"));
  return tab;
}

// Copies the part of the bar's background under the tab's current rectangle, so the tab must
// already be placed. Without a usable background the tab is left as it is.
void CutTabBackground(TuButton* tab, const wxBitmap* background) {
  if (!background || !background->IsOk()) return;
  const wxRect r = tab->GetRect();
  tab->SetBackgroundBitmap(ImageUtil::CopySubBitmap(*background, r.x, r.y, r.width, r.height));
}

VoBitmapButton* MakeArrow(wxWindow* bar, int id, const char* side, const wxBitmap* background, int rightEdge) {
  auto load = [side](const char* state) {
    return ImageUtil::CreateThemeBitmap(wxString::Format("image/radiobar/arrow-%s-%s.png", side, state),
                                        wxBITMAP_TYPE_PNG);
  };
  wxBitmap* normal = load("normal");
  wxBitmap* enter = load("enter");
  wxBitmap* disabled = load("disable");
  const wxSize size = normal && normal->IsOk() ? normal->GetSize() : wxSize(0, 0);
  // A negative rightEdge puts the arrow at the bar's left. Otherwise the arrow's right side meets
  // rightEdge, so a 500-wide bar and a 24-wide arrow give x = 476.
  const wxPoint at(rightEdge < 0 ? 0 : rightEdge - size.x, 0);
  auto* arrow = new VoBitmapButton(bar, id, at, size, wxBORDER_NONE);
  arrow->SetNormalBitmap(normal);
  arrow->SetCurrentBitmap(enter);
  // The disabled image is lent: the bar keeps it as the arrow's child data.
  arrow->SetDisabledBitmap(disabled);
  // The disabled image is freed when the arrow is destroyed, and Skip lets other destroy handlers
  // still run.
  arrow->Bind(wxEVT_DESTROY, [disabled](wxWindowDestroyEvent& event) {
    event.Skip();
    delete disabled;
  });
  if (background && background->IsOk())
    arrow->SetBackgroundBitmap(ImageUtil::CopySubBitmap(*background, at.x, at.y, size.x, size.y));
  return arrow;
}

}  // namespace

bool ConfirmClearList() {
  auto* list = dynamic_cast<SelectWindow*>(wxWindow::FindWindowById(ID_FILE_LIST));
  wxMessageDialog dialog(nullptr,
                         "To change the conversion type, you need to clear all files in the list first. "
                         "Are you sure you want to change it? ",
                         GetMessageCaption(), wxOK | wxCANCEL | wxICON_INFORMATION);
  // With no list, or an empty one, the change goes ahead without asking, and the dialog built
  // above is never shown.
  if (!list || list->GetRowCount() == 0) return true;
  // Any answer but OK returns false and leaves the rows in place.
  if (dialog.ShowModal() != wxID_OK) return false;
  list->DeleteAllRows();
  return true;
}

// ---- RadioBar ----

// Only the bar's own tabs send EVT_TUBUTTON_CHANGING to it.
wxBEGIN_EVENT_TABLE(RadioBar, wxPanel)
  EVT_PAINT(RadioBar::OnPaint)
  EVT_TU_BUTTON_CHANGING(wxID_ANY, RadioBar::OnTab)
wxEND_EVENT_TABLE()

RadioBar::~RadioBar() {
  // Only the background and the group are deleted here; the tabs and arrows are child windows,
  // which wxWidgets destroys with the panel.
  delete background;
  delete group;
}

bool RadioBar::CreateBar(wxWindow* parent, wxWindowID id, const wxPoint& pos, long style) {
  // The group is created only once the panel exists, so a failed CreateBar leaves group null,
  // which EnableTabs and DisableTabs check.
  if (!wxPanel::Create(parent, id, pos, BackgroundSize(), style, "panel")) return false;
  group = new TuButtonGroup;
  return true;
}

void RadioBar::EnableTabs() {
  for (int i = 0; group && i < group->GetCount(); ++i) group->GetButton(i)->Enable(true);
}

void RadioBar::DisableTabs() {
  for (int i = 0; group && i < group->GetCount(); ++i) group->GetButton(i)->Enable(false);
}

void RadioBar::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  // Drawn with its mask at the panel's origin; without a usable background nothing is painted.
  if (background && background->IsOk()) dc.DrawBitmap(*background, 0, 0, true);
}

// The tabs are switched off only when the run's start event is handled; a
// click that comes before it must not change the kind the worker reads.
bool RadioBar::RefusedDuringRun(wxCommandEvent& event) {
  if (!SelectWindow::IsRunLasting()) return false;
  // The 0 sent back in the changing event is the same refusal EpubRadioBar::OnTab sends on Cancel,
  // which keeps the old tab.
  event.SetInt(0);
  return true;
}

// The kind change reaches the frame before the tab shows as checked.
void RadioBar::OnTab(wxCommandEvent& event) {
  if (RefusedDuringRun(event)) return;
  wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
  if (!top) return;
  // The event id is the tab's id, which is its kind code. ProcessEvent runs the top window's
  // handlers before returning, and with no app or no top window nothing is sent.
  wxCommandEvent change(EVT_CONVERSION_TYPE_CHANGED, event.GetId());
  change.SetEventObject(top);
  top->GetEventHandler()->ProcessEvent(change);
}

// ---- EpubRadioBar ----

wxBEGIN_EVENT_TABLE(EpubRadioBar, RadioBar)
  EVT_TU_BUTTON_CHANGING(wxID_ANY, EpubRadioBar::OnTab)
wxEND_EVENT_TABLE()

bool EpubRadioBar::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, long style) {
  if (!CreateBar(parent, id, pos, style)) return false;
  struct Place {
    int kind;
    const char* stem;
    TuButton** tab;
  };
  // The tabs appear left to right in array order; the group below is filled in a different order.
  const Place places[] = {
      {KIND_HTML_TO_EPUB, "html-to-epub", &htmlTab}, {KIND_PDF_TO_EPUB, "pdf-to-epub", &pdfTab},
      {KIND_MOBI_TO_EPUB, "mobi-to-epub", &mobiTab}, {KIND_TXT_TO_EPUB, "text-to-epub", &textTab},
      {KIND_WORD_TO_EPUB, "word-to-epub", &wordTab},
  };
  int x = 0;
  for (const Place& place : places) {
    // Each tab starts where the previous one ended, so widths of 90, 100, 100, 110 and 100 put the
    // tabs at x = 0, 90, 190, 290 and 400.
    TuButton* tab = MakeTab(this, place.kind, place.stem, wxPoint(x, 0));
    CutTabBackground(tab, background);
    if (place.tab == &htmlTab) tab->SetChecked(true);
    *place.tab = tab;
    x += tab->GetSize().x;
  }
  group->Add(pdfTab).Add(mobiTab).Add(htmlTab).Add(wordTab).Add(textTab);
  group->FindChecked();
  return true;
}

void EpubRadioBar::ShowWordTab(bool show) {
  // Does nothing before Create has made the tab.
  if (wordTab) wordTab->Show(show);
}

void EpubRadioBar::OnTab(wxCommandEvent& event) {
  // The run check comes first, so no dialog appears while a run lasts.
  if (RefusedDuringRun(event)) return;
  if (!ConfirmClearList()) {
    event.SetInt(0);
    return;
  }
  RadioBar::OnTab(event);
}

// ---- PdfRadioBar ----

wxBEGIN_EVENT_TABLE(PdfRadioBar, RadioBar)
  EVT_BUTTON(ID_RADIOBAR_LEFT, PdfRadioBar::OnScrollLeft)
  EVT_BUTTON(ID_RADIOBAR_RIGHT, PdfRadioBar::OnScrollRight)
wxEND_EVENT_TABLE()

bool PdfRadioBar::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, long style) {
  if (!CreateBar(parent, id, pos, style)) return false;
  // The left arrow sits at x 0 and starts disabled, because the strip begins at its first tab.
  leftArrow = MakeArrow(this, ID_RADIOBAR_LEFT, "left", background, -1);
  leftArrow->Disable();
  stripLeft = 31;
  htmlTab = MakeTab(this, KIND_PDF_TO_HTML, "pdf-to-html", wxDefaultPosition);
  htmlTab->SetChecked(true);
  epubTab = MakeTab(this, KIND_PDF_TO_EPUB, "pdf-to-epub", wxDefaultPosition);
  // Every shown tab is spaced by the EPUB tab's width.
  step = epubTab->GetSize().x;
  imageTab = MakeTab(this, KIND_PDF_TO_IMAGE, "pdf-to-image", wxDefaultPosition);
  textTab = MakeTab(this, KIND_PDF_TO_TEXT, "pdf-to-text", wxDefaultPosition);
  wordTab = MakeTab(this, KIND_PDF_TO_WORD, "pdf-to-word", wxDefaultPosition);
  // The strip's order, left to right.
  group->Add(htmlTab).Add(epubTab).Add(imageTab).Add(wordTab).Add(textTab);
  group->FindChecked();
  rightArrow = MakeArrow(this, ID_RADIOBAR_RIGHT, "right", background, BackgroundSize().x);
  first = 0;
  // With five tabs and four shown, first can only be 0 or 1.
  visible = 4;
  LayoutTabs();
  return true;
}

void PdfRadioBar::HideTabs() {
  if (!group) return;
  for (int i = 0; i < group->GetCount(); ++i) group->GetButton(i)->Hide();
}

void PdfRadioBar::LayoutTabs() {
  // Every tab is hidden first, so a tab scrolled out of the window stays hidden.
  HideTabs();
  if (!group) return;
  for (int i = 0; i < visible; ++i) {
    TuButton* tab = group->GetButton(first + i);
    if (!tab) break;
    // With a step of 100, the four tabs land at x = 31, 131, 231 and 331. The background is cut
    // again because each tab may have moved.
    tab->Move(stripLeft + i * step, 0);
    CutTabBackground(tab, background);
    tab->Show();
    tab->Refresh();
  }
}

void PdfRadioBar::OnScrollRight(wxCommandEvent&) {
  if (!group || first + visible >= group->GetCount()) return;
  ++first;
  LayoutTabs();
  // The arrows change only at an end. With five tabs, moving first from 0 to 1 reaches 1 + 4 = 5,
  // so the left arrow turns on and the right one off.
  if (first + visible >= group->GetCount()) {
    leftArrow->Enable(true);
    rightArrow->Disable();
  }
}

void PdfRadioBar::OnScrollLeft(wxCommandEvent&) {
  if (first == 0) return;
  --first;
  LayoutTabs();
  // Back at the first tab, the left arrow turns off and the right one on again.
  if (first == 0) {
    leftArrow->Disable();
    rightArrow->Enable(true);
  }
}
