// Adding files: the file dialog's accepted and refused files, the folder scan
// on its worker, and the path lists both make.
#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>

#include "core/domain_product.h"
#include "core/product_identity.h"
#include "core/window_ids.h"
#include "gui_test_support.h"
#include "jobs/add_files.h"
#include "core/app_events.h"
#include "jobs/task_thread.h"

namespace {

// Each case gets a fresh temporary folder and a saved copy of the product hooks, restored in
// TearDown so a kind chosen in one case does not carry into the next.
class AddFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = theProductHooks;
    // mkdtemp replaces the XXXXXX in place and creates the folder, so the pattern must be a
    // writable array.
    char pattern[] = "/tmp/add_files_XXXXXX";
    dir_ = mkdtemp(pattern);
  }
  void TearDown() override {
    theProductHooks = saved_;
    wxFileName::Rmdir(wxString::FromUTF8(dir_), wxPATH_RMDIR_RECURSIVE);
  }
  // The filter, wildcards and accepts hooks are what the file dialog and the folder scan consult
  // for the current kind.
  void UsePdfKind() {
    theProductHooks.filter = GetPdfToHtmlFilter;
    theProductHooks.wildcards = GetPdfToHtmlWildcards;
    theProductHooks.accepts = IsPdfToHtmlFile;
  }
  void UseHtmlKind() {
    theProductHooks.filter = GetHtmlToEpubFilter;
    theProductHooks.wildcards = GetHtmlToEpubWildcards;
    theProductHooks.accepts = IsHtmlToEpubFile;
  }
  // Writes one byte so the name exists as a plain file, and returns its full path.
  wxString Touch(const std::string& name) {
    std::ofstream(dir_ + "/" + name) << "x";
    return wxString::FromUTF8(dir_ + "/" + name);
  }
  wxString Dir() const { return wxString::FromUTF8(dir_); }

  ProductHooks saved_;
  std::string dir_;
};

std::string Notice(const wxString& text) { return std::string(text.utf8_str()); }

// Of three chosen files, a.pdf and C.PDF pass, so the extension test ignores case; b.txt brings
// one information notice naming it, and each kept path is followed by "|".
TEST_F(AddFilesTest, DialogKeepsTheAcceptedFilesAndRefusesTheOthers) {
  UsePdfKind();
  guitest::AnswerFileDialog(wxID_OK, {"/docs/a.pdf", "/docs/b.txt", "/docs/C.PDF"});
  guitest::AnswerMessageBox(wxID_OK);
  EXPECT_EQ("/docs/a.pdf|/docs/C.PDF|", ChooseInputFiles("/docs"));
  const auto& dialogs = guitest::Dialogs();
  ASSERT_EQ(2u, dialogs.size());
  EXPECT_EQ("wxFileDialog", dialogs[0].kind);
  EXPECT_EQ("Select One or More Files", dialogs[0].text);
  EXPECT_EQ("wxMessageDialog", dialogs[1].kind);
  EXPECT_EQ(" Fail to open file  \n /docs/b.txt", dialogs[1].text);
  EXPECT_EQ(Notice(GetMessageCaption()), dialogs[1].caption);
  EXPECT_TRUE(dialogs[1].style & wxICON_INFORMATION);
}

// A "|" inside a name would split the joined list, so that path is refused with the usual notice.
TEST_F(AddFilesTest, DialogRefusesAPathThatTheListWouldSplit) {
  UsePdfKind();
  guitest::AnswerFileDialog(wxID_OK, {"/docs/x|y.pdf", "/docs/back\\slash.pdf"});
  guitest::AnswerMessageBox(wxID_OK);
  // "\" is an ordinary character of a Linux name and stays.
  EXPECT_EQ("/docs/back\\slash.pdf|", ChooseInputFiles("/docs"));
  ASSERT_EQ(2u, guitest::Dialogs().size());
  EXPECT_EQ(" Fail to open file  \n /docs/x|y.pdf", guitest::Dialogs()[1].text);
}

// Cancel gives an empty list even with files chosen; OK with nothing chosen gives the same.
TEST_F(AddFilesTest, CancelOrNothingChosenGivesNothing) {
  UsePdfKind();
  guitest::AnswerFileDialog(wxID_CANCEL, {"/docs/a.pdf"});
  EXPECT_EQ("", ChooseInputFiles("/docs"));
  guitest::AnswerFileDialog(wxID_OK, {});
  EXPECT_EQ("", ChooseInputFiles("/docs"));
}

