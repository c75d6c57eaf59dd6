// Pictures of the toolkit's buttons in their states, drawn from the theme:
// the round dialog's close button and the about box's OK button on the about
// background, and the workspace's buttons, tabs and a radio group on a panel.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/settings.h>

#include "core/image_util.h"
#include "gui_test_support.h"
#include "mouse_script.h"
#include "picture_checks.h"
#include "staged_theme.h"
#include "window/base/ky_button.h"
#include "window/base/tu_button.h"
#include "window/base/tu_piece_window.h"
#include "window/base/vo_bitmap_button.h"
#include "window/base/vo_radio_button.h"

namespace {

// Returns a new heap bitmap from the theme, for the controls that take their images by pointer;
// the test itself never deletes these.
wxBitmap* Theme(const std::string& name) { return ImageUtil::CreateThemeBitmap(name, wxBITMAP_TYPE_PNG); }
// Returns a theme image by value, for the controls that take bitmaps by value and for the checks
// that need an image's size.
wxBitmap ThemeCopy(const std::string& name) { return ImageUtil::LoadThemeBitmap(name, wxBITMAP_TYPE_PNG); }

class ButtonPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    // A borderless frame at the origin; every place in the checks below is given in the frame's
    // coordinates.
    frame_ = new wxFrame(nullptr, wxID_ANY, "button pictures", wxPoint(0, 0), wxSize(600, 400), wxBORDER_NONE);
  }
  void TearDown() override {
    // wxFrame::Destroy defers the deletion, which is why the pump follows before the next test
    // builds its own frame.
    frame_->Destroy();
    guitest::Pump(20);
  }
  // The frame's picture, also kept as a file.
  wxImage Picture(const std::string& name) {
    // Pending events and paints are let through before the grab, so the picture shows what the
    // controls drew.
    guitest::Pump(50);
    wxImage picture = guitest::GrabWindow(frame_);
    // A failed grab or save fails the test but still returns the picture, so the checks that
    // follow report their own failures.
    EXPECT_TRUE(picture.IsOk() && picture.SaveFile(wxString::FromUTF8(guitest::PictureDir() + "/" + name),
                                                  wxBITMAP_TYPE_PNG));
    return picture;
  }
  guitest::StagedTheme theme_;
  wxFrame* frame_ = nullptr;
};

TEST_F(ButtonPictures, PushButtonsOnTheAboutBackground) {
  wxBitmap* background = Theme("image/base/background.png");
  ASSERT_NE(nullptr, background);
  frame_->SetSize(background->GetSize());
  // The panel is as big as the background bitmap and the frame, and each button below is given the
  // panel's background.
  auto* panel = new TuPieceWindow(frame_, background, wxID_ANY, wxPoint(0, 0), background->GetSize());
  const char* scripts[] = {"", "enter", "enter down"};
  std::vector<KyButton*> buttons;
  // Where each button is put: close buttons in the caption strip, right to
  // left (normal, current, pressed), OK buttons below.
  auto closeAt = [](int s) { return wxPoint(396 - 24 * s, 2); };
  auto okAt = [](int s) { return wxPoint(85 + 90 * s, 220); };
  // Buttons go in pairs, close then OK, so buttons[2 * s] is the close button of state s and
  // buttons[2 * s + 1] its OK button. Worked places: close buttons at x 396, 372 and 348 on y 2;
  // OK buttons at x 85, 175 and 265 on y 220.
  for (int s = 0; s < 3; ++s) {
    // The three close buttons share id 101 and the OK buttons share 311; nothing here looks a
    // button up by its id.
    buttons.push_back(new KyButton(panel->GetBackground(), Theme("image/base/close-normal.png"),
                                   Theme("image/base/close-current.png"), Theme("image/base/close-pressed.png"), panel,
                                   101, closeAt(s)));
    buttons.push_back(new KyButton(panel->GetBackground(), Theme("image/about/ok-normal.png"),
                                   Theme("image/about/ok-current.png"), Theme("image/about/ok-pressed.png"), panel,
                                   311, okAt(s)));
  }
  frame_->Show();
  guitest::Pump(50);
  // The scripts are played once the frame is shown. No words leave a button normal, enter makes it
  // current, and enter then down leaves it pressed, which are states 0, 1 and 2; only the close
  // buttons' states are checked.
  for (int s = 0; s < 3; ++s) {
    guitest::PlayMouse(buttons[2 * s], scripts[s]);
    guitest::PlayMouse(buttons[2 * s + 1], scripts[s]);
    EXPECT_EQ(s, buttons[2 * s]->GetState());
  }
  const wxImage picture = Picture("push_buttons.png");
  // Each button shows the image of its state; around them, the background.
  const char* states[] = {"normal", "current", "pressed"};
  // The rectangles the buttons cover, each as big as its image, are left out of the background
  // check.
  std::vector<wxRect> places;
  for (int s = 0; s < 3; ++s) {
    const std::string close = std::string("image/base/close-") + states[s] + ".png";
    const std::string ok = std::string("image/about/ok-") + states[s] + ".png";
    EXPECT_TRUE(guitest::ShowsThemeImage(picture, closeAt(s), close));
    EXPECT_TRUE(guitest::ShowsThemeImage(picture, okAt(s), ok));
    places.push_back(wxRect(closeAt(s), ThemeCopy(close).GetSize()));
    places.push_back(wxRect(okAt(s), ThemeCopy(ok).GetSize()));
  }
  // Everywhere outside those rectangles, the frame must show the background image laid at the
  // origin.
  EXPECT_TRUE(guitest::ShowsOnlyBackground(picture, background->ConvertToImage(), wxPoint(0, 0),
                                           wxRect(background->GetSize()), places));
  // No toolkit check may have reported anything while the buttons were built, driven or painted.
  EXPECT_EQ(std::vector<std::string>{}, guitest::AssertMessages());
}

