// The PDF kinds' steps with the real engine and yarrow, run through their
// loop over a headless host: what each kind writes, the scanned PDF's notice
// and refusal, the image formats, the HTML folder, both EPUB modes, page
// ranges, and a missing service table.
#include "jobs/pdf_steps.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <wx/msgdlg.h>

#include "epubcheck.h"
#include "core/daily_log.h"
#include "core/domain_product.h"
#include "core/product_identity.h"
#include "core/service_text.h"
#include "core/tests/temp_home.h"
#include "jobs/conversion_loops.h"
#include "jobs/headless_conversion_host.h"
#include "jobs/kind_hooks.h"
#include "jobs/kind_table.h"
#include "jobs/process_values.h"
#include "pdf_service.h"
#include "platform.h"
#include "test_folder.h"
#include "yarrow_service.h"

namespace {

// The PDF corpus folder, ending in a slash so file names can be appended directly; the row-info
// test strips that slash again, because the row's folder cell has none (for example "corpus/pdf/"
// is compared as "corpus/pdf").
const std::string PDF = std::string(CONVERTER_CORPUS_DIR) + "/pdf/";

// Each test gets a temporary home, freshly created PDF and yarrow service tables, and a headless
// host that records messages, events and opened download pages, with outputs going to out_.
class PdfSteps : public TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    // Run overwrites the global hooks with a kind's hooks, so they are saved here and restored in
    // TearDown; otherwise a later test would start with the last kind's hooks.
    saved_ = theProductHooks;
    // The table is zero-filled before CreatePdfService fills it, and TearDown releases it with
    // free to match calloc. The ASSERT stops SetUp when creation fails.
    thePdfService = static_cast<PdfService*>(std::calloc(1, sizeof(PdfService)));
    ASSERT_EQ(CreatePdfService(thePdfService), 0);
    theYarrowService = CreateYarrowService();
    ASSERT_NE(theYarrowService, nullptr);
    // Marks a conversion as running before any kind's loop is entered; TearDown puts the state
    // back to 0.
    theConversionState = CONVERSION_RUNNING;
    host_.UseCustomDir(wxString::FromUTF8(out_.path()));
    // The host is installed last and detached first in TearDown, before the services it may call
    // into are freed.
    SetConversionHost(&host_);
  }
  void TearDown() override {
    SetConversionHost(nullptr);
    FreeYarrowService(theYarrowService);
    theYarrowService = nullptr;
    std::free(thePdfService);
    thePdfService = nullptr;
    theProductHooks = saved_;
    theConversionState = 0;
    TempHome::TearDown();
  }

  // Lists the file as the kind's list would and runs the kind over it.
  void Run(const char* kindName, const std::string& file, const wxString& type, const wxString& range) {
    // Builds the row the same way the file list would: it installs the kind's hooks, asks rowInfo
    // for the row's cells, and stops the test if the file is refused. It then adds a single row to
    // the host and runs the kind over it.
    const KindEntry* kind = FindKind(kindName);
    ASSERT_NE(kind, nullptr);
    theProductHooks = kind->hooks;
    wxString path = wxString::FromUTF8(PDF + file);
    wxArrayString info = theProductHooks.rowInfo(path);
    ASSERT_FALSE(info.empty()) << file;
    std::vector<wxString> cells = MakeRowCells(*kind, info, type);
    // Cell 4 carries the page range only for PDF-list kinds; other kinds keep the cells
    // MakeRowCells gave them.
    if (kind->pdfList) cells[4] = range;
    wxArrayInt rows;
    rows.push_back(host_.AddRow(path, cells));
    theProductHooks.run(rows);
  }

  std::string Log() const { return ReadFile(ToServiceText(GetLogFilePath())); }

  // The names of a book's members.
  std::string Members(const std::string& epub) const {
    // zipinfo -1 prints one member name per line. Its output is written to members.txt inside
    // out_, then read back.
    os::ProcessOptions options;
    options.outputFile = out_ / "members.txt";
    os::RunProcess({"zipinfo", "-1", epub}, options);
    return ReadFile(out_ / "members.txt");
  }

  // Counts only the regular files directly in folder, not subfolders. A missing folder counts 0,
  // because the error_code overload reports the error instead of throwing.
  int Count(const std::string& folder) const {
    int n = 0;
    std::error_code none;
    for (const auto& entry : std::filesystem::directory_iterator(folder, none)) n += entry.is_regular_file();
    return n;
  }

  HeadlessConversionHost host_;
  TempFolder out_;
  ProductHooks saved_;
};

