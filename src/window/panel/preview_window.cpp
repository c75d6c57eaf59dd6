/*
 * Shows one page of the selected PDF as a bitmap, with a navigator made of first, prev, page box,
 * "/count" label, next and last. Preview events load the single selected row's path and page count
 * from the file list, render a page through thePdfService, or reset the view. Button handlers
 * first re-read and check the page box through ReadPageNumber, then ShowPage renders the target
 * page and writes its number back. SwitchControls derives the navigator's state from file_shown
 * and run_lasts. The positions and page size must be set before Create, which cuts the placeholder
 * and label background from the skin.
 */
#include "window/panel/preview_window.h"

#include <climits>
#include <cmath>
#include <cstdlib>

#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>

#include "core/image_util.h"
#include "core/product_identity.h"
#include "core/service_text.h"
#include "core/window_ids.h"
#include "core/app_events.h"
#include "jobs/process_values.h"
#include "pdf_service.h"
#include "window/base/my_static_text.h"
#include "window/base/vo_bitmap_button.h"
#include "window/panel/select_window.h"
#include "window/panel/select_window_pdf.h"

wxIMPLEMENT_DYNAMIC_CLASS(PreviewWindow, TuPieceWindow);

wxBEGIN_EVENT_TABLE(PreviewWindow, TuPieceWindow)
  EVT_PAINT(PreviewWindow::OnPaint)
  EVT_BUTTON(ID_PREVIEW_FIRST, PreviewWindow::OnFirst)
  EVT_BUTTON(ID_PREVIEW_LAST, PreviewWindow::OnLast)
  EVT_BUTTON(ID_PREVIEW_PREV, PreviewWindow::OnPrev)
  EVT_BUTTON(ID_PREVIEW_NEXT, PreviewWindow::OnNext)
  EVT_TEXT_ENTER(ID_PREVIEW_PAGE, PreviewWindow::OnPageEnter)
  EVT_COMMAND(wxID_ANY, EVT_ENABLE_PREVIEW, PreviewWindow::OnEnablePreview)
  EVT_COMMAND(wxID_ANY, EVT_PREVIEW_FILE, PreviewWindow::OnPreviewFile)
  EVT_COMMAND(wxID_ANY, EVT_RESET_PREVIEW, PreviewWindow::OnResetPreview)
wxEND_EVENT_TABLE()

namespace {

// A decimal number of the page box ("+" or "-" then digits), or false when
// it is none or does not fit an int.
bool ParsePageNumber(const wxString& text, int* page) {
  // IsNumber accepts only a sign and digits; ToLong can still fail on overflow, and the int range
  // check matters where long is wider than int.
  if (!text.IsNumber()) return false;
  long value = 0;
  if (!text.ToLong(&value) || value < INT_MIN || value > INT_MAX) return false;
  *page = static_cast<int>(value);
  return true;
}

// The engine's page as an image, or an invalid one when the record cannot be
// trusted. The record and its pixels are released in every case.
wxImage TakePageImage(PdfPageImage* record) {
  // The fields are read before the record is freed.
  unsigned char* rgb = record->rgb;
  const int width = record->width, height = record->height;
  free(record);
  // Rejects sizes whose byte count (3 per pixel) would overflow int; for example, height 1000
  // allows a width of at most 715827.
  if (!rgb || width <= 0 || height <= 0 || width > INT_MAX / 3 / height) {
    free(rgb);
    return wxImage();
  }
  // wxImage frees the pixels with free(), as the engine's malloc wants.
  return wxImage(width, height, rgb, false);
}

SelectWindow* FindFileList() { return dynamic_cast<SelectWindow*>(wxWindow::FindWindowById(ID_FILE_LIST)); }

}  // namespace

// The range stays wide until a previewed file narrows it to first_page..page_count.
PreviewWindow::PreviewWindow() { page_validator.SetRange(INT_MIN, INT_MAX); }

PreviewWindow::~PreviewWindow() {
  // The count label borrows its background until it is gone.
  DestroyChildren();
  delete count_background;
  delete placeholder;
  delete preview_image;
}

void PreviewWindow::SetNavigatorPos(int x, int y) { navigator_pos = wxPoint(x, y); }
void PreviewWindow::MoveNavigator(int dx, int dy) { navigator_pos += wxPoint(dx, dy); }
void PreviewWindow::SetPagePos(int x, int y) { page_pos = wxPoint(x, y); }
void PreviewWindow::MovePage(int dx, int dy) { page_pos += wxPoint(dx, dy); }
void PreviewWindow::SetPageSize(int width, int height) { page_size = wxSize(width, height); }
void PreviewWindow::GrowPage(int dw, int dh) { page_size += wxSize(dw, dh); }

