// The page-margins dialog: initial values, limits, Reset, the two sum checks,
// a failed save, and every control inside the dialog.
#include <fstream>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/spinctrl.h>

#include "core/domain_option.h"
#include "core/product_identity.h"
#include "gui_test_support.h"
#include "test_folder.h"
#include "window/toplevel/vo_option_dialog.h"

namespace {

// Keeps only the message boxes among the recorded dialogs, in recorded order, so a test can count
// and read them while other dialog kinds are ignored.
std::vector<guitest::DialogRecord> MessageBoxes() {
  std::vector<guitest::DialogRecord> boxes;
  for (const guitest::DialogRecord& record : guitest::Dialogs())
    if (record.kind == "wxMessageDialog") boxes.push_back(record);
  return boxes;
}

// Top 12.75 is not a whole number, so the fields show it cut to 12; bottom, left and right are 40,
// 30 and 20.
const char kOption[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<option>\n  <urls>\n    <help>h</help>\n  </urls>\n"
    "  <pdf>\n    <margin top=\"12.75\" bottom=\"40.00\" left=\"30.00\" right=\"20.00\"/>\n  </pdf>\n</option>\n";

class OptionDialogTest : public ::testing::Test {
 protected:
  // Each test writes the file afresh and loads it into a DomainOption made global, so the dialog
  // reads and saves through it; TearDown clears the global before deleting it.
  void SetUp() override {
    path_ = folder_ / "option.cfg";
    std::ofstream(path_, std::ios::binary) << kOption;
    option_ = new DomainOption(wxString::FromUTF8(path_));
    option_->Load();
    theDomainOption = option_;
    frame_ = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(0, 0), wxSize(600, 400));
    frame_->Show();
  }
  void TearDown() override {
    theDomainOption = nullptr;
    delete option_;
    frame_->Destroy();
    guitest::Pump(20);
  }
  // The four fields in the order of the dialog's members.
  static std::vector<wxSpinCtrl*> Fields(wxWindow* dialog) {
    // Searches depth first, each child before its descendants, so a spin control nested inside a
    // page still counts; the order rests on the order GetChildren gives.
    std::vector<wxSpinCtrl*> fields;
    std::function<void(wxWindow*)> walk = [&](wxWindow* window) {
      for (wxWindow* child : window->GetChildren()) {
        if (auto* spin = dynamic_cast<wxSpinCtrl*>(child)) fields.push_back(spin);
        walk(child);
      }
    };
    walk(dialog);
    return fields;
  }
  // Sends the button event straight to the button's handler instead of moving the pointer, so it
  // runs at once inside the modal loop; as a command event it also propagates up to the dialog.
  static void Click(wxWindow* dialog, int id) {
    wxWindow* button = dialog->FindWindow(id);
    ASSERT_TRUE(button);
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
  }
  // Shows the dialog modally, sets the fields, presses the buttons in turn.
  int Run(VoOptionDialog& dialog, std::vector<int> values, std::vector<int> buttons) {
    // Posted because ShowModal blocks until the dialog ends. Values fill fields in order; a
    // shorter list leaves the rest. Buttons are pressed only while still modal, since Ok or Cancel
    // may end it. If none did, wxID_ABORT ends it, so the test cannot hang and the result shows
    // the dialog stayed open.
    dialog.CallAfter([&dialog, values, buttons] {
      std::vector<wxSpinCtrl*> fields = Fields(&dialog);
      for (size_t i = 0; i < values.size(); ++i) fields[i]->SetValue(values[i]);
      for (int id : buttons)
        if (dialog.IsModal()) Click(&dialog, id);
      if (dialog.IsModal()) dialog.EndModal(wxID_ABORT);
    });
    return dialog.ShowModal();
  }

  TempFolder folder_;
  std::string path_;
  DomainOption* option_ = nullptr;
  wxFrame* frame_ = nullptr;
};

TEST_F(OptionDialogTest, OpensWithTheStoredMarginsTruncatedAndTheirLimits) {
  VoOptionDialog dialog;
  ASSERT_TRUE(dialog.Create(frame_, wxID_ANY, "Preference", wxDefaultPosition, wxSize(400, 200)));
  std::vector<wxSpinCtrl*> fields = Fields(&dialog);
  ASSERT_EQ(4u, fields.size());
  // Top, bottom, left, right: 12.75 from the file shows as 12, the rest as stored; limits 841 for
  // top and bottom, 595 for the sides.
  const int values[] = {12, 40, 30, 20};
  const int limits[] = {841, 841, 595, 595};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(values[i], fields[i]->GetValue()) << i;
    EXPECT_EQ(0, fields[i]->GetMin());
    EXPECT_EQ(limits[i], fields[i]->GetMax()) << i;
  }
  // Ok, Cancel and Reset carry plain ids 1, 2 and 3; later tests press them by these ids.
  EXPECT_EQ("Ok", dialog.FindWindow(1)->GetLabel());
  EXPECT_EQ("Cancel", dialog.FindWindow(2)->GetLabel());
  EXPECT_EQ("Reset", dialog.FindWindow(3)->GetLabel());
  EXPECT_TRUE(guitest::AssertMessages().empty());
}

