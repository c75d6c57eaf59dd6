// The about box: its lines centred on the background, the title and close
// button shown above the full-size panel, OK and close ending the modal loop
// alike, the link, the drag by the top strip and a picture.
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <wx/panel.h>
#include <wx/stattext.h>

#include "core/domain_option.h"
#include "core/image_util.h"
#include "core/product_identity.h"
#include "gui_test_support.h"
#include "mouse_script.h"
#include "picture_checks.h"
#include "staged_theme.h"
#include "test_folder.h"
#include "window/base/ky_hyperlink_ctrl.h"
#include "window/toplevel/about_dialog.h"

namespace {

// Loads a theme PNG as a newly created bitmap. The fixture passes four of these to the dialog's
// constructor.
wxBitmap* Theme(const char* name) { return ImageUtil::CreateThemeBitmap(name, wxBITMAP_TYPE_PNG); }

using guitest::Text;

class AboutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The option file names only a support URL, leaving help and home empty. The link tests expect
    // that URL.
    const std::string path = folder_ / "option.cfg";
    std::ofstream(path) << "<option><urls><help/><home/><support>https://support.example/osprey</support>"
                        << "</urls></option>";
    option_.reset(new DomainOption(wxString::FromUTF8(path)));
    option_->Load();
    // The global theDomainOption is pointed at this test's options. TearDown restores the saved
    // pointer only after the dialog is gone.
    saved_ = theDomainOption;
    theDomainOption = option_.get();
    // As the menu bar makes it: no parent, id 301, "About".
    dialog_.reset(new AboutDialog(Theme("image/base/background.png"), Theme("image/base/close-normal.png"),
                                  Theme("image/base/close-current.png"), Theme("image/base/close-pressed.png"),
                                  nullptr, ID_ABOUT_DIALOG, "About", wxPoint(420, 300)));
    // The tests that use panel_ either assert it or need it non-null; Line and Link dereference
    // it.
    panel_ = dynamic_cast<wxPanel*>(dialog_->FindWindow("panel"));
  }
  void TearDown() override {
    dialog_.reset();
    // Pumping lets events still queued for the destroyed dialog run before the global option is
    // put back.
    guitest::Pump(20);
    theDomainOption = saved_;
  }
  void Show() {
    dialog_->Show();
    // Waiting until the dialog is on screen and then pumping lets the window paint before it is
    // grabbed or clicked.
    ASSERT_TRUE(guitest::RunUntil([&] { return dialog_->IsShownOnScreen(); }));
    guitest::Pump(50);
  }
  // Returns the first static text child whose label matches exactly, or null if none does.
  wxStaticText* Line(const wxString& text) {
    for (wxWindow* child : panel_->GetChildren())
      if (auto* line = dynamic_cast<wxStaticText*>(child))
        if (line->GetLabel() == text) return line;
    return nullptr;
  }
  KyHyperlinkCtrl* Link() {
    for (wxWindow* child : panel_->GetChildren())
      if (auto* link = dynamic_cast<KyHyperlinkCtrl*>(child)) return link;
    return nullptr;
  }
  wxWindow* Ok() { return panel_->FindWindow(ID_ABOUT_OK); }

  // Members are destroyed in reverse order of declaration. The dialog and options therefore go
  // before the temporary folder and the staged theme they were made from.
  guitest::StagedTheme theme_;
  TempFolder folder_;
  std::unique_ptr<DomainOption> option_;
  DomainOption* saved_ = nullptr;
  std::unique_ptr<AboutDialog> dialog_;
  wxPanel* panel_ = nullptr;
};