VoBitmapButton* PreviewWindow::MakeButton(wxWindowID id, const wxString& stem, int x, int y) {
  const wxString name = "image/preview/" + stem;
  wxBitmap* normal = ImageUtil::CreateThemeBitmap(name + "-normal.png", wxBITMAP_TYPE_PNG);
  // A missing normal image gives a 24x24 button, and the background copy is still taken at that
  // size.
  const wxSize size = normal ? normal->GetSize() : wxSize(24, 24);
  auto* button = new VoBitmapButton(this, id, wxPoint(x, y), size, wxBORDER_NONE);
  button->SetNormalBitmap(normal);
  button->SetPressedBitmap(ImageUtil::CreateThemeBitmap(name + "-pressed.png", wxBITMAP_TYPE_PNG));
  button->SetCurrentBitmap(ImageUtil::CreateThemeBitmap(name + "-current.png", wxBITMAP_TYPE_PNG));
  button->SetOwnDisabledBitmap(ImageUtil::CreateThemeBitmap(name + "-disable.png", wxBITMAP_TYPE_PNG));
  if (background && background->IsOk())
    button->SetBackgroundBitmap(ImageUtil::CopySubBitmap(*background, x, y, size.x, size.y));
  return button;
}

bool PreviewWindow::Create(wxBitmap* bitmap, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                           const wxSize& size, long style) {
  if (!TuPieceWindow::Create(parent, bitmap, id, pos, size, style, "panel")) {
    // The piece was handed over for good: nobody else frees it.
    if (bitmap != background) delete bitmap;
    return false;
  }
  // The placeholder is the skin's piece under the page area, painted while no page image exists.
  if (background && background->IsOk())
    placeholder =
        ImageUtil::CreateSubBitmap(*background, page_pos.x, page_pos.y, page_size.x, page_size.y);

  const int nx = navigator_pos.x, ny = navigator_pos.y;
  first_button = MakeButton(ID_PREVIEW_FIRST, "firstpage", nx, ny);
  prev_button = MakeButton(ID_PREVIEW_PREV, "prev", nx + 33, ny);

  const wxRect prev = prev_button->GetRect();
  const wxPoint boxPos(prev.GetRight() + 1 + 10,
                       prev.y + static_cast<int>(std::ceil((prev.height - 20) / 2.0)));
  page_box = new wxTextCtrl(this, ID_PREVIEW_PAGE, wxEmptyString, boxPos, wxSize(40, 20), wxTE_PROCESS_ENTER,
                            wxDefaultValidator, "text");
  page_box->SetToolTip("Press Enter to confirm ");
  page_box->SetValue("1");
  page_box->Bind(wxEVT_KEY_DOWN, &PreviewWindow::OnPageKeyDown, this);
  page_box->Bind(wxEVT_RIGHT_DOWN, &PreviewWindow::OnPageRightDown, this);
  page_box->Bind(wxEVT_RIGHT_UP, &PreviewWindow::OnPageRightUp, this);

  wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  font.SetWeight(wxFONTWEIGHT_LIGHT);
  SetForegroundColour(*wxWHITE);
  // The label starts 41 pixels right of the box (its width 40 plus 1).
  const wxRect countRect(boxPos.x + 41, boxPos.y, 35, 20);
  count_label = new MyStaticText;
  count_label->Create(this, wxID_ANY, wxString::Format("/%d", page_count), font, nullptr, countRect.GetPosition(),
                      countRect.GetSize(), wxBORDER_NONE);
  if (background && background->IsOk()) {
    count_background = ImageUtil::CreateSubBitmap(*background, countRect.x, countRect.y, countRect.width,
                                                  countRect.height);
    count_label->SetBackgroundBitmap(count_background);
  }

  next_button = MakeButton(ID_PREVIEW_NEXT, "nextpage", nx + 148, ny);
  last_button = MakeButton(ID_PREVIEW_LAST, "lastpage", nx + 185, ny);
  SwitchControls();
  return true;
}

void PreviewWindow::EnableControls() {
  run_lasts = false;
  SwitchControls();
}

void PreviewWindow::DisableControls() {
  run_lasts = true;
  SwitchControls();
}

// The navigation works only on a page shown, and not while a run lasts: with
// no file ("1" of "/0") it is drawn switched off.
void PreviewWindow::SwitchControls() {
  // Example: a file shown while a run lasts gives on = false.
  const bool on = file_shown && !run_lasts;
  for (VoBitmapButton* button : {first_button, prev_button, next_button, last_button})
    if (button && button->IsThisEnabled() != on) button->Enable(on);
  if (page_box) page_box->Enable(on);
}

wxString PreviewWindow::GetPageText() const { return page_box ? page_box->GetValue() : wxString(); }

void PreviewWindow::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  // The skin is drawn first, then the page image or, without one, the placeholder at page_pos.
  if (background && background->IsOk()) dc.DrawBitmap(*background, 0, 0, true);
  if (preview_image && preview_image->IsOk())
    dc.DrawBitmap(*preview_image, page_pos.x, page_pos.y, false);
  else if (placeholder && placeholder->IsOk())
    dc.DrawBitmap(*placeholder, page_pos.x, page_pos.y, false);
}