// The workspace sheet: the body colour with a white card, as the screen
// image lays them out, each child given the piece of it under itself.
wxBitmap* WorkspaceSheet(const wxSize& size, const wxRect& card) {
  // A 24-bit bitmap painted through a memory DC: first the body colour by Clear, then the card
  // with its border pen and a corner radius of 6.
  wxBitmap* sheet = new wxBitmap(size.x, size.y, 24);
  wxMemoryDC dc(*sheet);
  dc.SetBackground(wxBrush(wxColour(0xE8, 0xED, 0xF3)));
  dc.Clear();
  dc.SetPen(wxPen(wxColour(0xD0, 0xD8, 0xE2)));
  dc.SetBrush(*wxWHITE_BRUSH);
  dc.DrawRoundedRectangle(card, 6);
  // Selecting the null bitmap releases the sheet from the DC before it is used elsewhere.
  dc.SelectObject(wxNullBitmap);
  return sheet;
}

TEST_F(ButtonPictures, WorkspaceButtonsTabsAndARadioGroup) {
  const wxSize size(600, 400);
  const wxRect card(12, 96, 576, 292);
  // The panel gets the sheet, and from here on the test reads it back from the panel, so every
  // piece and every check uses the same bitmap.
  auto* panel = new TuPieceWindow(frame_, WorkspaceSheet(size, card), wxID_ANY, wxPoint(0, 0), size);
  const wxBitmap& sheet = *panel->GetBackground();
  // Copies the part of the sheet under rectangle r; each child gets its copy as the background it
  // erases with.
  auto piece = [&](const wxRect& r) { return ImageUtil::CopySubBitmap(sheet, r.x, r.y, r.width, r.height); };

  // The tab bar: arrows and four tabs, the second checked.
  std::vector<VoBitmapButton*> arrows;
  std::vector<wxRect> arrowPlaces;
  // left counts down, so the left arrow is made and stored first: arrows[0] and arrowPlaces[0] are
  // the left arrow.
  for (int left = 1; left >= 0; --left) {
    // Worked: the left arrow covers x 12 to 39. The right arrow starts at 12 + 28 + 416 + 6 = 462,
    // right of the four tabs, which end at 458.
    wxRect r(left ? 12 : 12 + 28 + 4 * 104 + 6, 14, 28, 68);
    auto* arrow = new VoBitmapButton(panel, left ? 321 : 322, r.GetPosition(), r.GetSize());
    arrowPlaces.push_back(r);
    arrow->SetBackgroundBitmap(piece(r));
    const std::string stem = std::string("image/radiobar/arrow-") + (left ? "left-" : "right-");
    arrow->SetNormalBitmap(Theme(stem + "normal.png"));
    arrow->SetCurrentBitmap(Theme(stem + "enter.png"));
    // The arrows have no pressed image of their own, so pressed shows the enter image.
    arrow->SetPressedBitmap(Theme(stem + "enter.png"));
    arrow->SetDisabledBitmap(Theme(stem + "disable.png"));
    arrows.push_back(arrow);
  }
  TuButtonGroup tabs;
  const char* stems[] = {"pdf-to-html", "pdf-to-epub", "pdf-to-image", "pdf-to-text"};
  // The tabs start 3 pixels right of the left arrow, at x 43, 147, 251 and 355, each 104 wide and
  // as tall as the arrows.
  auto tabPlace = [](int i) { return wxRect(12 + 28 + 3 + 104 * i, 14, 104, 68); };
  for (int i = 0; i < 4; ++i) {
    wxRect r = tabPlace(i);
    // Tabs take their images by value. Their ids run from 323 to 326, after the arrows' 321 and
    // 322.
    auto* tab = new TuButton(panel, 323 + i, ThemeCopy(std::string("image/radiobar/") + stems[i] + "-normal.png"),
                             ThemeCopy(std::string("image/radiobar/") + stems[i] + "-pressed.png"), r.GetPosition(),
                             r.GetSize());
    tab->SetBackgroundBitmap(piece(r));
    if (i == 1) tab->SetChecked(true);
    tabs.Add(tab);
  }
  tabs.FindChecked();

  // On the card: Browse and Open in their three states, Start and Stop.
  struct Set {
    const char* stem;
    wxSize size;
    wxPoint at;
  } sets[] = {{"image/output/browse-", wxSize(68, 26), wxPoint(36, 120)},
              {"image/output/open-", wxSize(68, 26), wxPoint(36, 160)},
              {"image/start/start-", wxSize(93, 90), wxPoint(290, 120)},
              {"image/start/stop-", wxSize(93, 90), wxPoint(290, 230)}};
  const char* states[] = {"normal", "current", "pressed"};
  const char* scripts[] = {"", "enter", "enter down"};
  std::vector<std::pair<VoBitmapButton*, const char*>> pressed;
  std::vector<wxRect> buttonPlaces;
  for (const Set& set : sets)
    for (int s = 0; s < 3; ++s) {
      // Narrow buttons sit 10 pixels apart and wide ones 6. Worked: Browse at x 36, 114 and 192;
      // Start at 290, 389 and 488, whose last pixel is at 580, inside the card's right edge at
      // 587.
      const int gap = set.size.x > 80 ? 6 : 10;
      wxRect r(set.at + wxPoint((set.size.x + gap) * s, 0), set.size);
      buttonPlaces.push_back(r);
      auto* button = new VoBitmapButton(panel, wxID_ANY, r.GetPosition(), r.GetSize());
      button->SetBackgroundBitmap(piece(r));
      wxBitmap* normal = Theme(std::string(set.stem) + states[0] + ".png");
      button->SetNormalBitmap(normal);
      button->SetCurrentBitmap(Theme(std::string(set.stem) + states[1] + ".png"));
      button->SetPressedBitmap(Theme(std::string(set.stem) + states[2] + ".png"));
      // The disabled state shows the same bitmap as normal; no button in these sets is disabled.
      button->SetDisabledBitmap(normal);
      // Each set's three buttons get the scripts for normal, current and pressed, which are played
      // once the frame is shown.
      pressed.push_back({button, scripts[s]});
    }

  // A radio group of three, the second checked.
  VoRadioButtonGroup radios;
  const char* labels[] = {"All pages", "Current page", "Pages from 1 to 10"};
  // Worked: the radios sit at x 40 on y 220, 246 and 272.
  auto radioAt = [](int i) { return wxPoint(40, 220 + 26 * i); };
  for (int i = 0; i < 3; ++i) {
    auto* radio = new VoRadioButton(panel, 10 + i, ThemeCopy("image/base/radio-uncheck.png"),
                                    ThemeCopy("image/base/radio-checked.png"), labels[i], radioAt(i));
    // The radio is built without a size, so its size is read back to make the piece cover the
    // whole control, label included.
    radio->SetBackgroundBitmap(piece(wxRect(radio->GetPosition(), radio->GetSize())));
    if (i == 1) radio->SetChecked(true);
    radios.Add(radio);
  }
  radios.FindChecked();

  frame_->Show();
  guitest::Pump(50);
  // The left arrow is hovered and the right one disabled, so those two images are checked.
  guitest::PlayMouse(arrows[0], "enter");
  guitest::PlayMouse(arrows[1], "disable");
  for (auto& [button, script] : pressed) guitest::PlayMouse(button, script);
  const wxImage picture = Picture("workspace_buttons.png");

  // Every control shows the theme's image of the state the test gave it at
  // the place the test gave it.
  std::vector<wxRect> places;
  auto shows = [&](const wxRect& place, const std::string& image) {
    EXPECT_TRUE(guitest::ShowsThemeImage(picture, place.GetPosition(), image)) << "at " << image;
    places.push_back(place);
  };
  shows(arrowPlaces[0], "image/radiobar/arrow-left-enter.png");
  shows(arrowPlaces[1], "image/radiobar/arrow-right-disable.png");
  // Only the checked tab, the second, shows its pressed image; the other tabs show their normal
  // images.
  for (int i = 0; i < 4; ++i)
    shows(tabPlace(i), std::string("image/radiobar/") + stems[i] + (i == 1 ? "-pressed.png" : "-normal.png"));
  // buttonPlaces was filled in the same set and state order as this loop, so n walks through it in
  // step.
  int n = 0;
  for (const Set& set : sets)
    for (int s = 0; s < 3; ++s) shows(buttonPlaces[n++], std::string(set.stem) + states[s] + ".png");
  // A radio button: its image centred on its height at the left, its label
  // right of it after the spacing, inside the button.
  for (int i = 0; i < 3; ++i) {
    VoRadioButton* radio = radios.GetButton(i);
    const wxRect place(radioAt(i), radio->GetSize());
    const wxBitmap image = ThemeCopy(i == 1 ? "image/base/radio-checked.png" : "image/base/radio-uncheck.png");
    // The image is centred on the radio's height. Example: a 24-pixel-high radio with a
    // 16-pixel-high image shows the image at y offset 4.
    EXPECT_TRUE(guitest::ShowsImage(picture, place.GetPosition() + wxPoint(0, (place.height - image.GetHeight()) / 2),
                                    image))
        << labels[i];
    const wxSize text = radio->GetTextExtent(labels[i]);
    // The label starts after the image and the radio's spacing, and is centred on the radio's
    // height like the image.
    const wxRect label(place.x + image.GetWidth() + radio->GetSpacing(), place.y + (place.height - text.y) / 2, text.x,
                       text.y);
    // The strip from the label's left edge to the radio's right edge; any ink in it must stay
    // inside the label's box.
    const wxRect right(label.x, place.y, place.GetRight() + 1 - label.x, place.height);
    EXPECT_TRUE(guitest::InkInside(picture, sheet.ConvertToImage(), wxPoint(0, 0), right, label)) << labels[i];
    // The text is compared against the sheet, drawn in the radio's font and the system window-text
    // colour.
    EXPECT_TRUE(guitest::ShowsText(picture, sheet.ConvertToImage(), wxPoint(0, 0), label, labels[i], radio->GetFont(),
                                   wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT)))
        << labels[i];
    // The whole label box must lie inside the radio's own rectangle.
    EXPECT_TRUE(place.Contains(label)) << labels[i];
    places.push_back(place);
  }
  // Nothing else on the sheet.
  EXPECT_TRUE(guitest::ShowsOnlyBackground(picture, sheet.ConvertToImage(), wxPoint(0, 0), wxRect(size), places));
  // No toolkit check may have reported anything while the controls were built, driven or painted.
  EXPECT_EQ(std::vector<std::string>{}, guitest::AssertMessages());
}

}  // namespace
