// A panel of an edition's layout that cannot be made (here: no parent for
// it, the toolkit refuses the window) leaves no window and nothing of what
// was made for it; the sanitizer build's leak check sees what would be left.
#include <gtest/gtest.h>
#include <wx/window.h>

#include "core/image_util.h"
#include "core/window_ids.h"
#include "gui_test_support.h"
#include "staged_theme.h"
#include "window/toplevel/edition_layout.h"

namespace {

TEST(EditionPanels, APanelThatCannotBeMadeLeavesNothing) {
  guitest::StagedTheme theme;
  const wxBitmap screen = ImageUtil::LoadThemeBitmap("image/screen1.png", wxBITMAP_TYPE_PNG);
  ASSERT_TRUE(screen.IsOk());
  const EditionPlan plan{"pdf-html", 0, KindStore::kNever, "HTML", false, {}, PdfListLayout()};
  const PanelPlace places[] = {
      Place(ID_TITLE_WINDOW, 0, 0, 300, 28),        Place(ID_MENU_BAR, 10, 30, 300, 28),
      Place(ID_TOOL_BAR, 10, 54, 300, 52),          Place(ID_RADIO_BAR, 10, 110, 300, 60),
      Place(ID_PREVIEW_WINDOW, 320, 54, 244, 236), Place(ID_PAGE_RANGE_WINDOW, 320, 300, 244, 106),
  };
  for (const PanelPlace& place : places) {
    EXPECT_FALSE(MakeEditionPanel(plan, place, nullptr, screen)) << place.id;
    EXPECT_FALSE(wxWindow::FindWindowById(place.id)) << place.id;
  }
  // The toolkit reported each refused window.
  EXPECT_FALSE(guitest::Asserts().empty());
  guitest::ClearAsserts();
}

}  // namespace