// With a null parent Create still succeeds but records one assertion message; the dialog is on the
// heap, so it is destroyed and the pump lets the deferred deletion run.
TEST_F(OptionDialogTest, CreatableByNameAndANullParentIsReported) {
  wxObject* made = wxCreateDynamicObject("VoOptionDialog");
  auto* dialog = dynamic_cast<VoOptionDialog*>(made);
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->Create(nullptr, wxID_ANY, "Preference", wxDefaultPosition, wxSize(400, 200)));
  EXPECT_EQ(std::vector<std::string>{"Parent window is NULL,set to get relative offset "}, guitest::AssertMessages());
  dialog->Destroy();
  guitest::Pump(10);
}

TEST_F(OptionDialogTest, EveryControlLiesInsideTheDialog) {
  VoOptionDialog dialog;
  ASSERT_TRUE(dialog.Create(frame_, wxID_ANY, "Preference", wxDefaultPosition, wxSize(400, 200)));
  dialog.Show();
  guitest::Pump(100);
  // Children are measured in the dialog's client coordinates through their screen position, so
  // nested controls are checked against the dialog, not their own parent.
  const wxRect client(wxPoint(0, 0), dialog.GetClientSize());
  std::function<void(wxWindow*)> check = [&](wxWindow* window) {
    for (wxWindow* child : window->GetChildren()) {
      if (child->IsTopLevel()) continue;  // the notebook's drag hint
      wxRect rect(dialog.ScreenToClient(child->GetScreenPosition()), child->GetSize());
      EXPECT_TRUE(client.Contains(rect)) << child->GetClassInfo()->GetClassName() << " " << rect.x << ","
                                         << rect.y << " " << rect.width << "x" << rect.height;
      check(child);
    }
  };
  check(&dialog);
  // Cancel 20 pixels from the page's right edge, Ok 80 pixels left of it.
  wxWindow* cancel = dialog.FindWindow(2);
  wxWindow* ok = dialog.FindWindow(1);
  // Ok sits 80 pixels left of Cancel, and Reset at x = 20.
  EXPECT_EQ(cancel->GetPosition().x - 80, ok->GetPosition().x);
  EXPECT_EQ(20, dialog.FindWindow(3)->GetPosition().x);
  EXPECT_TRUE(guitest::SaveScreenshot(&dialog, guitest::PictureDir() + "/margins_dialog.png"));
  dialog.Hide();
}

struct SumCase {
  std::vector<int> values;  // top, bottom, left, right
  const char* message;      // "" when accepted
};

