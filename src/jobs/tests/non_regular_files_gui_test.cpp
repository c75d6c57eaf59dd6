// Names that are no regular file (a FIFO, a socket) reaching the file list
// through every way of adding files, with the kinds' real row probes: each
// is refused with the notice, and nothing waits on it (opening a FIFO would
// wait for a writer for ever; the case's time limit ends a regression).
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "jobs/conversion_loops.h"
#include "jobs/kind_table.h"
#include "window/panel/dnd_file.h"
#include "window/panel/select_window_epub.h"
#include "window/panel/select_window_pdf.h"
#include "window/panel/tests/panel_test_frame.h"

namespace {

using paneltest::Text;

enum Route { DIALOG, DROP, PROBE };

// Texts of the recorded wxMessageDialog records only, in recorded order; used both as the wait
// condition and as the compared result.
std::vector<std::string> MessageBoxes() {
  std::vector<std::string> texts;
  for (const guitest::DialogRecord& record : guitest::Dialogs())
    if (record.kind == "wxMessageDialog") texts.push_back(record.text);
  return texts;
}

// kind is looked up in the kind table, ext ends both test names, pdfList picks the PDF or EPUB
// list with its columns, and route picks how the names arrive.
struct NonRegularCase {
  const char* name;
  const char* kind;
  const char* ext;
  bool pdfList;
  Route route;
};

// Prints only the case name, so failure messages show it instead of the struct's bytes.
void PrintTo(const NonRegularCase& c, std::ostream* os) { *os << c.name; }

class NonRegularFiles : public paneltest::PanelTest, public ::testing::WithParamInterface<NonRegularCase> {
 protected:
  // Installs the kind's hooks before the list exists, and the list's file probe is
  // GetProductRowInfo, so every route below reaches the same row probe; a kind missing from the
  // table fails SetUp.
  void SetUp() override {
    PanelTest::SetUp();
    const KindEntry* kind = FindKind(GetParam().kind);
    ASSERT_NE(kind, nullptr);
    theProductHooks = kind->hooks;
    frame_->Show();
    const wxRect& r = paneltest::kFileListRect;
    const long style = wxTAB_TRAVERSAL | wxBORDER_NONE;
    if (GetParam().pdfList) {
      list_ = new SelectWindowPDF(paneltest::Piece(r), frame_, ID_FILE_LIST, r.GetPosition(), r.GetSize(), style);
      list_->SetStatusColumn(PDF_COL_STATUS);
      const char* labels[] = {"File Name", "Size", "Total Pages", "Output Type", "Selected Page", "Status"};
      for (const char* label : labels) list_->AddColumn(label, 80);
    } else {
      list_ = new SelectWindowEPUB(paneltest::Piece(r), frame_, ID_FILE_LIST, r.GetPosition(), r.GetSize(), style);
      list_->SetStatusColumn(EPUB_COL_STATUS);
      const char* labels[] = {"File Name", "Size", "Output Type", "Output Name", "Status"};
      for (const char* label : labels) list_->AddColumn(label, 80);
    }
    list_->AddChoice(kind->outputType);
    list_->SetFileProbe(GetProductRowInfo);
  }
  void TearDown() override {
    if (listener_ >= 0) close(listener_);
    PanelTest::TearDown();
  }
  // Makes the FIFO node only and never opens it; a failing mkfifo is reported but the path is
  // still returned.
  wxString Fifo(const std::string& name) {
    EXPECT_EQ(mkfifo((folder_ / name).c_str(), 0600), 0);
    return wxString::FromUTF8(folder_ / name);
  }
  // Binding a Unix socket is what creates the socket node at the path; the descriptor stays in
  // listener_ until TearDown closes it.
  wxString Socket(const std::string& name) {
    const std::string path = folder_ / name;
    listener_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // sun_path needs room for the path plus its terminating zero, which the value-initialised
    // address and the copy limit of size minus one leave in place.
    EXPECT_LT(path.size(), sizeof address.sun_path);
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    EXPECT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return wxString::FromUTF8(path);
  }
  // Sends the menu command straight to the list's handler, as its menu item would.
  void Command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    list_->GetEventHandler()->ProcessEvent(event);
  }

