// The page range of the PDF editions: all pages, the page shown in the
// preview, or a typed list such as 1,3,4,5-10, for the row selected in the
// file list. The range belongs to the row; accepted ranges go back to the
// list as EVT_PAGE_RANGE_CHANGED.
#ifndef WINDOW_PANEL_TU_PAGE_RANGE_WINDOW_H
#define WINDOW_PANEL_TU_PAGE_RANGE_WINDOW_H

#include <memory>
#include <vector>

#include <wx/bitmap.h>
#include <wx/textctrl.h>

#include "window/base/tu_piece_window.h"

class MyStaticText;
class VoRadioButton;
class VoRadioButtonGroup;

class TuPageRangeWindow : public TuPieceWindow {
 public:
  TuPageRangeWindow();
  ~TuPageRangeWindow() override;

  // The panel owns background from the call on; a failed Create frees it.
  bool Create(wxWindow* parent, wxBitmap* background, wxWindowID id, const wxPoint& pos, const wxSize& size);

  // Before Create only.
  void SetHintFontSize(int points) { hint_font_size = points; }
  int GetHintFontSize() const { return hint_font_size; }
  // The radios only: the range box keeps its state.
  void EnableControls();
  void DisableControls();
  bool IsCurrentChecked() const;
  void SetAllTextColour(const wxColour& colour);
  void SetRangeTextColour(const wxColour& colour);
  void SetCurrentTextColour(const wxColour& colour);
  // The lowest selected row of the file list; tells the user when none is.
  bool GetSelectedRow(int& row);
  // The row's page count, 0 when its cell holds no number.
  int GetPageCount(int row);
  // Sends text, normalised, as the selected row's range when it names only
  // pages of that row; tells the user otherwise.
  void ApplyRange(const wxString& text);
  // Text typed into the range box and not yet confirmed is applied to its
  // row at once, or refused as Enter refuses it (false then).
  bool CommitTypedRange();
  // Drops text typed but not sent (its row was removed).
  void ForgetTypedRange() { range_typed = false; }

  wxTextCtrl* GetRangeBox() const { return range_box; }
  VoRadioButton* GetAllRadio() const { return all_radio; }
  VoRadioButton* GetRangeRadio() const { return range_radio; }
  VoRadioButton* GetCurrentRadio() const { return current_radio; }
  VoRadioButtonGroup* GetRadioGroup() const { return radio_group; }
  const std::vector<MyStaticText*>& GetHints() const { return hints; }

  void OnAllSelected(wxCommandEvent& event);
  void OnCurrentSelected(wxCommandEvent& event);
  void OnRangeSelected(wxCommandEvent& event);
  void OnRangeEnter(wxCommandEvent& event);
  void OnShowPageRange(wxCommandEvent& event);
  void OnRangeText(wxCommandEvent& event);
  void OnRangeFocusLost(wxFocusEvent& event);

 protected:
  virtual void OnPaint(wxPaintEvent& event);

 private:
  VoRadioButton* MakeRadio(wxWindowID id, const wxString& label, const wxPoint& pos, const wxBitmap& unchecked,
                           const wxBitmap& checked);
  // The normal form of text when it names only pages of the row, else "".
  wxString CheckedRange(int row, const wxString& text);
  void SendRange(int row, const wxString& range, bool now = false);
  void ShowInvalid();
  // Enter's check of the box's text for row: sent when valid, else refused
  // (the message now or after the running handler) and the box emptied.
  bool ApplyTypedText(int row, bool now, bool tellLater);
  bool CommitTyped(bool now, bool tellLater);

  wxTextCtrl* range_box = nullptr;
  VoRadioButton* all_radio = nullptr;
  VoRadioButton* range_radio = nullptr;
  VoRadioButton* current_radio = nullptr;
  VoRadioButtonGroup* radio_group = nullptr;
  int hint_font_size = 9;
  // The box holds typed text not yet sent; typed_row is the row selected
  // when the typing began (-1: none was).
  bool range_typed = false;
  bool showing_range = false;
  int typed_row = -1;
  std::vector<MyStaticText*> hints;
  // Lent to the hint lines.
  std::vector<std::unique_ptr<wxBitmap>> hint_backgrounds;

  wxDECLARE_DYNAMIC_CLASS(TuPageRangeWindow);
  wxDECLARE_EVENT_TABLE();
};

#endif