TEST_F(OptionDialogTest, OkChecksTheSumsBeforeStoring) {
  // Limits are top + bottom <= 841 and left + right <= 595: 841 + 0 passes at the edge, 421 + 421
  // = 842 fails, 300 + 295 = 595 passes, 300 + 296 = 596 fails; with both sums over, only the
  // top-bottom message appears, so that check comes first.
  const SumCase cases[] = {
      {{841, 0, 40, 40}, ""},
      {{421, 421, 40, 40}, "Top value add Bottom value can not bigger than 841."},
      {{421, 421, 300, 296}, "Top value add Bottom value can not bigger than 841."},
      {{40, 40, 300, 295}, ""},
      {{40, 40, 300, 296}, "Left value add Right value can not bigger than 595."},
  };
  for (const SumCase& c : cases) {
    guitest::BeginTest();
    // The file is rewritten and reloaded so a case that saved leaves nothing for the next.
    std::ofstream(path_, std::ios::binary) << kOption;
    option_->Load();
    VoOptionDialog dialog;
    ASSERT_TRUE(dialog.Create(frame_, wxID_ANY, "Preference", wxDefaultPosition, wxSize(400, 200)));
    // An empty message marks an accepted case; a rejected one queues an Ok answer for its message
    // box.
    const bool accepted = *c.message == 0;
    if (!accepted) guitest::AnswerMessageBox(wxID_OK);
    int result = Run(dialog, c.values, {1});
    if (accepted) {
      EXPECT_EQ(wxID_OK, result);
      EXPECT_EQ(c.values[0], option_->GetTopMargin());
      EXPECT_EQ(c.values[3], option_->GetRightMargin());
      // A second DomainOption rereads the file, so the stored values are seen on disk as well as
      // in memory.
      DomainOption reread(wxString::FromUTF8(path_));
      reread.Load();
      EXPECT_EQ(c.values[1], reread.GetBottomMargin());
      EXPECT_EQ(c.values[2], reread.GetLeftMargin());
      EXPECT_TRUE(MessageBoxes().empty());
    } else {
      EXPECT_EQ(wxID_ABORT, result);  // still open after the message
      ASSERT_EQ(1u, MessageBoxes().size());
      EXPECT_EQ(c.message, MessageBoxes()[0].text);
      EXPECT_EQ(GetProductTitle().ToStdString(), MessageBoxes()[0].caption);
      // Rejected: the file keeps its exact bytes and the loaded top margin still reads 12.
      EXPECT_EQ(kOption, ReadFile(path_));
      EXPECT_FLOAT_EQ(12, option_->GetTopMargin());
    }
    EXPECT_TRUE(guitest::EndTest());
  }
}

TEST_F(OptionDialogTest, ResetThenCancelStoresNothing) {
  VoOptionDialog dialog;
  ASSERT_TRUE(dialog.Create(frame_, wxID_ANY, "Preference", wxDefaultPosition, wxSize(400, 200)));
  std::vector<int> seen;
  dialog.CallAfter([&] {
    Click(&dialog, 3);
    // Fields are read between Reset and Cancel, while the dialog is still open.
    for (wxSpinCtrl* field : Fields(&dialog)) seen.push_back(field->GetValue());
    Click(&dialog, 2);
  });
  EXPECT_EQ(wxID_CANCEL, dialog.ShowModal());
  EXPECT_EQ((std::vector<int>{40, 40, 40, 40}), seen);
  // Reset set all four fields to 40, yet Cancel leaves both the file and the loaded margins
  // unchanged.
  EXPECT_EQ(kOption, ReadFile(path_));
  EXPECT_FLOAT_EQ(12, option_->GetTopMargin());
  EXPECT_FLOAT_EQ(30, option_->GetLeftMargin());
}

TEST_F(OptionDialogTest, AFailedSaveIsToldToTheUser) {
  // Either way the file cannot be written: mode 0400 for a normal user, a directory of the same
  // name for root.
  if (geteuid() == 0) {
    // root writes through permissions: point the file at a folder instead.
    std::remove(path_.c_str());
    ::mkdir(path_.c_str(), 0700);
  } else {
    ::chmod(path_.c_str(), 0400);
  }
  VoOptionDialog dialog;
  ASSERT_TRUE(dialog.Create(frame_, wxID_ANY, "Preference", wxDefaultPosition, wxSize(400, 200)));
  guitest::AnswerMessageBox(wxID_OK);
  Run(dialog, {50, 50, 50, 50}, {1});
  ASSERT_EQ(1u, MessageBoxes().size());
  EXPECT_EQ("The margins could not be saved to option.cfg. They apply until the program exits.",
            MessageBoxes()[0].text);
  // The failed save still leaves the new margins in memory, as the message says.
  EXPECT_FLOAT_EQ(50, option_->GetTopMargin());
}

}  // namespace
