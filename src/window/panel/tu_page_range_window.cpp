/*
 * Provides the page-range panel for the PDF list: All, Current and Range radios, a range text box
 * and three hint lines, drawn over slices of one background bitmap. Each choice becomes an
 * EVT_PAGE_RANGE_CHANGED event carrying a row and a range string, sent to the window with
 * ID_FILE_LIST; that row's total-pages cell bounds what IsValidPageRange accepts. Typing sets
 * range_typed and remembers typed_row. The edit is committed on Enter, on focus loss, when the
 * list shows another row, or through CommitTypedRange. showing_range keeps text set by the list
 * from counting as typing.
 */
#include "window/panel/tu_page_range_window.h"

#include <algorithm>
#include <climits>

#include <wx/dcclient.h>
#include <wx/msgdlg.h>

#include "core/domain_product.h"
#include "core/image_util.h"
#include "core/product_identity.h"
#include "core/window_ids.h"
#include "core/app_events.h"
#include "window/base/my_static_text.h"
#include "window/base/text_extent.h"
#include "window/base/vo_radio_button.h"
#include "window/panel/preview_window.h"
#include "window/panel/select_window.h"
#include "window/panel/select_window_pdf.h"

wxIMPLEMENT_DYNAMIC_CLASS(TuPageRangeWindow, TuPieceWindow);

// EVT_SHOW_PAGE_RANGE is taken from any id; it tells the panel which range the list's selected row
// holds.
wxBEGIN_EVENT_TABLE(TuPageRangeWindow, TuPieceWindow)
  EVT_PAINT(TuPageRangeWindow::OnPaint)
  EVT_VO_RADIO_BUTTON_SELECTED(ID_RANGE_ALL, TuPageRangeWindow::OnAllSelected)
  EVT_VO_RADIO_BUTTON_SELECTED(ID_RANGE_CURRENT, TuPageRangeWindow::OnCurrentSelected)
  EVT_VO_RADIO_BUTTON_SELECTED(ID_RANGE_PAGES, TuPageRangeWindow::OnRangeSelected)
  EVT_TEXT_ENTER(ID_RANGE_TEXT, TuPageRangeWindow::OnRangeEnter)
  EVT_COMMAND(wxID_ANY, EVT_SHOW_PAGE_RANGE, TuPageRangeWindow::OnShowPageRange)
  EVT_TEXT(ID_RANGE_TEXT, TuPageRangeWindow::OnRangeText)
wxEND_EVENT_TABLE()

namespace {

const char kInvalidRange[] = "Invalid format or out of range!";
const char kNoSelectedRow[] = "Select File failed! No selected file!";

// Null when no window has ID_FILE_LIST or it is not a SelectWindow.
SelectWindow* FindFileList() { return dynamic_cast<SelectWindow*>(wxWindow::FindWindowById(ID_FILE_LIST)); }

// An edit that ended without a range sent: the panel shows the row's own
// range again, not "Range" over a box that no row holds.
void ShowRowRangeAgain() {
  if (auto* list = dynamic_cast<SelectWindowPDF*>(FindFileList())) list->ShowSelectedRange();
}

// The lowest selected row of the list, -1 when none is.
int LowestSelectedRow() {
  wxArrayInt rows;
  SelectWindow* list = FindFileList();
  // Takes the first entry of the rows the list returns; a missing list or a count of zero gives
  // -1.
  return list && list->GetSelectedRows(rows) > 0 && !rows.empty() ? rows[0] : -1;
}

// A notice of the panel; later, when a modal loop must not run inside the
// handler that found it (a focus change).
void Tell(wxWindow* panel, const wxString& text, bool later) {
  // Copies the text and the panel pointer, so a deferred call still has them after the handler has
  // returned.
  auto show = [text, panel] { wxMessageBox(text, GetMessageCaption(), wxOK | wxICON_INFORMATION, panel); };
  if (later)
    panel->CallAfter(show);
  else
    show();
}

wxString Normalized(wxString text) { return NormalizePageRange(text); }

}  // namespace

TuPageRangeWindow::TuPageRangeWindow() = default;

TuPageRangeWindow::~TuPageRangeWindow() {
  // The hint lines borrow their backgrounds until they are gone.
  DestroyChildren();
  // Deleted after the radios it groups are destroyed. hint_backgrounds is a member and outlives
  // this body, so the hints are gone before their bitmaps.
  delete radio_group;
}

