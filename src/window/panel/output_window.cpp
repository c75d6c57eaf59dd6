/*
 * Builds the output panel over its skin: a caption, two grouped radios for source folder or custom
 * folder, a hidden merge check box, a read-only folder box, and Browse and Open image buttons.
 * Radio events switch Browse and the folder box on or off. Browse writes the chosen folder into
 * the box and the config, and GetOutputDir answers per row from the radio state. The merge box
 * mirrors the global theMergeOutput; SetMerge and OnMergeClicked keep the two in step, and a run
 * in progress blocks changes to it.
 */
#include "window/panel/output_window.h"

#include <wx/checkbox.h>
#include <wx/dirdlg.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include "core/app_util.h"
#include "core/dialog_seam.h"
#include "core/domain_config.h"
#include "core/file_util.h"
#include "core/image_util.h"
#include "core/product_identity.h"
#include "core/window_ids.h"
#include "jobs/add_files.h"
#include "jobs/process_values.h"
#include "window/base/my_static_text.h"
#include "window/base/vo_bitmap_button.h"
#include "window/base/vo_radio_button.h"
#include "window/panel/select_window.h"

wxIMPLEMENT_DYNAMIC_CLASS(OutputWindow, TuPieceWindow);

wxBEGIN_EVENT_TABLE(OutputWindow, TuPieceWindow)
  EVT_BUTTON(ID_OUTPUT_OPEN, OutputWindow::OnOpen)
  EVT_BUTTON(ID_OUTPUT_BROWSE, OutputWindow::OnBrowse)
  EVT_VO_RADIO_BUTTON_SELECTED(ID_OUTPUT_SOURCE, OutputWindow::OnSourceDir)
  EVT_VO_RADIO_BUTTON_SELECTED(ID_OUTPUT_CUSTOM, OutputWindow::OnCustomDir)
  EVT_CHECKBOX(ID_OUTPUT_MERGE, OutputWindow::OnMergeClicked)
wxEND_EVENT_TABLE()

namespace {

const wxColour kReadOnlyBox(236, 239, 243);

SelectWindow* FileList() { return dynamic_cast<SelectWindow*>(wxWindow::FindWindowById(ID_FILE_LIST)); }

}  // namespace

OutputWindow::OutputWindow() {}

OutputWindow::OutputWindow(wxBitmap* background, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                           const wxSize& size) {
  Create(background, parent, id, pos, size);
}

OutputWindow::~OutputWindow() {}

// Takes the four state images from "image/output/<stem>-*.png". The size is the normal image's, or
// 0x0 when that image failed, and only a button with a positive width gets a copy of the panel's
// background under it.
VoBitmapButton* OutputWindow::MakeImageButton(wxWindowID id, const wxString& stem, const wxPoint& at) {
  wxBitmap* normal = ImageUtil::CreateThemeBitmap("image/output/" + stem + "-normal.png", wxBITMAP_TYPE_PNG);
  wxBitmap* current = ImageUtil::CreateThemeBitmap("image/output/" + stem + "-current.png", wxBITMAP_TYPE_PNG);
  wxBitmap* pressed = ImageUtil::CreateThemeBitmap("image/output/" + stem + "-pressed.png", wxBITMAP_TYPE_PNG);
  const wxSize size = normal && normal->IsOk() ? normal->GetSize() : wxSize(0, 0);
  auto* button = new VoBitmapButton(this, id, at, size, wxBORDER_NONE);
  button->SetNormalBitmap(normal);
  button->SetCurrentBitmap(current);
  button->SetPressedBitmap(pressed);
  button->SetOwnDisabledBitmap(
      ImageUtil::CreateThemeBitmap("image/output/" + stem + "-disable.png", wxBITMAP_TYPE_PNG));
  if (background && background->IsOk() && size.x > 0)
    button->SetBackgroundBitmap(ImageUtil::CopySubBitmap(*background, at.x, at.y, size.x, size.y));
  return button;
}