TEST_F(PdfSteps, ScannedPdfIsListedAfterItsNoticeAndHasNoText) {
  host_.SetMessageAnswer([](const HostMessage&) { return wxYES; });
  Run("pdf-text", "scanned-img2pdf.pdf", "TXT", "All Pages");
  ASSERT_EQ(host_.Messages().size(), 1u);
  HostMessage notice = host_.Messages()[0];
  EXPECT_EQ(notice.caption, GetProductTitle());
  EXPECT_EQ(notice.style, wxYES_NO | wxCENTRE);
  EXPECT_EQ(notice.parent, MessageParent::None);
  EXPECT_TRUE(notice.text.StartsWith("\"scanned-img2pdf.pdf\" is a scanned PDF, the output file is not editable.\n\n"));
  // Yes opens the download page.
  EXPECT_EQ(host_.DownloadPagesOpened(), 1);
  // The scanned row fails with code 1, and no text file is left.
  EXPECT_NE(Log().find("Fail [] [1]"), std::string::npos) << Log();
  EXPECT_FALSE(Exists(out_ / "scanned-img2pdf.txt"));
}

TEST_F(PdfSteps, NoToTheScannedNoticeOpensNothing) {
  host_.SetMessageAnswer([](const HostMessage&) { return wxNO; });
  // Calling the row-info function directly shows the notice without running a conversion.
  // Answering No still lists the file.
  EXPECT_FALSE(GetPdfToEpubRowInfo(wxString::FromUTF8(PDF + "scanned-img2pdf.pdf")).empty());
  EXPECT_EQ(host_.Messages().size(), 1u);
  EXPECT_EQ(host_.DownloadPagesOpened(), 0);
  // The image and office kinds show no notice.
  EXPECT_FALSE(GetPdfToImageRowInfo(wxString::FromUTF8(PDF + "scanned-img2pdf.pdf")).empty());
  EXPECT_EQ(host_.Messages().size(), 1u);
}

TEST_F(PdfSteps, RefusedPdfsGetTheListsNotice) {
  struct Case {
    const char* file;
    const char* start;
  } cases[] = {{"not-a-pdf.pdf", "File can't be recognized!"},
               {"encrypted-user-password-aes128.pdf", "Fail to open file\n"},
               {"restricted-owner-password-rc4-128-noprint-nocopy.pdf", "Fail to open file\n"}};
  for (const Case& c : cases) {
    // Clears the records for each case so that Messages()[0] is that case's own notice.
    host_.ClearRecords();
    EXPECT_TRUE(GetPdfToTextRowInfo(wxString::FromUTF8(PDF + c.file)).empty()) << c.file;
    ASSERT_EQ(host_.Messages().size(), 1u) << c.file;
    EXPECT_TRUE(host_.Messages()[0].text.StartsWith(c.start)) << c.file;
    EXPECT_EQ(host_.Messages()[0].parent, MessageParent::FileList);
    EXPECT_EQ(host_.Messages()[0].style, wxOK | wxICON_INFORMATION);
  }
  wxArrayString info = GetPdfToTextRowInfo(wxString::FromUTF8(PDF + "report-libreoffice.pdf"));
  // A listed row has five cells: the name at 1, the page count at 3 and the folder at 4.
  ASSERT_EQ(info.size(), 5u);
  EXPECT_EQ(info[1], "report-libreoffice.pdf");
  EXPECT_EQ(info[3], "8");
  EXPECT_EQ(info[4], wxString::FromUTF8(PDF.substr(0, PDF.size() - 1)));
}

TEST_F(PdfSteps, EachImageTypeWritesTheRangesPages) {
  for (const char* type : {"PNG", "TIF", "JPG", "BMP", "GIF"}) {
    // Each type writes into a fresh folder so its count is not added to the previous type's. The
    // range "2,4-5" means pages 2, 4 and 5, so 3 files.
    TempFolder folder;
    host_.UseCustomDir(wxString::FromUTF8(folder.path()));
    Run("pdf-image", "report-libreoffice.pdf", type, "2,4-5");
    EXPECT_EQ(Count(folder / "report-libreoffice"), 3) << type;
  }
  EXPECT_EQ(Log().find("Fail"), std::string::npos) << Log();
}

TEST_F(PdfSteps, UnknownImageTypeFailsAndWritesNothing) {
  // The type is matched exactly, so lowercase "png" fails with PDF_ERR_ARGUMENT.
  Run("pdf-image", "report-libreoffice.pdf", "png", "All Pages");
  EXPECT_NE(Log().find("Fail [] [" + std::to_string(PDF_ERR_ARGUMENT) + "]"), std::string::npos) << Log();
  EXPECT_FALSE(Exists(out_ / "report-libreoffice"));
}

TEST_F(PdfSteps, AllPagesRendersEveryPage) {
  // This file has four pages, so "All Pages" ends at 4.jpg.
  Run("pdf-image", "report-groff-ghostscript.pdf", "JPG", "All Pages");
  EXPECT_EQ(Count(out_ / "report-groff-ghostscript"), 4);
  EXPECT_TRUE(IsFile(out_ / "report-groff-ghostscript/4.jpg"));
}

TEST_F(PdfSteps, HtmlGoesIntoTheOutputsFolder) {
  Run("pdf-html", "report-libreoffice.pdf", "HTML", "1-2");
  EXPECT_TRUE(IsFile(out_ / "report-libreoffice.html"));
  EXPECT_NE(Log().find("Finished [] [0]"), std::string::npos);
}

