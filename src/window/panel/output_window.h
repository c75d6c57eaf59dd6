// The output folder panel: converted files go beside each source file or
// into one chosen folder, with the box "Merge into one file" for the kinds
// that can merge.
#ifndef WINDOW_PANEL_OUTPUT_WINDOW_H
#define WINDOW_PANEL_OUTPUT_WINDOW_H

#include <memory>

#include "window/base/tu_piece_window.h"

class VoBitmapButton;
class VoRadioButton;
class VoRadioButtonGroup;
class wxCheckBox;
class wxTextCtrl;

class OutputWindow : public TuPieceWindow {
 public:
  OutputWindow();
  // Owns background (the piece of the screen image under the panel).
  OutputWindow(wxBitmap* background, wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);
  ~OutputWindow() override;

  virtual bool Create(wxBitmap* background, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                      const wxSize& size);
  // For a run: the radios, Browse and a shown merge box.
  virtual void DisableControls();
  virtual void EnableControls();
  // The merge box and theMergeOutput together.
  virtual void SetMerge(bool on);

  void ShowMergeOption();
  void HideMergeOption();
  bool IsMergeChecked() const;
  // Where Create places the merge box; no effect after Create.
  void SetMergePos(int x, int y);

  bool IsCustomDir() const;
  wxString GetCustomDir() const;
  // The row's source folder, or the custom folder; "" for a row outside the
  // list. GUI thread.
  wxString GetOutputDir(int row) const;

  void OnOpen(wxCommandEvent& event);
  void OnBrowse(wxCommandEvent& event);
  void OnSourceDir(wxCommandEvent& event);
  void OnCustomDir(wxCommandEvent& event);
  void OnMergeClicked(wxCommandEvent& event);

  wxTextCtrl* GetFolderBox() const { return folderBox; }
  VoRadioButton* GetSourceRadio() const { return sourceRadio; }
  VoRadioButton* GetCustomRadio() const { return customRadio; }
  VoBitmapButton* GetBrowseButton() const { return browseButton; }
  VoBitmapButton* GetOpenButton() const { return openButton; }
  wxCheckBox* GetMergeBox() const { return mergeBox; }

 private:
  VoBitmapButton* MakeImageButton(wxWindowID id, const wxString& stem, const wxPoint& at);

  wxTextCtrl* folderBox = nullptr;
  VoRadioButton* sourceRadio = nullptr;
  VoRadioButton* customRadio = nullptr;
  VoBitmapButton* browseButton = nullptr;
  VoBitmapButton* openButton = nullptr;
  std::unique_ptr<VoRadioButtonGroup> radioGroup;
  int mergeX = 435;
  int mergeY = 40;
  wxCheckBox* mergeBox = nullptr;
  // The label's background, lent to it for its life.
  std::unique_ptr<wxBitmap> labelBackground;

  wxDECLARE_DYNAMIC_CLASS(OutputWindow);
  wxDECLARE_EVENT_TABLE();
};

#endif