TEST_F(AboutTest, LinesAreCentredOnTheBackground) {
  ASSERT_TRUE(panel_);
  const wxSize size(420, 280);
  EXPECT_EQ(size, dialog_->GetBackground()->GetSize());
  EXPECT_EQ(wxRect(wxPoint(0, 0), size), panel_->GetRect());
  EXPECT_EQ("About", dialog_->GetTitle());
  EXPECT_EQ(ID_ABOUT_DIALOG, dialog_->GetId());
  EXPECT_EQ("About", Text(dialog_->GetTitleLabel()->GetText()));
  EXPECT_EQ(wxPoint(10, 5), dialog_->GetTitleLabel()->GetPosition());
  KyButton* close = dialog_->GetCloseButton();
  // The close button's right edge sits 12 pixels from the dialog's right edge. For example, a
  // 20-pixel button would be at x = 420 - 12 - 20 = 388.
  EXPECT_EQ(wxPoint(size.x - 12 - close->GetSize().x, 5), close->GetPosition());

  ASSERT_TRUE(Ok());
  EXPECT_EQ(wxPoint(340, 240), Ok()->GetPosition());

  struct Expected {
    wxWindow* window;
    int y;
  };
  wxStaticText* caption = Line("Tandrel Osprey 2.1.6");
  wxStaticText* notice = Line("Copyright (C) 2012 Tandrel. All rights reserved.");
  KyHyperlinkCtrl* link = Link();
  ASSERT_TRUE(caption && notice && link);
  EXPECT_TRUE(caption->GetFont().GetWeight() == wxFONTWEIGHT_BOLD);
  EXPECT_FALSE(notice->GetFont().GetWeight() == wxFONTWEIGHT_BOLD);
  EXPECT_EQ("Product Support Page", Text(link->GetText()));
  EXPECT_EQ("https://support.example/osprey", Text(link->GetURL()));
  for (const Expected& e : {Expected{caption, 120}, Expected{link, 160}, Expected{notice, AboutDialog::NOTICE_Y}}) {
    SCOPED_TRACE(Text(e.window->GetName()));
    EXPECT_GT(e.window->GetSize().x, 0);
    EXPECT_EQ(wxPoint((size.x - e.window->GetSize().x) / 2, e.y), e.window->GetPosition());
  }
  // The notice keeps clear of the divider under the caption, the link and OK.
  EXPECT_GT(notice->GetPosition().y, 141);
  EXPECT_FALSE(notice->GetRect().Intersects(link->GetRect()));
  EXPECT_FALSE(notice->GetRect().Intersects(Ok()->GetRect()));
  EXPECT_LE(caption->GetRect().GetBottom(), 139);
  EXPECT_TRUE(guitest::AssertMessages().empty());
}

// How many pixels of the rectangle differ between the two pictures.
int Differing(const wxImage& a, const wxImage& b, const wxRect& r) {
  int count = 0;
  for (int y = r.y; y < r.GetBottom(); ++y)
    for (int x = r.x; x < r.GetRight(); ++x)
      if (std::abs(a.GetRed(x, y) - b.GetRed(x, y)) + std::abs(a.GetGreen(x, y) - b.GetGreen(x, y)) +
              std::abs(a.GetBlue(x, y) - b.GetBlue(x, y)) > 60)
        ++count;
  return count;
}

TEST_F(AboutTest, TitleAndCloseButtonShowAboveThePanel) {
  Show();
  const wxImage shown = guitest::GrabWindow(dialog_.get());
  const wxImage background = dialog_->GetBackground()->ConvertToImage();
  ASSERT_EQ(background.GetSize(), shown.GetSize());
  // More than 10 differing pixels in each box shows that the title and close button are painted
  // over the background image, not hidden behind the panel.
  EXPECT_GT(Differing(shown, background, dialog_->GetTitleLabel()->GetRect()), 10);
  EXPECT_GT(Differing(shown, background, dialog_->GetCloseButton()->GetRect()), 10);
  // The panel paints the background itself: the body between the lines is the image.
  EXPECT_EQ(0, Differing(shown, background, wxRect(20, 100, 60, 15)));
}

TEST_F(AboutTest, OkAndTheCloseButtonEndTheModalLoopAlike) {
  // Each button is tried in turn on the same dialog. The click is queued with CallAfter because
  // ShowModal blocks until the modal loop ends, and it must return 101 for either button.
  for (wxWindow* button : {Ok(), static_cast<wxWindow*>(dialog_->GetCloseButton())}) {
    ASSERT_TRUE(button);
    dialog_->CallAfter([button] { guitest::PlayMouse(button, "enter down up"); });
    EXPECT_EQ(101, dialog_->ShowModal());
    EXPECT_FALSE(dialog_->IsShown());
  }
}

