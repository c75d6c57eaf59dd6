// Nothing of the user's is lost beside or inside an output: every kind on
// corpus files through its real loop, steps and services, with the source
// and a file of the user's in the output folder and, where the output is or
// has a folder, a folder of the user's at that name. An earlier output of
// the kind's own is replaced whole, and a folder emptied or moved while the
// pages are written fails the row with nothing put in place.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <wx/msgdlg.h>

#include "core/app_events.h"
#include "core/app_util.h"
#include "core/daily_log.h"
#include "core/service_text.h"
#include "core/tests/temp_home.h"
#include "jobs/conversion_host.h"
#include "jobs/conversion_thread.h"
#include "jobs/headless_conversion_host.h"
#include "jobs/kind_table.h"
#include "jobs/process_values.h"
#include "test_folder.h"

namespace {

const std::string CORPUS = std::string(CONVERTER_CORPUS_DIR) + "/";
const std::string NOTES = "the user's notes";

// Where a kind's output has a folder: none, the output itself (the pages),
// the page's files folder, or the CHM's folder beside its index page.
enum class Folder { kNone, kOutput, kFiles, kChm };

struct UserKind {
  const char* name;
  const char* kind;
  const char* input;      // a corpus file that converts
  const char* inputExt;   // of the copy "book" + this
  const char* outputExt;  // "" for the folder of pages
  Folder folder;
  const char* type;  // the rows' output type (empty: the kind's first)
};

const std::vector<UserKind>& Kinds() {
  static const std::vector<UserKind> kinds = {
      {"MobiToEpub", "mobi-epub", "mobi/book-mobi6-palmdoc.prc", ".prc", ".epub", Folder::kNone, ""},
      {"TxtToEpub", "txt-epub", "txt/windows-1252.txt", ".txt", ".epub", Folder::kNone, ""},
      {"HtmlToEpub", "html-epub", "html/broken-markup.html", ".htm", ".epub", Folder::kNone, ""},
      {"WordToEpub", "word-epub", "docx/merge-part-1.docx", ".docx", ".epub", Folder::kNone, ""},
      {"ChmToHtml", "chm-html", "chm/manual-nested-toc.chm", ".chm", ".html", Folder::kChm, ""},
      {"PdfToEpub", "pdf-epub", "pdf/report-groff-ghostscript.pdf", ".pdf", ".epub", Folder::kNone, ""},
      {"PdfToEpubDocumentList", "pdf-epub-doc", "pdf/report-groff-ghostscript.pdf", ".pdf", ".epub", Folder::kNone,
       ""},
      {"PdfToHtml", "pdf-html", "pdf/images-libreoffice.pdf", ".pdf", ".html", Folder::kFiles, ""},
      {"PdfToImages", "pdf-image", "pdf/report-groff-ghostscript.pdf", ".pdf", "", Folder::kOutput, ""},
      {"PdfToText", "pdf-text", "pdf/report-groff-ghostscript.pdf", ".pdf", ".txt", Folder::kNone, ""},
      {"PdfToWord", "pdf-word", "pdf/report-groff-ghostscript.pdf", ".pdf", ".docx", Folder::kNone, ""},
      {"MobiToPdf", "mobi-pdf", "mobi/book-mobi6-palmdoc.prc", ".prc", ".pdf", Folder::kNone, ""},
  };
  return kinds;
}

void PrintTo(const UserKind& k, std::ostream* os) { *os << k.name; }

const UserKind& KindNamed(const std::string& name) {
  for (const UserKind& k : Kinds())
    if (name == k.name) return k;
  return Kinds().front();
}

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  std::error_code none;
  for (const auto& entry : std::filesystem::directory_iterator(folder, none))
    names.insert(entry.path().filename().string());
  return names;
}