bool PreviewWindow::LoadSelectedFile() {
  SelectWindow* list = FindFileList();
  if (!list || list->GetRowCount() == 0) return false;
  wxArrayInt rows;
  if (list->GetSelectedRows(rows) == 0 || rows.empty()) return false;
  // With several rows selected it returns true without reloading, so the previous file and count
  // stay.
  if (rows.size() > 1) return true;
  row = rows[0];
  file_path = list->GetRowPath(row);
  const wxString pages = list->GetCellValue(row, PDF_COL_TOTAL_PAGES);
  // A count that does not parse becomes 0, while the label still shows the cell's raw text.
  if (!ParsePageNumber(pages, &page_count)) page_count = 0;
  SetCountText("/" + pages);
  return true;
}

void PreviewWindow::ShowPage(const wxString& path, int page) {
  // Without the service or its GetPageImage nothing changes, including the page box.
  if (!thePdfService || !thePdfService->GetPageImage) return;
  PdfPageImage* record = thePdfService->GetPageImage(ToServiceText(path).c_str(), page);
  if (!record) return;
  wxImage image = TakePageImage(record);
  if (!image.IsOk()) return;
  // Scaled to page_size exactly, without keeping the aspect ratio.
  if (page_size.x > 0 && page_size.y > 0) image.Rescale(page_size.x, page_size.y, wxIMAGE_QUALITY_NORMAL);
  // The old bitmap is replaced only after a page was rendered successfully.
  delete preview_image;
  preview_image = new wxBitmap(image);
  SetPageNumber(page);
  Refresh(true);
}

void PreviewWindow::SetPageNumber(int page) {
  if (page_box) page_box->SetValue(wxString::Format("%d", page));
}

int PreviewWindow::ReadPageNumber() {
  if (!LoadSelectedFile()) return no_page;
  int page = 0;
  // Accepts a nonzero page within first_page..page_count; a page_count of 0 rejects every page
  // above 0.
  if (ParsePageNumber(GetPageText(), &page) && page != 0 && page >= first_page && page <= page_count)
    return page;
  // Bad input brings a message, puts first_page back in the box and returns no_page.
  wxMessageBox("Invalid format or out of range!", GetMessageCaption(), wxOK | wxICON_INFORMATION, this);
  SetPageNumber(first_page);
  return no_page;
}

void PreviewWindow::SetCountText(const wxString& text) {
  if (!count_label) return;
  count_label->AssignText(text);
  count_label->Refresh();
}

void PreviewWindow::OnFirst(wxCommandEvent&) {
  const int page = ReadPageNumber();
  // Nothing renders when the first page is already shown.
  if (page != no_page && page != first_page) ShowPage(file_path, first_page);
}

void PreviewWindow::OnLast(wxCommandEvent&) {
  const int page = ReadPageNumber();
  if (page != no_page && page != page_count) ShowPage(file_path, page_count);
}

void PreviewWindow::OnPrev(wxCommandEvent&) {
  const int page = ReadPageNumber();
  // No step happens below first_page.
  if (page != no_page && page > first_page) ShowPage(file_path, page - 1);
}

void PreviewWindow::OnNext(wxCommandEvent&) {
  const int page = ReadPageNumber();
  if (page == no_page) return;
  // page <= page_count here, so the step cannot overflow.
  const int target = page < page_count ? page + 1 : page_count;
  if (target != page) ShowPage(file_path, target);
}

void PreviewWindow::OnPageEnter(wxCommandEvent&) {
  const int page = ReadPageNumber();
  if (page != no_page) ShowPage(file_path, page);
}

void PreviewWindow::OnEnablePreview(wxCommandEvent&) { Enable(); }

void PreviewWindow::OnPreviewFile(wxCommandEvent&) {
  const bool loaded = LoadSelectedFile();
  // The box gets the validator with the new range.
  page_validator.SetRange(first_page, page_count);
  if (page_box) page_box->SetValidator(page_validator);
  // ShowPage runs even when loading failed, using whatever file_path holds.
  ShowPage(file_path, first_page);
  // The navigator works only for a loaded file with a positive page count.
  file_shown = loaded && page_count > 0;
  SwitchControls();
}

void PreviewWindow::OnResetPreview(wxCommandEvent&) {
  SetPageNumber(first_page);
  SetCountText("/0");
  delete preview_image;
  preview_image = nullptr;
  file_shown = false;
  SwitchControls();
  Refresh(true);
}

void PreviewWindow::OnPageKeyDown(wxKeyEvent& event) {
  // Keeps paste and the other clipboard shortcuts away from the page box.
  if (event.ControlDown()) return;
  event.Skip();
}

// GTK opens an entry's context menu on the press already.
void PreviewWindow::OnPageRightDown(wxMouseEvent&) {}

void PreviewWindow::OnPageRightUp(wxMouseEvent&) {}