TEST_F(AboutTest, TheLinkOpensTheSupportPage) {
  Show();
  guitest::PlayMouse(Link(), "enter down up");
  // The test support records the URLs opened, so the test can check that exactly one URL was
  // opened and that it is the support page.
  EXPECT_EQ(std::vector<std::string>{"https://support.example/osprey"}, guitest::OpenedUrls());
}

TEST_F(AboutTest, OnlyTheTopStripOfThePanelDragsTheDialog) {
  Show();
  const wxPoint start = dialog_->GetPosition();
  // A press at y 26 must not start a drag, while one at y 25 must. So the drag strip ends at row
  // 25 of the panel.
  guitest::SendMouse(panel_, wxEVT_LEFT_DOWN, wxPoint(200, 26), true);
  EXPECT_FALSE(dialog_->HasCapture());
  guitest::SendMouse(panel_, wxEVT_LEFT_DOWN, wxPoint(200, 25), true);
  ASSERT_TRUE(dialog_->HasCapture());
  // With the capture the dialog's own handlers follow the pointer.
  guitest::SendMouse(dialog_.get(), wxEVT_MOTION, wxPoint(240, 45), true);
  EXPECT_EQ(start + wxPoint(40, 20), dialog_->GetPosition());
  guitest::SendMouse(dialog_.get(), wxEVT_LEFT_UP, wxPoint(240, 45), false);
  EXPECT_FALSE(dialog_->HasCapture());
}

// Saves the grabbed dialog to the picture folder. Every button and text must show in its own box,
// and everything outside those boxes must match the background.
TEST_F(AboutTest, Picture) {
  Show();
  const wxImage picture = guitest::GrabWindow(dialog_.get());
  EXPECT_TRUE(picture.SaveFile(wxString::FromUTF8(guitest::PictureDir() + "/about_box.png"), wxBITMAP_TYPE_PNG));
  const wxImage ground = dialog_->GetBackground()->ConvertToImage();
  wxWindow* dialog = dialog_.get();
  // The close and OK buttons as they rest.
  std::vector<wxRect> places = {guitest::RectIn(dialog_->GetCloseButton(), dialog), guitest::RectIn(Ok(), dialog)};
  EXPECT_TRUE(guitest::ShowsThemeImage(picture, places[0].GetPosition(), "image/base/close-normal.png"));
  EXPECT_TRUE(guitest::ShowsThemeImage(picture, places[1].GetPosition(), "image/about/ok-normal.png"));
  // Each text in its colour within its box.
  KyStaticLabel* title = dialog_->GetTitleLabel();
  const wxRect titleBox = guitest::RectIn(title, dialog);
  EXPECT_TRUE(guitest::ShowsText(picture, ground, wxPoint(0, 0), titleBox,
                                 title->GetText(), title->GetTextFont(), title->GetTextColour()));
  places.push_back(titleBox);
  std::vector<wxWindow*> texts = {Line("Tandrel Osprey 2.1.6"), Line("Copyright (C) 2012 Tandrel. All rights reserved.")};
  for (wxWindow* text : texts) {
    ASSERT_TRUE(text);
    const wxRect box = guitest::RectIn(text, dialog);
    EXPECT_TRUE(guitest::ShowsText(picture, ground, wxPoint(0, 0), box,
                                   text->GetLabel(), text->GetFont(),
                                   text->GetForegroundColour()))
        << Text(text->GetLabel());
    places.push_back(box);
  }
  KyHyperlinkCtrl* link = Link();
  ASSERT_TRUE(link);
  const wxRect linkBox = guitest::RectIn(link, dialog);
  EXPECT_TRUE(guitest::ShowsText(picture, ground, wxPoint(0, 0), linkBox,
                                 link->GetText(), link->GetFont(), link->GetForegroundColour()));
  places.push_back(linkBox);
  // Nothing else on the background.
  EXPECT_TRUE(guitest::ShowsOnlyBackground(picture, ground, wxPoint(0, 0), wxRect(ground.GetSize()), places));
}

}  // namespace