VoRadioButton* TuPageRangeWindow::MakeRadio(wxWindowID id, const wxString& label, const wxPoint& pos,
                                            const wxBitmap& unchecked, const wxBitmap& checked) {
  auto* radio = new VoRadioButton(this, id, unchecked, checked, label, pos, wxDefaultSize, wxBORDER_NONE);
  radio->SetTextColour(*wxBLACK);
  SetThemeDisabledImages(radio);
  // The radio's rect in panel coordinates cuts the matching slice of the background, so the radio
  // appears drawn on the panel. Without a usable background it gets none.
  const wxRect r = radio->GetRect();
  if (background && background->IsOk())
    radio->SetBackgroundBitmap(ImageUtil::CopySubBitmap(*background, r.x, r.y, r.width, r.height));
  return radio;
}

bool TuPageRangeWindow::Create(wxWindow* parent, wxBitmap* bitmap, wxWindowID id, const wxPoint& pos,
                               const wxSize& size) {
  if (!TuPieceWindow::Create(parent, bitmap, id, pos, size, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel")) {
    // The piece was handed over for good: nobody else frees it.
    if (bitmap != background) delete bitmap;
    return false;
  }
  // Owned by the panel and deleted in the destructor.
  radio_group = new VoRadioButtonGroup;
  const wxBitmap unchecked = ImageUtil::LoadThemeBitmap("image/base/radio-uncheck.png", wxBITMAP_TYPE_PNG);
  const wxBitmap checked = ImageUtil::LoadThemeBitmap("image/base/radio-checked.png", wxBITMAP_TYPE_PNG);

  all_radio = MakeRadio(ID_RANGE_ALL, "All", wxPoint(10, 11), unchecked, checked);
  // All starts checked, which is why the range box is disabled at the end of Create.
  all_radio->SetChecked(true);
  current_radio = MakeRadio(ID_RANGE_CURRENT, "Current", wxPoint(75, 11), unchecked, checked);
  range_radio = MakeRadio(ID_RANGE_PAGES, "Range", wxPoint(10, 31), unchecked, checked);
  radio_group->Add(all_radio).Add(current_radio).Add(range_radio);
  radio_group->FindChecked();

  const wxRect range = range_radio->GetRect();
  const wxRect current = current_radio->GetRect();
  // Placed right of the Range radio and just below Current: with Range at x 10 and 60 wide, the
  // box starts at x 78.
  range_box = new wxTextCtrl(this, ID_RANGE_TEXT, wxEmptyString,
                             wxPoint(range.x + range.width + 8, current.y + current.height + 6), wxSize(150, 20),
                             wxTE_PROCESS_ENTER, wxDefaultValidator, "text");
  range_box->SetToolTip("Press Enter to confirm ");
  // Bound on the box itself, since focus events do not travel up to the parent.
  range_box->Bind(wxEVT_KILL_FOCUS, &TuPageRangeWindow::OnRangeFocusLost, this);

  const wxFont font(hint_font_size, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Arial",
                    wxFONTENCODING_ISO8859_1);
  SetForegroundColour(*wxBLACK);
  struct Hint {
    const char* text;
    wxRect rect;
  };
  const Hint lines[] = {{" Enter page numbers and/or page ranges ", wxRect(10, 56, 220, 16)},
                        {" separated by commas, for example:", wxRect(10, 72, 220, 16)},
                        {" 1,3,4,5-10.", wxRect(10, 88, 180, 16)}};
  // A line as wide as its words where the panel has room: this font is
  // wider than the given widths allow.
  const int room = GetClientSize().x - 4;
  for (const Hint& line : lines) {
    wxRect rect = line.rect;
    // Never narrower than the given width, and widened to the text only as far as the panel
    // allows. Given 220, text 260 and a client width of 250, room is 246 and the line gets
    // min(260, 236) = 236.
    rect.width = std::max(rect.width, std::min(TextExtent(line.text, font).x, room - rect.x));
    auto* hint = new MyStaticText;
    hint->Create(this, wxID_ANY, line.text, font, nullptr, rect.GetPosition(), rect.GetSize(), wxBORDER_NONE);
    if (background && background->IsOk()) {
      // The slice lives in hint_backgrounds; the hint only borrows its pointer.
      hint_backgrounds.emplace_back(
          ImageUtil::CreateSubBitmap(*background, rect.x, rect.y, rect.width, rect.height));
      hint->SetBackgroundBitmap(hint_backgrounds.back().get());
    }
    hints.push_back(hint);
  }
  range_box->Disable();
  return true;
}

void TuPageRangeWindow::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  if (background && background->IsOk()) dc.DrawBitmap(*background, 0, 0, true);
}

