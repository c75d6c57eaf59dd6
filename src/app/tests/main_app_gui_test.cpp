#include "app/main_app.h"

#include <gtest/gtest.h>

#include "window/toplevel/main_frame.h"

namespace {

TEST(CreateEditionFrame, ByRunTimeClassName) {
  struct Case {
    const char* className;
    bool created;
    const char* error;
  } cases[] = {
      {"MainFrameOSPREY", true, ""},
      {"MainFrameNOSUCH", false, "The window class \"MainFrameNOSUCH\" is not part of this program."},
      {"wxFrame", false, "The window class \"wxFrame\" is not a main frame."},
  };
  for (const Case& c : cases) {
    wxString error;
    MainFrame* frame = CreateEditionFrame(c.className, &error);
    EXPECT_EQ(frame != nullptr, c.created) << c.className;
    EXPECT_EQ(error, c.error) << c.className;
    if (frame) {
      EXPECT_TRUE(frame->IsKindOf(wxClassInfo::FindClass(kEditionClassName)));
      delete frame;
    }
  }
}

}  // namespace
