// The page preview of the PDF editions: one page of the selected row as a
// small image, with first / previous / page box / count / next / last under
// it. Pages are rendered on demand by the PDF engine; the page box holds the
// page shown.
#ifndef WINDOW_PANEL_PREVIEW_WINDOW_H
#define WINDOW_PANEL_PREVIEW_WINDOW_H

#include <climits>

#include <wx/bitmap.h>
#include <wx/textctrl.h>
#include <wx/valnum.h>

#include "window/base/tu_piece_window.h"

class MyStaticText;
class VoBitmapButton;

class PreviewWindow : public TuPieceWindow {
 public:
  PreviewWindow();
  ~PreviewWindow() override;

  // The navigation row and the placeholder are made from these in Create.
  void SetNavigatorPos(int x, int y);
  void MoveNavigator(int dx, int dy);
  void SetPagePos(int x, int y);
  void MovePage(int dx, int dy);
  void SetPageSize(int width, int height);
  void GrowPage(int dw, int dh);

  // The panel owns background from the call on; a failed Create frees it.
  bool Create(wxBitmap* background, wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
              long style);

  // Around a run. The page arrows and the page box are on only while a
  // file's page is shown and no run lasts.
  void EnableControls();
  void DisableControls();
  // The page box's text, as it stands.
  wxString GetPageText() const;
  // Path, row and page count of the one selected row; false with an empty
  // list or no selection. Several selected rows keep the previous file.
  bool LoadSelectedFile();
  // A page the engine cannot render leaves image and page box as they were.
  void ShowPage(const wxString& path, int page);
  void SetPageNumber(int page);
  // The page in the page box, or the no-page value (-1) after telling the
  // user and putting the box back to the first page.
  int ReadPageNumber();
  void SetCountText(const wxString& text);

  wxPoint GetNavigatorPos() const { return navigator_pos; }
  wxPoint GetPagePos() const { return page_pos; }
  wxSize GetPageSize() const { return page_size; }
  const wxString& GetFilePath() const { return file_path; }
  int GetRow() const { return row; }
  int GetPageCount() const { return page_count; }
  // Null while no page is shown.
  const wxBitmap* GetPreviewImage() const { return preview_image; }
  const wxBitmap* GetPlaceholder() const { return placeholder; }
  wxTextCtrl* GetPageBox() const { return page_box; }
  MyStaticText* GetCountLabel() const { return count_label; }
  VoBitmapButton* GetFirstButton() const { return first_button; }
  VoBitmapButton* GetPrevButton() const { return prev_button; }
  VoBitmapButton* GetNextButton() const { return next_button; }
  VoBitmapButton* GetLastButton() const { return last_button; }

  void OnFirst(wxCommandEvent& event);
  void OnLast(wxCommandEvent& event);
  void OnPrev(wxCommandEvent& event);
  void OnNext(wxCommandEvent& event);
  void OnPageEnter(wxCommandEvent& event);
  void OnEnablePreview(wxCommandEvent& event);
  void OnPreviewFile(wxCommandEvent& event);
  void OnResetPreview(wxCommandEvent& event);
  void OnPageKeyDown(wxKeyEvent& event);
  void OnPageRightDown(wxMouseEvent& event);
  void OnPageRightUp(wxMouseEvent& event);

 protected:
  virtual void OnPaint(wxPaintEvent& event);

 private:
  VoBitmapButton* MakeButton(wxWindowID id, const wxString& stem, int x, int y);
  void SwitchControls();

  wxBitmap* preview_image = nullptr;
  wxBitmap* placeholder = nullptr;
  wxPoint page_pos{23, 2};
  int first_page = 1;
  int no_page = -1;
  wxSize page_size{200, 202};
  wxPoint navigator_pos{20, 204};
  wxString file_path;
  int row = 0;
  int page_count = 0;
  bool file_shown = false;
  bool run_lasts = false;
  VoBitmapButton* first_button = nullptr;
  VoBitmapButton* prev_button = nullptr;
  VoBitmapButton* next_button = nullptr;
  VoBitmapButton* last_button = nullptr;
  wxTextCtrl* page_box = nullptr;
  MyStaticText* count_label = nullptr;
  wxIntegerValidator<int> page_validator{nullptr, wxNUM_VAL_DEFAULT};
  // Lent to the count label.
  wxBitmap* count_background = nullptr;

  wxDECLARE_DYNAMIC_CLASS(PreviewWindow);
  wxDECLARE_EVENT_TABLE();
};

#endif
