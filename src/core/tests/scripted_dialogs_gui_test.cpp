// The window tests' scripted answer for text-entry dialogs: it types into
// the dialog and clicks OK through the dialog itself, so the entry's
// character filter, the validators and an OK handler of the dialog's owner
// all run as they do for a user.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>
#include <wx/valtext.h>

#include "gui_test_support.h"

namespace {

const char kMessage[] = "Please enter an output file name in the text box:\n";

// A dialog like the merged-name question: a filter of the characters a file
// name cannot hold, and an OK handler that refuses an empty name.
struct NameDialog {
  NameDialog() : dialog(nullptr, kMessage, "Tandrel Osprey", "proposed", wxOK | wxCANCEL | wxCENTRE) {
    wxTextValidator validator(wxFILTER_EXCLUDE_CHAR_LIST);
    validator.SetCharExcludes("\\/|:*?\"<>");
    dialog.SetTextValidator(validator);
    dialog.FindWindow(wxID_OK)->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
      wxString name = static_cast<wxTextCtrl*>(dialog.GetTextValidator()->GetWindow())->GetValue();
      name.Trim(true);
      if (name.empty()) {
        wxMessageBox("Invalid file name!", "Tandrel Osprey", wxOK | wxICON_INFORMATION);
        return;
      }
      dialog.SetValue(name);
      dialog.EndModal(wxID_OK);
    });
  }
  wxTextEntryDialog dialog;
};

TEST(ScriptedTextEntry, TypedCharactersPassTheFilterAndTheOkHandlerRuns) {
  NameDialog named;
  guitest::AnswerTextEntry("My: book?  ");
  EXPECT_EQ(wxID_OK, named.dialog.ShowModal());
  // The filter refused ':' and '?', the handler trimmed the end.
  EXPECT_EQ("My book", named.dialog.GetValue());
  ASSERT_EQ(1u, guitest::Dialogs().size());
  EXPECT_EQ("wxTextEntryDialog", guitest::Dialogs()[0].kind);
  EXPECT_EQ("Tandrel Osprey", guitest::Dialogs()[0].caption);
  EXPECT_EQ("proposed", guitest::Dialogs()[0].text);
}

TEST(ScriptedTextEntry, ADialogThatStaysOpenTakesTheNextAnswer) {
  NameDialog named;
  guitest::AnswerTextEntry("   ");
  guitest::AnswerMessageBox(wxID_OK);
  guitest::AnswerTextEntry("Merged");
  EXPECT_EQ(wxID_OK, named.dialog.ShowModal());
  EXPECT_EQ("Merged", named.dialog.GetValue());
  std::vector<std::string> kinds;
  for (const guitest::DialogRecord& record : guitest::Dialogs()) kinds.push_back(record.kind);
  EXPECT_EQ((std::vector<std::string>{"wxTextEntryDialog", "wxMessageDialog", "wxTextEntryDialog"}), kinds);
  EXPECT_EQ("Invalid file name!", guitest::Dialogs()[1].text);
}

TEST(ScriptedTextEntry, WithoutAFurtherAnswerADialogLeftOpenIsCancelled) {
  // The standard OK processing with a validator that refuses the empty text.
  wxTextEntryDialog dialog(nullptr, "Name:", "Tandrel Osprey", "x");
  dialog.SetTextValidator(wxTextValidator(wxFILTER_EMPTY));
  guitest::AnswerTextEntry("");
  guitest::AnswerMessageBox(wxID_OK);
  EXPECT_EQ(wxID_CANCEL, dialog.ShowModal());
  ASSERT_EQ(2u, guitest::Dialogs().size());
  EXPECT_EQ("wxMessageDialog", guitest::Dialogs()[1].kind);
}

}  // namespace