class UserFiles : public TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    ASSERT_EQ(0, mkdir(out_.c_str(), 0755));
    // The program's folder: the stage's, with its Template and ferrule.
    AppUtil::SetProgramDir(CONVERTER_STAGE_DIR "/bin");
  }
  void TearDown() override {
    SetConversionHost(nullptr);
    theConversionState = 0;
    TempHome::TearDown();
  }

  // The kind over one file, in this process, as the program runs it. Every
  // question is answered Yes but those about the paths in `declined`; the
  // observer sees each progress report.
  void Run(const UserKind& k, const std::string& file, const std::set<std::string>& declined = {},
           const std::function<void(int report)>& onProgress = {}) {
    const KindEntry* kind = FindKind(k.kind);
    ASSERT_NE(kind, nullptr);
    KindServices services(k.kind);
    HeadlessConversionHost host;
    host.UseCustomDir(wxString::FromUTF8(out_));
    theMergeOutput = false;
    theWordInstalled = 0;
    theProductHooks = kind->hooks;
    SetConversionHost(&host);
    host.SetMessageAnswer([&](const HostMessage& message) {
      if (!(message.style & wxYES_NO)) return wxOK;
      for (const std::string& path : declined)
        if (message.text.Contains(" " + wxString::FromUTF8(path) + " ")) return wxNO;
      return wxYES;
    });
    int reports = 0;
    host.SetEventObserver([&](const HostEvent& event) {
      if (event.kind == HostEvent::ROW_STATUS && event.state == VoGridCellRenderCommandEvent::STATE_PROGRESS &&
          onProgress)
        onProgress(++reports);
    });
    wxString path = wxString::FromUTF8(file);
    wxArrayString info = theProductHooks.rowInfo(path);
    ASSERT_FALSE(info.empty()) << file;
    wxArrayInt rows;
    rows.push_back(host.AddRow(path, MakeRowCells(*kind, info, *k.type ? wxString(k.type) : wxString(kind->outputType))));
    int statusColumn = StatusColumnOf(*kind);
    SetStatusColumnSource([statusColumn] { return statusColumn; });
    theConversionState = CONVERSION_RUNNING;
    ConversionThreadInit(&rows);
    ConversionThreadEntry(&rows);
    ConversionThreadExit(&rows);
    SetConversionHost(nullptr);
    questions_.clear();
    for (const HostMessage& message : host.Messages())
      if (message.style & wxYES_NO) questions_.push_back(ToServiceText(message.text));
  }

  // The corpus file copied to `to`; the copy's path.
  std::string Place(const char* corpusFile, const std::string& to) const {
    std::filesystem::copy_file(CORPUS + corpusFile, to, std::filesystem::copy_options::overwrite_existing);
    return to;
  }
  std::string Log() const { return ReadFile(ToServiceText(GetLogFilePath())); }
  bool Finished() const { return Log().find("Finished [] [0]") != std::string::npos; }
  bool Failed() const { return Log().find("Fail [") != std::string::npos; }
  // Whether a question asked about `path`.
  bool Asked(const std::string& path) const {
    for (const std::string& question : questions_)
      if (question.find(" " + path + " ") != std::string::npos) return true;
    return false;
  }

  // Until a file made now has a later change time than `path`: the clock
  // of file times moves in steps, so a file made in the same step would
  // seem to be as old.
  void WaitUntilTheClockPasses(const std::string& path) const {
    struct stat earlier, probe;
    ASSERT_EQ(0, lstat(path.c_str(), &earlier));
    const std::string probePath = root_ / "clock-probe";
    for (;;) {
      WriteFile(probePath, "");
      ASSERT_EQ(0, lstat(probePath.c_str(), &probe));
      if (probe.st_ctim.tv_sec != earlier.st_ctim.tv_sec ? probe.st_ctim.tv_sec > earlier.st_ctim.tv_sec
                                                         : probe.st_ctim.tv_nsec > earlier.st_ctim.tv_nsec)
        break;
      usleep(1000);
    }
  }

  // The output's names in the output folder.
  std::string Output(const UserKind& k) const { return out_ + "/book" + k.outputExt; }
  std::string FolderOf(const UserKind& k) const {
    switch (k.folder) {
      case Folder::kOutput:
      case Folder::kChm: return out_ + "/book";
      case Folder::kFiles: return out_ + "/book_files";
      case Folder::kNone: break;
    }
    return "";
  }

  TempFolder root_;
  const std::string out_ = root_ / "out";
  std::vector<std::string> questions_;
};

class EveryKind : public UserFiles, public ::testing::WithParamInterface<UserKind> {};