  SelectWindow* list_ = nullptr;
  int listener_ = -1;
};

TEST_P(NonRegularFiles, AreRefusedWithTheNotice) {
  const NonRegularCase& c = GetParam();
  const wxString fifo = Fifo(std::string("x") + c.ext);
  const wxString sock = Socket(std::string("s") + c.ext);
  const std::vector<std::string> notices = {Text(" Fail to open file  \n " + fifo),
                                            Text(" Fail to open file  \n " + sock)};
  // Answers are taken in the order the dialogs come.
  if (c.route == DIALOG) guitest::AnswerFileDialog(wxID_OK, {fifo, sock});
  // One OK for each refused name's notice, queued before the action that raises them.
  guitest::AnswerMessageBox(wxID_OK);
  guitest::AnswerMessageBox(wxID_OK);
  switch (c.route) {
    case DIALOG:
      Command(ID_ADD_FILE);
      break;
    case DROP: {
      DnDFile drop;
      wxArrayString names;
      names.Add(fifo);
      names.Add(sock);
      EXPECT_TRUE(drop.OnDropFiles(0, 0, names));
      break;
    }
    case PROBE:
      // Here the probe is called directly: it must give no row info for either name and still
      // raise both notices itself.
      EXPECT_TRUE(theProductHooks.rowInfo(fifo).empty());
      EXPECT_TRUE(theProductHooks.rowInfo(sock).empty());
      break;
  }
  // Pumps events until exactly two notices are recorded, or gives up and reports false.
  EXPECT_TRUE(guitest::RunUntil([] { return MessageBoxes().size() == 2; }));
  EXPECT_EQ(notices, MessageBoxes());
  for (const guitest::DialogRecord& record : guitest::Dialogs()) {
    if (record.kind != "wxMessageDialog") continue;
    // Each notice uses the program's caption and the information icon.
    EXPECT_EQ(Text(GetMessageCaption()), record.caption);
    EXPECT_TRUE(record.style & wxICON_INFORMATION);
  }
  // Neither name may have become a row, whichever route was taken.
  EXPECT_EQ(0, list_->GetRowCount());
}

// A scan lists plain files only: the FIFO beside a book is never offered.
TEST_P(NonRegularFiles, AFolderScanPassesThemBy) {
  const NonRegularCase& c = GetParam();
  // The FIFO is the only entry in Dir(), so the scan finds nothing to add and shows one "No ...
  // Added !" notice instead.
  Fifo(std::string("x") + c.ext);
  guitest::AnswerDirDialog(wxID_OK, Dir());
  guitest::AnswerMessageBox(wxID_OK);
  Command(ID_ADD_FOLDER);
  EXPECT_TRUE(guitest::RunUntil([] { return MessageBoxes().size() == 1; }));
  EXPECT_EQ(std::vector<std::string>{Text("No " + GetFileTypeName() + " Added !")}, MessageBoxes());
  EXPECT_EQ(0, list_->GetRowCount());
}

// Each list type is covered by each route once; the probe cases use other kinds of the same list,
// pdf-epub and mobi-pdf.
const NonRegularCase kCases[] = {
    {"PdfDialog", "pdf-text", ".pdf", true, DIALOG},     {"PdfDrop", "pdf-text", ".pdf", true, DROP},
    {"PdfProbe", "pdf-epub", ".pdf", true, PROBE},       {"MobiDialog", "mobi-epub", ".mobi", false, DIALOG},
    {"MobiDrop", "mobi-epub", ".mobi", false, DROP},     {"MobiPdfProbe", "mobi-pdf", ".mobi", false, PROBE},
};

// Test names come from each case's name field.
INSTANTIATE_TEST_SUITE_P(Kinds, NonRegularFiles, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<NonRegularCase>& info) { return std::string(info.param.name); });

}  // namespace