bool OutputWindow::Create(wxBitmap* bitmap, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                          const wxSize& size) {
  // On failure no children exist, and every later accessor and switch checks its pointers before
  // use.
  if (!TuPieceWindow::Create(parent, bitmap, id, pos, size, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel")) return false;
  // The caption draws its piece of the panel's skin under the text.
  const wxRect labelRect(40, 10, 100, 20);
  auto* label = new MyStaticText;
  label->Create(this, ID_OUTPUT_DIR, "Output Folder", wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold(),
                nullptr, labelRect.GetPosition(), labelRect.GetSize(), wxBORDER_NONE);
  // The sub-bitmap is owned by labelBackground, and the label only borrows it.
  if (background && background->IsOk()) {
    labelBackground.reset(ImageUtil::CreateSubBitmap(*background, labelRect.x, labelRect.y, labelRect.width,
                                                     labelRect.height));
    label->SetBackgroundBitmap(labelBackground.get());
  }

  // GTK's check box has no window of its own: it paints over the panel's
  // painted skin without a background bitmap of the panel.

  radioGroup = std::make_unique<VoRadioButtonGroup>();
  const wxBitmap unchecked = ImageUtil::LoadThemeBitmap("image/base/radio-uncheck.png", wxBITMAP_TYPE_PNG);
  const wxBitmap checked = ImageUtil::LoadThemeBitmap("image/base/radio-checked.png", wxBITMAP_TYPE_PNG);
  sourceRadio = new VoRadioButton(this, ID_OUTPUT_SOURCE, unchecked, checked, "Save target file(s) in source folder",
                                  wxPoint(40, 40), wxDefaultSize, wxBORDER_NONE);
  // The source folder is the default choice, set before the group is formed.
  sourceRadio->SetChecked(true);
  // Placed at mergeX and mergeY, so SetMergePos must be called before Create; the box stays hidden
  // until ShowMergeOption.
  mergeBox = new wxCheckBox(this, ID_OUTPUT_MERGE, "Merge into one file", wxPoint(mergeX, mergeY), wxDefaultSize, 0,
                            wxDefaultValidator, "check");
  mergeBox->Hide();
  // Gives each radio the theme's disabled images and a copy of the skin under its current rect, so
  // the radio paints the panel behind its image and text.
  auto cutUnder = [this](VoRadioButton* radio) {
    SetThemeDisabledImages(radio);
    if (!background || !background->IsOk()) return;
    const wxRect r = radio->GetRect();
    radio->SetBackgroundBitmap(ImageUtil::CopySubBitmap(*background, r.x, r.y, r.width, r.height));
  };
  cutUnder(sourceRadio);
  customRadio = new VoRadioButton(this, ID_OUTPUT_CUSTOM, unchecked, checked, "Customize", wxPoint(40, 70),
                                  wxDefaultSize, wxBORDER_NONE);
  cutUnder(customRadio);
  // Add returns the group, so the calls chain.
  radioGroup->Add(sourceRadio).Add(customRadio);
  radioGroup->FindChecked();

  // Starts with the last used folder from the config, or empty without a config; it is disabled
  // because the source radio starts checked.
  folderBox = new wxTextCtrl(this, ID_OUTPUT_DIR, theDomainConfig ? theDomainConfig->GetLastOutputDir() : wxString(),
                             wxPoint(130, 70), wxSize(320, 20), wxTE_READONLY, wxDefaultValidator, "text");
  // Read-only: the box wears the panel's grey, not an entry's white.
  folderBox->SetBackgroundColour(kReadOnlyBox);
  folderBox->Disable();

  browseButton = MakeImageButton(ID_OUTPUT_BROWSE, "browse", wxPoint(471, 67));
  // Open sits 5 pixels right of Browse (476 = 471 + 5, plus Browse's width), and it is never
  // disabled here.
  openButton = MakeImageButton(ID_OUTPUT_OPEN, "open", wxPoint(476 + browseButton->GetSize().x, 67));
  // Browse starts off to match the source-folder choice.
  browseButton->Disable();
  return true;
}

void OutputWindow::DisableControls() {
  // A null sourceRadio means Create did not build the controls, so the other pointers are not
  // used.
  if (!sourceRadio) return;
  sourceRadio->Disable();
  customRadio->Disable();
  browseButton->Disable();
  // A hidden merge box keeps its state, so the state it held when it was hidden returns when it is
  // shown again.
  if (mergeBox->IsShown()) mergeBox->Disable();
}

void OutputWindow::EnableControls() {
  if (!sourceRadio) return;
  sourceRadio->Enable();
  customRadio->Enable();
  // Browse serves the chosen folder only.
  browseButton->Enable(IsCustomDir());
  if (mergeBox->IsShown()) mergeBox->Enable();
}

void OutputWindow::SetMerge(bool on) {
  if (mergeBox) mergeBox->SetValue(on);
  theMergeOutput = on;
}

void OutputWindow::ShowMergeOption() {
  if (mergeBox) mergeBox->Show();
}

void OutputWindow::HideMergeOption() {
  if (mergeBox) mergeBox->Hide();
}

bool OutputWindow::IsMergeChecked() const { return mergeBox && mergeBox->GetValue(); }

void OutputWindow::SetMergePos(int x, int y) {
  mergeX = x;
  mergeY = y;
}

bool OutputWindow::IsCustomDir() const { return customRadio && customRadio->IsChecked(); }

wxString OutputWindow::GetCustomDir() const { return folderBox ? folderBox->GetValue() : wxString(); }

wxString OutputWindow::GetOutputDir(int row) const {
  if (IsCustomDir()) return GetCustomDir();
  SelectWindow* list = FileList();
  // The row's folder is cut from its path; with no file list the result is empty.
  return list ? AppUtil::CutBeforeLastSlash(list->GetRowPath(row)) : wxString();
}

void OutputWindow::OnSourceDir(wxCommandEvent&) {
  browseButton->Disable();
  folderBox->Disable();
}

void OutputWindow::OnCustomDir(wxCommandEvent&) {
  browseButton->Enable();
  folderBox->Enable();
}

void OutputWindow::OnMergeClicked(wxCommandEvent&) {
  // The box is switched off only when the run's start event is handled; the
  // worker reads the flag before that.
  if (SelectWindow::IsRunLasting()) {
    // Putting the box back keeps it equal to the flag the worker has already read.
    mergeBox->SetValue(theMergeOutput);
    return;
  }
  theMergeOutput = mergeBox->GetValue();
}

void OutputWindow::OnBrowse(wxCommandEvent&) {
  wxDirDialog dialog(this, wxGetTranslation("Select a output folder"), folderBox->GetValue(), 0, wxDefaultPosition,
                     wxDefaultSize, "wxDirCtrl");
  wxString chosen;
  // A cancelled dialog leaves both the box and the config unchanged.
  if (ShowDirDialog(dialog, &chosen) != wxID_OK) return;
  chosen = ListFormPath(chosen);
  folderBox->SetValue(chosen);
  if (theDomainConfig) theDomainConfig->SetLastOutputDir(chosen);
}

void OutputWindow::OnOpen(wxCommandEvent&) {
  if (!IsCustomDir()) {
    SelectWindow* list = FileList();
    if (!list || list->GetRowCount() == 0) return;
    wxArrayInt selected;
    // In source mode, opens the folder of the first selected row, or row 0 when none is selected;
    // an empty list does nothing.
    const int row = list->GetSelectedRows(selected) > 0 ? selected[0] : 0;
    AppUtil::OpenFolder(GetOutputDir(row));
    return;
  }
  // Only a folder is opened: the opener would start a file's application.
  const wxString dir = GetCustomDir();
  // An empty or missing custom folder gets a message instead of an open.
  if (!dir.empty() && wxDirExists(dir))
    AppUtil::OpenFolder(dir);
  else
    wxMessageBox("Output directory doesn't exist.", GetMessageCaption(), wxOK | wxCENTRE, nullptr);
}