// Leaves the range box alone; it is enabled only when Range is selected or a row's range is shown.
void TuPageRangeWindow::EnableControls() {
  for (VoRadioButton* radio : {all_radio, range_radio, current_radio})
    if (radio) radio->Enable();
}

void TuPageRangeWindow::DisableControls() {
  for (VoRadioButton* radio : {all_radio, range_radio, current_radio})
    if (radio) radio->Disable();
  // Unlike EnableControls, this also greys the range box.
  if (range_box) range_box->Disable();
}

bool TuPageRangeWindow::IsCurrentChecked() const { return current_radio && current_radio->IsChecked(); }

void TuPageRangeWindow::SetAllTextColour(const wxColour& colour) {
  if (!all_radio) return;
  all_radio->SetTextColour(colour);
  all_radio->Refresh();
}

void TuPageRangeWindow::SetRangeTextColour(const wxColour& colour) {
  if (!range_radio) return;
  range_radio->SetTextColour(colour);
  range_radio->Refresh();
}

void TuPageRangeWindow::SetCurrentTextColour(const wxColour& colour) {
  if (!current_radio) return;
  current_radio->SetTextColour(colour);
  current_radio->Refresh();
}

// Shows the no-file notice at once when nothing is selected; row is left untouched then.
bool TuPageRangeWindow::GetSelectedRow(int& row) {
  const int selected = LowestSelectedRow();
  if (selected >= 0) {
    row = selected;
    return true;
  }
  Tell(this, kNoSelectedRow, false);
  return false;
}

int TuPageRangeWindow::GetPageCount(int row) {
  SelectWindow* list = FindFileList();
  long pages = 0;
  // Gives 0 for a missing list, a non-number, or a count outside 0 to INT_MAX.
  if (!list || !list->GetCellValue(row, PDF_COL_TOTAL_PAGES).ToLong(&pages) || pages < 0 || pages > INT_MAX)
    return 0;
  return static_cast<int>(pages);
}

wxString TuPageRangeWindow::CheckedRange(int row, const wxString& text) {
  const wxString range = Normalized(text);
  // Returns the normalized form only when it is non-empty and valid for the row's page count;
  // otherwise an empty string.
  return !range.empty() && IsValidPageRange(range, GetPageCount(row)) ? range : wxString();
}

void TuPageRangeWindow::SendRange(int row, const wxString& range, bool now) {
  SelectWindow* list = FindFileList();
  if (!list) return;
  auto* event = new wxCommandEvent(EVT_PAGE_RANGE_CHANGED, ID_FILE_LIST);
  event->SetInt(row);
  event->SetString(range);
  // A queued event is owned by the queue. The synchronous path below processes the heap event and
  // deletes it itself.
  if (!now) {
    list->GetEventHandler()->QueueEvent(event);
    return;
  }
  // A run about to start reads the cell.
  list->GetEventHandler()->ProcessEvent(*event);
  delete event;
}

void TuPageRangeWindow::ShowInvalid() {
  wxMessageBox(kInvalidRange, GetMessageCaption(), wxOK | wxICON_INFORMATION, this);
}

void TuPageRangeWindow::ApplyRange(const wxString& text) {
  // Checked before the row is asked for, so an empty preview text gives the invalid-range notice
  // rather than the no-file one.
  if (text.empty() || Normalized(text).empty()) {
    ShowInvalid();
    return;
  }
  int row = 0;
  if (!GetSelectedRow(row)) return;
  // The preview may show another file, or hold a number never confirmed.
  const wxString range = CheckedRange(row, text);
  if (range.empty())
    ShowInvalid();
  else
    SendRange(row, range);
}