// The source lies in the output folder or, where the output has a folder, in
// a folder of the user's at that name (the D/report/report.pdf) with
// the user's notes; every question about the output's own name is answered
// Yes. Whatever the user had is still there, byte for byte.
TEST_P(EveryKind, LeavesTheUsersFilesBesideAndInside) {
  const UserKind& k = GetParam();
  const std::string folder = FolderOf(k);
  if (!folder.empty()) {
    ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
    WriteFile(folder + "/notes.txt", NOTES);
  }
  // A CHM inside its own output folder is refused: it lies beside.
  const bool sourceInside = !folder.empty() && k.folder != Folder::kChm;
  const std::string source = Place(k.input, (sourceInside ? folder : out_) + "/book" + k.inputExt);
  WriteFile(out_ + "/notes.txt", NOTES);
  const std::string before = ReadFile(source);

  // A folder of the user's beside the CHM's page is asked about; No keeps it.
  Run(k, source, k.folder == Folder::kChm ? std::set<std::string>{folder} : std::set<std::string>());
  EXPECT_EQ(ReadFile(source), before);
  EXPECT_EQ(ReadFile(out_ + "/notes.txt"), NOTES);
  if (!folder.empty()) {
    EXPECT_EQ(ReadFile(folder + "/notes.txt"), NOTES);
  }
  switch (k.folder) {
    case Folder::kChm:
      EXPECT_TRUE(Asked(folder)) << Log();
      EXPECT_FALSE(Finished()) << Log();
      EXPECT_EQ(Names(folder), (std::set<std::string>{"notes.txt"}));
      EXPECT_FALSE(Exists(Output(k)));
      break;
    case Folder::kOutput:
      EXPECT_TRUE(Finished()) << Log();
      EXPECT_EQ(Names(folder), (std::set<std::string>{"notes.txt", "book.pdf", "1.png", "2.png", "3.png", "4.png"}));
      break;
    case Folder::kFiles: {
      EXPECT_TRUE(Finished()) << Log();
      EXPECT_FALSE(Asked(folder));
      // The page's images went into the folder as it is, beside the user's files.
      std::set<std::string> names = Names(folder);
      EXPECT_GT(names.size(), 2u);
      EXPECT_EQ(names.count("notes.txt") + names.count("book.pdf"), 2u);
      EXPECT_TRUE(IsFile(Output(k)));
      break;
    }
    case Folder::kNone:
      EXPECT_TRUE(Finished()) << Log();
      EXPECT_TRUE(IsFile(Output(k)));
      break;
  }
  EXPECT_FALSE(Failed()) << Log();
}

INSTANTIATE_TEST_SUITE_P(UserFiles, EveryKind, ::testing::ValuesIn(Kinds()),
                         [](const ::testing::TestParamInfo<UserKind>& info) { return std::string(info.param.name); });

// An existing pages folder keeps what is not a page; the pages of this type
// that an earlier run of a longer document left past the new last page go.
TEST_F(UserFiles, PagesOfALongerDocumentGoAndOtherFilesStay) {
  const UserKind& k = KindNamed("PdfToImages");
  const std::string source = out_ + "/book.pdf";
  Run(k, Place("pdf/report-libreoffice.pdf", source));
  ASSERT_TRUE(Finished()) << Log();
  const std::string folder = out_ + "/book";
  ASSERT_EQ(Names(folder).size(), 8u);
  const std::string firstBefore = ReadFile(folder + "/1.png");
  WriteFile(folder + "/notes.txt", NOTES);
  WriteFile(folder + "/1.jpg", NOTES);
  WriteFile(folder + "/09.png", NOTES);
  ASSERT_EQ(0, mkdir((folder + "/12.png").c_str(), 0755));

  Run(k, Place("pdf/report-groff-ghostscript.pdf", source));
  EXPECT_TRUE(Asked(folder));
  EXPECT_TRUE(Finished()) << Log();
  // Only what the earlier run wrote past the four pages is gone; a folder
  // and names the engine never writes stay.
  EXPECT_EQ(Names(folder), (std::set<std::string>{"1.png", "2.png", "3.png", "4.png", "notes.txt", "1.jpg",
                                                  "09.png", "12.png"}));
  EXPECT_NE(ReadFile(folder + "/1.png"), firstBefore);
  EXPECT_EQ(ReadFile(folder + "/notes.txt"), NOTES);
}

