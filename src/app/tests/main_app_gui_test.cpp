/*
 * Window-level tests of two start-up helpers. The first runs a table of one registered edition,
 * one unknown name and one toolkit class that is not a main frame, and checks both the result and
 * the exact error text. The second points the global settings at a stack object for the length of
 * the call and answers the message box through the test dialog hook.
 */
#include "app/main_app.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <wx/frame.h>
#include <wx/msgdlg.h>

#include "core/app_util.h"
#include "core/domain_config.h"
#include "core/product_identity.h"
#include "core/tests/temp_home.h"
#include "gui_test_support.h"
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
      // A created frame must be of the class this build names, so the table's first row assumes it
      // matches kEditionClassName.
      EXPECT_TRUE(frame->IsKindOf(wxClassInfo::FindClass(kEditionClassName)));
      delete frame;
    }
  }
}

// Start-up's once-only notice over the window, with the settings start-up
// made: nothing when all can be used; otherwise one box naming the folder.
TEST_F(TempHome, UnusableWorkFolderIsToldOnceOverTheWindow) {
  const std::string makers = std::string(home().utf8_str()) + "/Tandrel files";
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "main");
  for (bool usable : {true, false}) {
    // A plain file at the path of the work folder's parent makes the folder unusable; it is
    // written only in the second round.
    if (!usable) std::ofstream(makers) << "x";
    DomainConfig config(GetConfigFilePath());
    theDomainConfig = &config;
    // The box is modal, so its answer is queued before the box appears.
    if (!usable) guitest::AnswerMessageBox(wxID_OK);
    ShowUnusableFoldersNotice(frame);
    theDomainConfig = nullptr;
    if (usable) {
      EXPECT_TRUE(guitest::Dialogs().empty());
      std::remove((makers + "/Osprey/OSPREY_KVOR.cfg").c_str());
      // The first round's settings created this folder; it is removed so the second round can put
      // a file at its path.
      std::filesystem::remove_all(makers);
      continue;
    }
    ASSERT_EQ(guitest::Dialogs().size(), 1u);
    EXPECT_EQ(guitest::Dialogs()[0].kind, "wxMessageDialog");
    EXPECT_EQ(guitest::Dialogs()[0].caption, guitest::Text(GetMessageCaption()));
    EXPECT_EQ(guitest::Dialogs()[0].text.rfind("The work folder \"" + makers + "/Osprey\" cannot be used", 0), 0u)
        << guitest::Dialogs()[0].text;
    EXPECT_TRUE(guitest::Dialogs()[0].style & wxICON_WARNING);
  }
  delete frame;
}

}  // namespace
