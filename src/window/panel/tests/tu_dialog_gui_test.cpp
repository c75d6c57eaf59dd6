// The conversion-mode question: texts, ids, the shown mode, the widening
// rule and both ways out with the check box.
#include <map>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/dcscreen.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include "gui_test_support.h"
#include "picture_checks.h"
#include "window/panel/tu_dialog.h"

namespace {

// Two choices; when no mode is given, the dialog shows the first one.
wxArrayString Modes() {
  wxArrayString modes;
  modes.Add("Text Mode");
  modes.Add("Image Mode");
  return modes;
}

// Collects static-text labels from the dialog's children's children, in child order, so the list
// below must match the on-screen order.
std::vector<std::string> Texts(wxWindow* dialog) {
  std::vector<std::string> texts;
  for (wxWindow* panel : dialog->GetChildren())
    for (wxWindow* child : panel->GetChildren())
      if (auto* text = dynamic_cast<wxStaticText*>(child)) texts.push_back(text->GetLabel().ToStdString());
  return texts;
}

// Uses two-step creation so the font size is set before the controls are built.
TEST(TuDialogTest, ShowsTheTextsAndControlsWithTheirIds) {
  TuDialog dialog;
  dialog.SetFontSize(9);
  ASSERT_TRUE(dialog.Create(nullptr, wxID_ANY, "", Modes(), "Conversion Mode"));
  const std::vector<std::string> expected = {
      "To convert PDF to ePub,please select conversion mode: ",
      "Text Mode:",
      "Image Mode:",
      "All contents of PDF will be converted except for images in PDF.",
      "Besides, you can copy contents of output ePub files.",
      "Convert PDF to ePub without any changes, but the output",
      "ePub files' contents can't be copied.",
  };
  EXPECT_EQ(expected, Texts(&dialog));
  auto* check = dynamic_cast<wxCheckBox*>(dialog.FindWindow(ID_MODE_DONT_SHOW));
  auto* combo = dynamic_cast<wxComboBox*>(dialog.FindWindow(ID_MODE_COMBO));
  auto* ok = dynamic_cast<wxButton*>(dialog.FindWindow(ID_MODE_OK));
  ASSERT_TRUE(check && combo && ok);
  EXPECT_EQ("Do not show this message again", check->GetLabel());
  EXPECT_FALSE(check->GetValue());
  EXPECT_EQ("OK", ok->GetLabel());
  EXPECT_EQ(2u, combo->GetCount());
  EXPECT_EQ("Text Mode", dialog.GetMode());  // the first choice when no mode is given
  EXPECT_TRUE(combo->HasFlag(wxCB_READONLY));

  // OK at (362, y0 + 140), the check box at (x, y0 + 120).
  EXPECT_EQ(362, ok->GetPosition().x);
  // The check box sits 20 px above OK.
  EXPECT_EQ(ok->GetPosition().y - 20, check->GetPosition().y);
  EXPECT_EQ(10, check->GetPosition().x);
}

TEST(TuDialogTest, TheCurrentModeIsShown) {
  TuDialog dialog(nullptr, wxID_ANY, "Image Mode", Modes(), "Conversion Mode");
  EXPECT_EQ("Image Mode", dialog.GetMode());
}

TEST(TuDialogTest, EmptyChoicesLeaveTheBoxEmpty) {
  TuDialog dialog(nullptr, wxID_ANY, "", wxArrayString(), "Conversion Mode");
  EXPECT_EQ("", dialog.GetMode());
}

// Computes the dialog's needed width: the first description line measured at the given point size,
// plus 110. For example, a 390 px line gives 500.
int FirstLineWidthPlus110(int points) {
  wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  font.SetPointSize(points);
  wxScreenDC dc;
  dc.SetFont(font);
  return dc.GetTextExtent("All contents of PDF will be converted except for images in PDF.").x + 110;
}

// The request for 200 px is narrower than needed, so the width grows to the needed value and the
// height stays 300. A request 50 px wider than needed is kept as given.
TEST(TuDialogTest, WidensOnlyWhenTheFirstLineNeedsIt) {
  const int wanted = FirstLineWidthPlus110(12);
  {
    TuDialog narrow(nullptr, wxID_ANY, "", Modes(), "Conversion Mode", wxDefaultPosition, wxSize(200, 300));
    EXPECT_EQ(wanted, narrow.GetSize().x);
    EXPECT_EQ(300, narrow.GetSize().y);
  }
  {
    TuDialog wide(nullptr, wxID_ANY, "", Modes(), "Conversion Mode", wxDefaultPosition, wxSize(wanted + 50, 300));
    EXPECT_EQ(wanted + 50, wide.GetSize().x);
    EXPECT_EQ(300, wide.GetSize().y);
  }
}

// The action is queued with CallAfter so it runs inside the modal loop. It picks index 1, Image
// Mode, then sends an OK button event with OK as its source. ShowModal must return ID_MODE_OK, and
// GetMode must read the new selection.
TEST(TuDialogTest, OkEndsWith5120AndTheShownMode) {
  TuDialog dialog;
  dialog.SetFontSize(9);
  ASSERT_TRUE(dialog.Create(nullptr, wxID_ANY, "Text Mode", Modes(), "Conversion Mode", wxDefaultPosition,
                            wxSize(560, 260)));
  dialog.CallAfter([&dialog] {
    auto* combo = dynamic_cast<wxComboBox*>(dialog.FindWindow(ID_MODE_COMBO));
    combo->SetSelection(1);
    wxCommandEvent click(wxEVT_BUTTON, ID_MODE_OK);
    click.SetEventObject(dialog.FindWindow(ID_MODE_OK));
    dialog.FindWindow(ID_MODE_OK)->GetEventHandler()->ProcessEvent(click);
  });
  EXPECT_EQ(ID_MODE_OK, dialog.ShowModal());
  EXPECT_EQ("Image Mode", dialog.GetMode());
  EXPECT_FALSE(dialog.IsDontShowAgain());
}

// The check box is ticked before cancelling. Its value must still be readable after ShowModal
// returns wxID_CANCEL.
TEST(TuDialogTest, EscapeCancelsAndTheCheckBoxIsStillRead) {
  TuDialog dialog;
  dialog.SetFontSize(9);
  ASSERT_TRUE(dialog.Create(nullptr, wxID_ANY, "", Modes(), "Conversion Mode", wxDefaultPosition, wxSize(560, 260)));
  dialog.CallAfter([&dialog] {
    auto* check = dynamic_cast<wxCheckBox*>(dialog.FindWindow(ID_MODE_DONT_SHOW));
    check->SetValue(true);
    // The close box and Escape both end the dialog through wxID_CANCEL.
    wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
    dialog.GetEventHandler()->ProcessEvent(cancel);
  });
  EXPECT_EQ(wxID_CANCEL, dialog.ShowModal());
  EXPECT_TRUE(dialog.IsDontShowAgain());
}

TEST(TuDialogTest, Picture) {
  TuDialog dialog;
  dialog.SetFontSize(9);
  ASSERT_TRUE(dialog.Create(nullptr, wxID_ANY, "", Modes(), "Conversion Mode", wxDefaultPosition, wxSize(460, 240)));
  dialog.Show();
  guitest::Pump(200);
  const wxImage picture = guitest::GrabWindow(&dialog);
  EXPECT_TRUE(picture.SaveFile(wxString::FromUTF8(guitest::PictureDir() + "/mode_dialog.png"), wxBITMAP_TYPE_PNG));
  // The dialog's face is the system's plain colour, the one most of it
  // shows; every text in its colour fits its box, every control lies inside
  // the dialog, and nothing is drawn between them.
  wxWindow* panel = dialog.GetChildren().front();
  // Counts each pixel colour, packed as red<<16 | green<<8 | blue.
  std::map<unsigned long, int> counts;
  for (int y = 0; y < picture.GetHeight(); ++y)
    for (int x = 0; x < picture.GetWidth(); ++x)
      ++counts[(picture.GetRed(x, y) << 16) | (picture.GetGreen(x, y) << 8) | picture.GetBlue(x, y)];
  // Takes the most frequent colour as the plain face. On a tie, the colour found first in key
  // order is kept.
  unsigned long plain = 0;
  for (const auto& [rgb, count] : counts)
    if (count > counts[plain]) plain = rgb;
  // Fills a same-size image with that colour. This image is the expected background for the text
  // and emptiness checks.
  wxImage face(picture.GetSize());
  face.SetRGB(wxRect(face.GetSize()), (plain >> 16) & 255, (plain >> 8) & 255, plain & 255);
  std::vector<wxRect> places;
  // Every child's rectangle, relative to the dialog, must lie inside the client area. Static texts
  // must also show their label in their font and colour.
  for (wxWindow* child : panel->GetChildren()) {
    const wxRect place = guitest::RectIn(child, &dialog);
    EXPECT_TRUE(wxRect(dialog.GetClientSize()).Contains(place)) << guitest::Text(child->GetLabel());
    if (dynamic_cast<wxStaticText*>(child)) {
      EXPECT_TRUE(guitest::ShowsText(picture, face, wxPoint(0, 0), place,
                                     child->GetLabel(), child->GetFont(),
                                     child->GetForegroundColour()))
          << guitest::Text(child->GetLabel());
    }
    places.push_back(place);
  }
  EXPECT_EQ(10u, places.size());  // seven texts, the box, the check box and OK
  // Outside the collected control rectangles, the picture must match the plain face.
  EXPECT_TRUE(guitest::ShowsOnlyBackground(picture, face, wxPoint(0, 0), wxRect(face.GetSize()), places));
  dialog.Hide();
}

}  // namespace