// The page's own files folder goes with the old page when the new page has
// none; a files folder that also holds the user's files stays.
TEST_F(UserFiles, APagesOwnFilesFolderGoesWithItAndNoOther) {
  const UserKind& k = KindNamed("PdfToHtml");
  const std::string source = out_ + "/book.pdf", files = out_ + "/book_files";
  for (bool usersFileInside : {false, true}) {
    Run(k, Place("pdf/images-libreoffice.pdf", source));
    ASSERT_TRUE(Finished()) << Log();
    ASSERT_TRUE(IsDir(files));
    if (usersFileInside) WriteFile(files + "/notes.txt", NOTES);
    Run(k, Place("pdf/report-libreoffice.pdf", source));
    EXPECT_TRUE(Asked(out_ + "/book.html"));
    EXPECT_FALSE(Failed()) << Log();
    EXPECT_EQ(IsDir(files), usersFileInside);
    if (usersFileInside) {
      EXPECT_EQ(ReadFile(files + "/notes.txt"), NOTES);
    }
    EXPECT_EQ(ReadFile(source), ReadFile(CORPUS + "pdf/report-libreoffice.pdf"));
  }
  // A link at the name is no page's folder either: it stays, and so does
  // what it points at.
  std::filesystem::remove_all(files);
  const std::string elsewhere = root_ / "elsewhere";
  ASSERT_EQ(0, mkdir(elsewhere.c_str(), 0755));
  WriteFile(elsewhere + "/notes.txt", NOTES);
  ASSERT_EQ(0, symlink(elsewhere.c_str(), files.c_str()));
  Run(k, source);
  EXPECT_TRUE(Finished()) << Log();
  struct stat st;
  EXPECT_TRUE(lstat(files.c_str(), &st) == 0 && S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadFile(elsewhere + "/notes.txt"), NOTES);
}

// A folder of the user's at the CHM's folder name is replaced only after
// its own question; an earlier output of the same page needs only the page's
// until something is put into it or changed there.
TEST_F(UserFiles, TheChmFolderIsReplacedOnlyWhenAgreed) {
  const UserKind& k = KindNamed("ChmToHtml");
  const std::string source = Place(k.input, out_ + "/book.chm"), folder = out_ + "/book";
  ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
  WriteFile(folder + "/notes.txt", NOTES);
  // A page of the user's at the page's name: both are asked about.
  WriteFile(Output(k), NOTES);
  Run(k, source);
  EXPECT_TRUE(Asked(Output(k)));
  EXPECT_TRUE(Asked(folder));
  EXPECT_TRUE(Finished()) << Log();
  EXPECT_FALSE(Exists(folder + "/notes.txt"));
  EXPECT_TRUE(IsFile(folder + "/frame.html"));
  const std::string page = ReadFile(Output(k));

  // Again: the folder is that page's output now.
  Run(k, source);
  EXPECT_EQ(questions_.size(), 1u);
  EXPECT_TRUE(Asked(Output(k)));
  EXPECT_EQ(ReadFile(Output(k)), page);
  EXPECT_EQ(ReadFile(source), ReadFile(CORPUS + k.input));

  // A file of the user's put into it later: the folder is named in a
  // question of its own. No leaves the page, the folder and the file as
  // they were; Yes replaces the folder.
  WaitUntilTheClockPasses(Output(k));
  WriteFile(folder + "/mine-in-output.txt", NOTES);
  const std::set<std::string> held = Names(folder);
  std::filesystem::remove(ToServiceText(GetLogFilePath()));
  Run(k, source, {folder});
  EXPECT_EQ(questions_.size(), 2u);
  EXPECT_TRUE(Asked(Output(k)));
  EXPECT_TRUE(Asked(folder));
  EXPECT_FALSE(Finished()) << Log();
  EXPECT_EQ(Names(folder), held);
  EXPECT_EQ(ReadFile(folder + "/mine-in-output.txt"), NOTES);
  EXPECT_EQ(ReadFile(Output(k)), page);
  Run(k, source);
  EXPECT_TRUE(Asked(folder));
  EXPECT_TRUE(Finished()) << Log();
  EXPECT_FALSE(Exists(folder + "/mine-in-output.txt"));
  // A file changed in it is the user's work too.
  WaitUntilTheClockPasses(Output(k));
  WriteFile(folder + "/frame.html", NOTES);
  Run(k, source, {folder});
  EXPECT_TRUE(Asked(folder));
  EXPECT_EQ(ReadFile(folder + "/frame.html"), NOTES);
}

// What happens to the output folder while an output is written, at one of
// the writer's reports.
enum class Meddle {
  kEmptied,  // every file below it removed, its folders left (rm -rf losing the race to the writer)
  kRemoved,  // removed whole
  kRenamed,  // renamed
};

void RemoveFilesBelow(const std::string& folder) {
  std::error_code none;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, none))
    if (!entry.is_directory(none)) files.push_back(entry.path());
  for (const auto& file : files) std::filesystem::remove(file, none);
}