TEST_F(PdfSteps, TextModeBooksHoldTextAndImageModeBooksPages) {
  Run("pdf-epub", "report-libreoffice.pdf", "Text Mode", "1-3");
  std::string text = out_ / "report-libreoffice.epub";
  ASSERT_TRUE(IsFile(text));
  ExpectValidEpub(text);
  EXPECT_EQ(Members(text).find(".jpg"), std::string::npos) << Members(text);
  // The book is deleted so that the IsFile check after the Image Mode run proves the second run
  // wrote it.
  std::remove(text.c_str());

  Run("pdf-epub", "report-libreoffice.pdf", "Image Mode", "1-3");
  ASSERT_TRUE(IsFile(text));
  ExpectValidEpub(text);
  std::string members = Members(text);
  // Range 1-3 gives pages up to 3.jpg and nothing from page 4.
  EXPECT_NE(members.find("3.jpg"), std::string::npos) << members;
  EXPECT_EQ(members.find("4.jpg"), std::string::npos) << members;
}

// A scanned PDF goes by images whatever its row's mode says; so does an empty mode.
TEST_F(PdfSteps, ScannedOrUnnamedModeGoesByImages) {
  host_.SetMessageAnswer([](const HostMessage&) { return wxNO; });
  Run("pdf-epub", "scanned-img2pdf.pdf", "Text Mode", "All Pages");
  std::string scanned = out_ / "scanned-img2pdf.epub";
  ASSERT_TRUE(IsFile(scanned));
  EXPECT_NE(Members(scanned).find("1.jpg"), std::string::npos) << Members(scanned);
  // Empty type and range cells, as an unnamed mode.
  Run("pdf-epub-doc", "report-groff-ghostscript.pdf", "", "");
  std::string doc = out_ / "report-groff-ghostscript.epub";
  ASSERT_TRUE(IsFile(doc));
  EXPECT_NE(Members(doc).find("4.jpg"), std::string::npos) << Members(doc);
  ExpectValidEpub(doc);
}

// A table that failed to be created fails its rows with a notice, never a crash.
TEST_F(PdfSteps, MissingServicesFailTheirRows) {
  // Both tables are gone before any conversion is called. The braced list evaluates its calls left
  // to right, so message i belongs to case i.
  FreeYarrowService(theYarrowService);
  theYarrowService = nullptr;
  std::free(thePdfService);
  thePdfService = nullptr;
  wxString path = wxString::FromUTF8(PDF + "report-libreoffice.pdf");
  wxString out = wxString::FromUTF8(out_ / "x");
  struct Case {
    int rc;
    const char* text;
  } cases[] = {{ConvertPdfToEpubFile(path, out + ".epub", "-1", "Text Mode"), "create yarrowservice fail !"},
               {ConvertPdfToTextFile(path, out + ".txt", "-1", ""), "create pdfservice fail !"},
               {ConvertPdfToImageFile(path, out, "-1", "PNG"), "create pdfservice fail !"},
               {ConvertPdfToHtmlFile(path, out + ".html", "-1", ""), "create pdfservice fail !"},
               {ConvertPdfToWordFile(path, out + ".docx", "-1", ""), "create pdfservice fail !"}};
  ASSERT_EQ(host_.Messages().size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_NE(cases[i].rc, 0) << cases[i].text;
    EXPECT_EQ(host_.Messages()[i].text, cases[i].text);
    EXPECT_EQ(host_.Messages()[i].caption, "Message");
  }
  EXPECT_TRUE(GetPdfToTextRowInfo(path).empty());
  // No conversion left a file in out_.
  EXPECT_EQ(Count(out_.path()), 0);
}

// Yarrow's reports end at 2 x total + 1, past an int for a file that claims
// two billion pages: the percentage is still the share reached.
TEST_F(PdfSteps, EpubProgressOfAHugePageCountIsItsShare) {
  // With total 2000000000 the reports end at 4000000001, and 2000000000 of that is 49.99 percent,
  // truncated to 49. One of two billion gives 0. For "3 of 1" and "1 of 0" the reports end at 3
  // and 1, so both give 100.
  const struct {
    int current, total, percent;
  } cases[] = {{2000000000, 2000000000, 49}, {INT_MAX, INT_MAX, 49}, {1, 2000000000, 0}, {3, 1, 100}, {1, 0, 100}};
  for (const auto& c : cases) {
    host_.ClearRecords();
    // Row 0 is current, so each call yields exactly one event, on that row.
    theCurrentRow = 0;
    EXPECT_EQ(OnPdfToEpubProgress(nullptr, c.current, c.total, 0), 0);
    std::vector<HostEvent> events = host_.Events();
    ASSERT_EQ(events.size(), 1u) << c.current << " of " << c.total;
    EXPECT_EQ(events[0].percent, c.percent) << c.current << " of " << c.total;
  }
}

}  // namespace
