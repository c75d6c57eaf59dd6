/*
 * Runs the file list for document and e-book input. Each row carries a name, a size, an output
 * type and an editable output name that defaults to OutputBaseName of the file name. OnCellChanged
 * puts back the default whenever IsValidFileName refuses an edited output name, and tells the user
 * once the edit has ended. Before a run, ConfirmRun asks for a merged book name, but only when
 * theMergeOutput is set. AskMergedName and the OK handler OnMergedNameOk share the dialog through
 * nameDialog, which points to it only while ShowModal runs.
 */
#include "window/panel/select_window_epub.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>
#include <wx/valtext.h>

#include "core/domain_product.h"
#include "core/product_identity.h"
#include "core/window_ids.h"
#include "jobs/process_values.h"
#include "window/base/field_size.h"
#include "window/base/ru_grid.h"

wxIMPLEMENT_DYNAMIC_CLASS(SelectWindowEPUB, SelectWindow);

wxBEGIN_EVENT_TABLE(SelectWindowEPUB, SelectWindow)
  EVT_GRID_SELECT_CELL(SelectWindowEPUB::OnSelectCell)
  EVT_GRID_CELL_CHANGED(SelectWindowEPUB::OnCellChanged)
wxEND_EVENT_TABLE()

namespace {

void ShowInvalidName(wxWindow* parent) {
  wxMessageBox("Invalid file name!", GetMessageCaption(), wxOK | wxICON_INFORMATION, parent);
}

}  // namespace

SelectWindowEPUB::SelectWindowEPUB(wxBitmap* background, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                   const wxSize& size, long style) {
  // The result of Create is not kept; a failed Create leaves the object without a grid.
  Create(background, parent, id, pos, size, style);
}

bool SelectWindowEPUB::Create(wxBitmap* background, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                              const wxSize& size, long style) {
  // The grid is created only if the base Create succeeded, and it takes the size that was passed
  // in.
  return SelectWindow::Create(background, parent, id, pos, size, style) && CreateGrid(size);
}

void SelectWindowEPUB::InsertProbedRow(int row, const wxArrayString& info, const wxString& outputType) {
  // Fields 0, 1 and 2 of the probe's info are the path, the name and the size; a missing field is
  // read through InfoAt.
  InsertRow(row, InfoAt(info, 0), InfoAt(info, 1), InfoAt(info, 2), outputType);
}

void SelectWindowEPUB::InsertRow(int row, const wxString& path, const wxString& name, const wxString& size,
                                 const wxString& outputType) {
  InsertRowCells(row, path,
                 {{CELL_INFO, name}, {CELL_INFO, size}, {CELL_TYPE, outputType}, {CELL_NAME, OutputBaseName(name)}});
}

// Skips so that the grid's own selection handling still runs.
void SelectWindowEPUB::OnSelectCell(wxGridEvent& event) { event.Skip(); }

void SelectWindowEPUB::OnCellChanged(wxGridEvent& event) {
  const int row = event.GetRow();
  // Stops for an empty list, a row outside the list or a grid without the output-name column.
  if (GetRowCount() == 0 || !HasRow(row) || EPUB_COL_OUTPUT_NAME >= grid->GetNumberCols()) return;
  // A valid name is left as typed.
  if (IsValidFileName(grid->GetCellValue(row, EPUB_COL_OUTPUT_NAME))) return;
  // Mended at once (a run may read the cell); the box waits until the
  // grid's edit has ended.
  grid->SetCellValue(row, EPUB_COL_OUTPUT_NAME, OutputBaseName(grid->GetCellValue(row, EPUB_COL_FILE_NAME)));
  // Captures this, so the box is shown by the panel once the current event has been handled.
  CallAfter([this] { ShowInvalidName(this); });
}

// Without merging it always proceeds; with merging, Cancel in the name dialog stops the run.
bool SelectWindowEPUB::ConfirmRun(int) { return !theMergeOutput || AskMergedName(); }

namespace {

// The dialog's text field (the dialog keeps it to itself).
wxTextCtrl* NameField(wxDialog* dialog) {
  if (!dialog) return nullptr;
  // Returns the first text control among the dialog's children, or null when there is none.
  for (wxWindow* child : dialog->GetChildren())
    if (auto* field = wxDynamicCast(child, wxTextCtrl)) return field;
  return nullptr;
}

}  // namespace

bool SelectWindowEPUB::AskMergedName() {
  wxArrayInt selected;
  // Proposes from the first selected row, or from row 0 when none is selected.
  const int row = GetSelectedRows(selected) > 0 ? selected[0] : 0;
  const wxString proposed = OutputBaseName(GetCellValue(row, EPUB_COL_FILE_NAME));
  wxTextEntryDialog dialog(nullptr, "Please enter an output file name in the text box:\n", GetMessageCaption(),
                           proposed, wxOK | wxCANCEL | wxCENTRE);
  wxTextValidator validator(wxFILTER_EXCLUDE_CHAR_LIST);
  // These characters cannot be typed into the field.
  validator.SetCharExcludes("\\/|:*?\"<>");
  dialog.SetTextValidator(validator);
  if (wxTextCtrl* field = NameField(&dialog)) {
    // The compact style lets an entry shrink below its text.
    field->SetMinSize(FieldSize(field, wxSize(-1, 22)));
    dialog.Layout();
    dialog.Fit();
  }
  // Bound on the button itself, the handler gets OK first and does not skip it, so the dialog's
  // own OK handling does not run; the dialog closes only through OnMergedNameOk's EndModal.
  if (wxWindow* ok = dialog.FindWindow(wxID_OK)) ok->Bind(wxEVT_BUTTON, &SelectWindowEPUB::OnMergedNameOk, this);
  nameDialog = &dialog;
  const int answer = dialog.ShowModal();
  // Cleared at once, because nameDialog points to a local that ends with this method.
  nameDialog = nullptr;
  // Cancel leaves the previous mergedName unchanged.
  if (answer != wxID_OK) return false;
  mergedName = dialog.GetValue();
  // The OK handler already trimmed the right side; this trims the left, so "  Book  " becomes
  // "Book".
  mergedName.Trim(false);
  return true;
}

void SelectWindowEPUB::OnMergedNameOk(wxCommandEvent&) {
  wxTextCtrl* field = NameField(nameDialog);
  // Nothing is done when no dialog or text field is open.
  if (!field) return;
  wxString name = field->GetValue();
  name.Trim(true);
  // Typed characters are filtered, pasted ones are not: a name the list
  // would refuse keeps the dialog open like an empty one.
  if (name.empty() || !IsValidFileName(name)) {
    ShowInvalidName(nullptr);
    return;
  }
  // Writes back the right-trimmed name, so GetValue returns it after ShowModal.
  nameDialog->SetValue(name);
  nameDialog->EndModal(wxID_OK);
}