bool TuPageRangeWindow::ApplyTypedText(int row, bool now, bool tellLater) {
  const wxString range = CheckedRange(row, range_box->GetValue());
  if (!range.empty()) {
    SendRange(row, range, now);
    return true;
  }
  // ChangeValue clears the box without a text event, so OnRangeText does not run again.
  range_box->ChangeValue(wxString());
  Tell(this, kInvalidRange, tellLater);
  ShowRowRangeAgain();
  return false;
}

bool TuPageRangeWindow::CommitTyped(bool now, bool tellLater) {
  if (!range_typed || !range_box) return true;
  // Cleared before any notice, so a focus loss while the message box is up finds nothing pending
  // and does not commit twice.
  range_typed = false;
  if (range_box->GetValue().empty()) return true;
  // The text belongs to the row shown when it was typed.
  SelectWindow* list = FindFileList();
  int row = typed_row;
  // typed_row can be -1 or past the end after rows were removed; then LowestSelectedRow decides.
  if (!list || row < 0 || row >= list->GetRowCount()) row = LowestSelectedRow();
  if (row < 0) {
    Tell(this, kNoSelectedRow, tellLater);
    return false;
  }
  return ApplyTypedText(row, now, tellLater);
}

// Processes at once and notifies at once, so the caller has the result before it goes on.
bool TuPageRangeWindow::CommitTypedRange() { return CommitTyped(true, false); }

void TuPageRangeWindow::OnRangeFocusLost(wxFocusEvent& event) {
  // Skipped so the default focus handling still runs.
  event.Skip();
  CommitTyped(false, true);
}

void TuPageRangeWindow::OnShowPageRange(wxCommandEvent& event) {
  if (!all_radio || !range_radio || !range_box) return;
  // Another row is shown: what was typed for the last one goes to it first.
  CommitTyped(false, true);
  // An int of 1 means the row covers all pages; otherwise the string holds the row's range.
  if (event.GetInt() == 1) {
    all_radio->SetChecked(true);
    // No other row's range left in the box, greyed.
    range_box->ChangeValue(wxString());
    range_box->Disable();
    return;
  }
  range_radio->SetChecked(true);
  // SetValue fires OnRangeText; this flag keeps that text from being taken as typed.
  showing_range = true;
  range_box->SetValue(event.GetString());
  showing_range = false;
  // Not while a run has the panel switched off.
  range_box->Enable(range_radio->IsThisEnabled());
}

void TuPageRangeWindow::OnAllSelected(wxCommandEvent&) {
  range_typed = false;
  int row = 0;
  if (!GetSelectedRow(row)) return;
  // The literal "All Pages" is the range string for the whole file.
  SendRange(row, "All Pages");
  if (range_box) range_box->Disable();
}

void TuPageRangeWindow::OnRangeSelected(wxCommandEvent&) {
  if (range_box) range_box->Enable();
}

void TuPageRangeWindow::OnCurrentSelected(wxCommandEvent&) {
  range_typed = false;
  if (current_radio) current_radio->SetChecked(true);
  if (range_box) range_box->Disable();
  auto* preview = dynamic_cast<PreviewWindow*>(FindWindowById(ID_PREVIEW_WINDOW));
  // Current uses the page text the preview shows; without a preview, ApplyRange gets empty text
  // and reports it invalid.
  ApplyRange(preview ? preview->GetPageText() : wxString());
}

void TuPageRangeWindow::OnRangeText(wxCommandEvent& event) {
  const wxString text = event.GetString();
  if (text.empty()) return;
  if (!Normalized(text).empty()) {
    // The first acceptable keystroke after a shown range records which row the edit belongs to;
    // later keystrokes keep that row.
    if (!showing_range && !range_typed) {
      range_typed = true;
      typed_row = LowestSelectedRow();
    }
    event.Skip();
    return;
  }
  range_typed = false;
  range_box->ChangeValue(wxString());
  // No modal loop inside GTK's change signal of the entry.
  CallAfter(&TuPageRangeWindow::ShowInvalid);
}

void TuPageRangeWindow::OnRangeEnter(wxCommandEvent&) {
  // Enter applies to the current selection rather than typed_row, and reports any error at once.
  if (range_box->GetValue().empty()) return;
  range_typed = false;
  int row = 0;
  if (GetSelectedRow(row)) ApplyTypedText(row, false, false);
}