// Of five entries only x.htm and y.html count: notes.txt does not match, the dot file is skipped
// and sub.htm is a folder. The count 2 leaves out "earlier", which stays ahead of the new paths.
TEST_F(AddFilesTest, FolderScanListsTheMatchingPlainFilesInNameOrder) {
  UseHtmlKind();
  Touch("y.html");
  Touch("x.htm");
  Touch("notes.txt");
  Touch(".hidden.htm");
  wxFileName::Mkdir(Dir() + "/sub.htm");
  wxString list = "earlier|";
  EXPECT_EQ(2, CollectFolderFiles(DomainProduct::GetWildcards(), Dir(), list));
  EXPECT_EQ("earlier|" + Dir() + "/x.htm|" + Dir() + "/y.html|", list);
}

// The worker posts EVT_ADD_FILES to the window with ID_FILE_LIST; RunUntil dispatches events until
// it arrives. a|b.htm is refused with a notice while x.htm still arrives.
TEST_F(AddFilesTest, ScanOnItsWorkerQueuesTheFilesToTheList) {
  UseHtmlKind();
  Touch("x.htm");
  Touch("a|b.htm");
  guitest::AnswerMessageBox(wxID_OK);
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "list");
  wxWindow* list = new wxWindow(frame, ID_FILE_LIST);
  wxString received;
  list->Bind(EVT_ADD_FILES, [&](wxCommandEvent& e) { received = e.GetString(); });
  StartFolderScan(Dir());
  EXPECT_TRUE(guitest::RunUntil([&] { return !received.empty(); }));
  EXPECT_EQ(Dir() + "/x.htm|", received);
  ASSERT_EQ(1u, guitest::Dialogs().size());
  EXPECT_EQ(Notice(" Fail to open file  \n " + Dir() + "/a|b.htm"), guitest::Dialogs()[0].text);
  // At once: a frame left for idle time would keep its list, whose handler
  // holds this case's string, into the next case.
  delete frame;
}

// With nothing matching, no list event is awaited; the scan shows the kind's "Added !" notice
// instead.
TEST_F(AddFilesTest, ScanOfAFolderWithoutMatchingFilesSaysSo) {
  UseHtmlKind();
  wxFileName::Mkdir(Dir() + "/inner");
  guitest::AnswerMessageBox(wxID_OK);
  StartFolderScan(Dir());
  EXPECT_TRUE(guitest::RunUntil([] { return !guitest::Dialogs().empty(); }));
  ASSERT_EQ(1u, guitest::Dialogs().size());
  EXPECT_EQ("No HTML or HTM files(*.html;*.htm) Added !", guitest::Dialogs()[0].text);
  EXPECT_EQ(Notice(GetMessageCaption()), guitest::Dialogs()[0].caption);
}

// Switching to the PDF kind after the start leaves y.pdf out, so the scan keeps the hooks it
// started with.
TEST_F(AddFilesTest, ScanFindsTheKindCurrentWhenItStarted) {
  UseHtmlKind();
  Touch("x.htm");
  Touch("y.pdf");
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "list");
  wxWindow* list = new wxWindow(frame, ID_FILE_LIST);
  wxString received;
  list->Bind(EVT_ADD_FILES, [&](wxCommandEvent& e) { received = e.GetString(); });
  StartFolderScan(Dir());
  UsePdfKind();  // a tab chosen while the scan runs
  EXPECT_TRUE(guitest::RunUntil([&] { return !received.empty(); }));
  EXPECT_EQ(Dir() + "/x.htm|", received);
  // At once: a frame left for idle time would keep its list, whose handler
  // holds this case's string, into the next case.
  delete frame;
}

// An empty array returns 0 and leaves out as it was.
TEST(JoinPathsTest, EachPathIsFollowedByTheSeparator) {
  wxArrayString paths;
  paths.Add("/a/one.pdf");
  paths.Add("/b/two three.pdf");
  wxString out;
  EXPECT_EQ(2, JoinPaths(paths, out));
  EXPECT_EQ("/a/one.pdf|/b/two three.pdf|", out);
  wxArrayString none;
  EXPECT_EQ(0, JoinPaths(none, out));
  EXPECT_EQ("/a/one.pdf|/b/two three.pdf|", out);
}

}  // namespace