struct MeddleCase {
  const char* name;
  const char* kind;
  Meddle meddle;
  bool existing;    // the pages folder is there before, holding the user's notes
  int atReport = 3;  // the writer's report it happens at
};

void PrintTo(const MeddleCase& c, std::ostream* os) { *os << c.name; }

class Meddled : public UserFiles, public ::testing::WithParamInterface<MeddleCase> {};

// The row fails; nothing of the output is put in place, and nothing it did
// not make is removed.
TEST_P(Meddled, FailsTheRowAndCommitsNothing) {
  const MeddleCase& c = GetParam();
  const UserKind& k = KindNamed(c.kind);
  const std::string inputs = root_ / "in", moved = root_ / "moved";
  ASSERT_EQ(0, mkdir(inputs.c_str(), 0755));
  const std::string source = Place(k.input, inputs + "/book" + k.inputExt);
  const std::string folder = out_ + "/book";
  if (c.existing) {
    ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
    WriteFile(folder + "/notes.txt", NOTES);
  }
  Run(k, source, {}, [&](int report) {
    if (report != c.atReport) return;
    switch (c.meddle) {
      case Meddle::kEmptied: RemoveFilesBelow(out_); break;
      case Meddle::kRemoved: std::filesystem::remove_all(out_); break;
      case Meddle::kRenamed: ASSERT_EQ(0, rename(out_.c_str(), moved.c_str())); break;
    }
  });
  EXPECT_TRUE(Failed()) << Log();
  EXPECT_FALSE(Finished()) << Log();
  const std::string now = c.meddle == Meddle::kRenamed ? moved : out_;
  std::set<std::string> left = Exists(now + "/book") ? Names(now + "/book") : std::set<std::string>();
  if (c.meddle == Meddle::kRenamed && c.existing) {
    EXPECT_EQ(left, (std::set<std::string>{"notes.txt"}));
  } else {
    EXPECT_TRUE(left.empty()) << left.size();
  }
  // No other part of the output, nor a staging folder, beside it.
  std::set<std::string> beside = Exists(now) ? Names(now) : std::set<std::string>();
  beside.erase("book");
  EXPECT_TRUE(beside.empty()) << *beside.begin();
  EXPECT_EQ(ReadFile(source), ReadFile(CORPUS + k.input));
}

INSTANTIATE_TEST_SUITE_P(WhileWritten, Meddled,
                         ::testing::Values(MeddleCase{"PagesEmptied", "PdfToImages", Meddle::kEmptied, false},
                                           MeddleCase{"PagesInTheirFolderEmptied", "PdfToImages", Meddle::kEmptied,
                                                      true},
                                           MeddleCase{"PagesInTheirFolderRemoved", "PdfToImages", Meddle::kRemoved,
                                                      true},
                                           MeddleCase{"PagesRenamed", "PdfToImages", Meddle::kRenamed, false},
                                           MeddleCase{"PagesInTheirFolderRenamed", "PdfToImages", Meddle::kRenamed,
                                                      true},
                                           MeddleCase{"ChmEmptied", "ChmToHtml", Meddle::kEmptied, false},
                                           MeddleCase{"ChmOverAFolderEmptied", "ChmToHtml", Meddle::kEmptied, true},
                                           MeddleCase{"ChmRemoved", "ChmToHtml", Meddle::kRemoved, false},
                                           MeddleCase{"ChmRenamed", "ChmToHtml", Meddle::kRenamed, false},
                                           MeddleCase{"ChmOverAFolderRenamed", "ChmToHtml", Meddle::kRenamed, true},
                                           MeddleCase{"TextRenamed", "PdfToText", Meddle::kRenamed, false},
                                           MeddleCase{"WordRenamed", "PdfToWord", Meddle::kRenamed, false},
                                           MeddleCase{"PageRenamed", "PdfToHtml", Meddle::kRenamed, false},
                                           MeddleCase{"BookRenamed", "PdfToEpub", Meddle::kRenamed, false},
                                           MeddleCase{"MobiBookRenamed", "MobiToEpub", Meddle::kRenamed, false},
                                           MeddleCase{"TextBookRenamed", "TxtToEpub", Meddle::kRenamed, false, 1},
                                           MeddleCase{"WordBookRenamed", "WordToEpub", Meddle::kRenamed, false}),
                         [](const ::testing::TestParamInfo<MeddleCase>& info) { return std::string(info.param.name); });

}  // namespace
