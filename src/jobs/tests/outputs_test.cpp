// Every kind that writes files, on corpus files through its real loop, steps
// and services: an output is whole or absent. An old output stays as it was
// when the new one fails (a failing input, a write failure); a link at the
// output's name is replaced by a real output and its target left alone; a
// removed output folder fails the row; a name of 251 bytes converts; a run
// killed before its output is in place leaves nothing under the final name,
// only a staging folder that the next run removes; a run killed before or
// after any move of its commit, on a disk with an exchange and on one
// without, leaves the old output whole or, once the next maker there has
// finished the commit forward, the new one whole; a staged entry that
// vanished fails the row and keeps the old output; a replaced output keeps
// its mode; a user's entry named like ours survives. For the kinds whose
// output has several entries, on /tmp and on exFAT through FUSE: a commit
// killed at each move loses to the newer run that follows it (or that was
// held before its own commit meanwhile) and to the user's edit and own
// file, and the sweep two days on leaves no folder of ours.
//
// Each run is a child process, so that one can be killed, have its output
// folder removed at a chosen moment, or be held to a file size. The faults
// come from the tests' seam (staging_faults.c), preloaded.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "common/paths.h"
#include "common/staged_output.h"
#include "core/app_events.h"
#include "core/app_util.h"
#include "core/daily_log.h"
#include "core/service_text.h"
#include "core/tests/temp_home.h"
#include "epubcheck.h"
#include "exfat_disk.h"
#include "jobs/conversion_host.h"
#include "jobs/conversion_thread.h"
#include "jobs/ferrule_process.h"
#include "jobs/headless_conversion_host.h"
#include "jobs/kind_table.h"
#include "jobs/process_values.h"
#include "staging_faults.h"
#include "test_folder.h"

namespace {

const std::string CORPUS = std::string(CONVERTER_CORPUS_DIR) + "/";

const bool thePreloaded = staging_faults::PreloadSelf(STAGING_FAULTS_LIBRARY);

struct OutputKind {
  const char* name;
  const char* kind;       // in the kind table
  const char* good;       // a corpus file that converts
  const char* bad;        // one that fails (empty: a file that does not exist)
  const char* inputExt;   // of the test's copy of the input
  const char* outputExt;  // of the output ("" for a folder of pages)
  bool merged;            // one book of the rows, named "merged"
  bool folder;            // the output is a folder
  const char* beside;     // the output's other entry: the name + this
  const char* type;       // the rows' output type (empty: the kind's first)
};

// The kinds whose output has more than one entry.
std::vector<OutputKind> MultiEntryKinds();

const std::vector<OutputKind>& Kinds() {
  static const std::vector<OutputKind> kinds = {
      {"MobiToEpub", "mobi-epub", "mobi/book-mobi6-palmdoc.prc", "mobi/bad-header-type-creator.mobi", ".mobi",
       ".epub", false, false, "", ""},
      {"TxtToEpub", "txt-epub", "txt/windows-1252.txt", "", ".txt", ".epub", false, false, "", ""},
      {"HtmlToEpub", "html-epub", "html/broken-markup.html", "", ".html", ".epub", false, false, "", ""},
      {"HtmlMerged", "html-epub", "html/broken-markup.html", "", ".html", ".epub", true, false, "", ""},
      {"WordToEpub", "word-epub", "docx/merge-part-1.docx", "docx/not-a-zip.docx", ".docx", ".epub", false, false,
       "", ""},
      {"WordMerged", "word-epub", "docx/merge-part-1.docx", "docx/not-a-zip.docx", ".docx", ".epub", true, false,
       "", ""},
      {"ChmToHtml", "chm-html", "chm/manual-nested-toc.chm", "chm/corrupt-truncated.chm", ".chm", ".html", false,
       false, "/", ""},
      {"PdfToEpub", "pdf-epub", "pdf/report-libreoffice.pdf", "hostile/pdf-page-count-lies.pdf", ".pdf", ".epub",
       false, false, "", ""},
      {"PdfToEpubByImages", "pdf-epub", "pdf/report-libreoffice.pdf", "hostile/pdf-page-count-lies.pdf", ".pdf",
       ".epub", false, false, "", "Image Mode"},
      {"PdfToEpubDocumentList", "pdf-epub-doc", "pdf/report-libreoffice.pdf", "hostile/pdf-page-count-lies.pdf",
       ".pdf", ".epub", false, false, "", ""},
      {"PdfToHtml", "pdf-html", "pdf/images-libreoffice.pdf", "hostile/pdf-page-count-lies.pdf", ".pdf", ".html",
       false, false, "_files", ""},
      {"PdfToImages", "pdf-image", "pdf/report-libreoffice.pdf", "hostile/pdf-page-count-lies.pdf", ".pdf", "",
       false, true, "", ""},
      {"PdfToText", "pdf-text", "pdf/report-libreoffice.pdf", "hostile/pdf-page-count-lies.pdf", ".pdf", ".txt",
       false, false, "", ""},
      {"PdfToWord", "pdf-word", "pdf/report-libreoffice.pdf", "hostile/pdf-page-count-lies.pdf", ".pdf", ".docx",
       false, false, "", ""},
      {"MobiToPdf", "mobi-pdf", "mobi/book-mobi6-palmdoc.prc", "mobi/bad-header-type-creator.mobi", ".mobi", ".pdf",
       false, false, "", ""},
  };
  return kinds;
}

std::vector<OutputKind> MultiEntryKinds() {
  std::vector<OutputKind> kinds;
  for (const OutputKind& k : Kinds())
    if (*k.beside || k.folder) kinds.push_back(k);
  return kinds;
}

const OutputKind& KindNamed(const std::string& name) {
  for (const OutputKind& k : Kinds())
    if (name == k.name) return k;
  return Kinds().front();
}

// The user's entries named like ours: a folder holding a finished output of
// theirs, and a file.
const char kLookAlikeFolder[] = ".cvtmp-0badcafe-00000000-12345678";
const char kLookAlikeFile[] = ".cvtmp-00000001-00000002-00000003";

void PrintTo(const OutputKind& k, std::ostream* os) { *os << k.name; }

enum Case {
  kFailingInput,
  kWriteFailure,
  kLinkAtName,
  kRemovedFolder,
  kLongName,
  kDeepFolder,
  kKilled,
  kKilledInCommit,
  kKilledInCommitNoExchange,
  kVanished,
  kVanishedNoExchange,
  kModeKept,
  kLookAlikeSurvives,
  kNewerWinsAfterAKill,
  kNewerWinsHeldBeforeAKill,
  kNewerWinsAfterAKillOnExfat,
  kNewerWinsHeldBeforeAKillOnExfat,
  kKilledOnExfatLeavesNothingOfOurs,
};
const char* const kCaseNames[] = {"FailingInputKeepsTheOld",
                                  "WriteFailureKeepsTheOld",
                                  "LinkAtTheNameIsReplaced",
                                  "RemovedFolderFails",
                                  "LongNameConverts",
                                  "DeepFolderConverts",
                                  "KilledLeavesNothing",
                                  "KilledInTheCommitLeavesOneWhole",
                                  "KilledInTheCommitWithoutExchangeLeavesOneWhole",
                                  "VanishedEntryFailsAndKeepsTheOld",
                                  "VanishedEntryWithoutExchangeFailsAndKeepsTheOld",
                                  "ReplacedOutputKeepsItsMode",
                                  "EntryNamedLikeOursSurvives",
                                  "NewerOutputAndUsersThingsWinOverACommitKilledBefore",
                                  "NewerOutputAndUsersThingsWinOverACommitKilledWhileItWasHeld",
                                  "OnExfatNewerOutputAndUsersThingsWinOverACommitKilledBefore",
                                  "OnExfatNewerOutputAndUsersThingsWinOverACommitKilledWhileItWasHeld",
                                  "OnExfatKillsLeaveNothingOfOurs"};

// What the child does besides converting: the seam's faults, and a removal
// of the output folder at the first progress report.
struct Trigger {
  Trigger(std::string clauses = "", bool removesFolder = false)
      : faults(std::move(clauses)), removeFolder(removesFolder) {}
  std::string faults;
  bool removeFolder = false;
  int answer = 0;         // to every question (wxYES, wxNO); 0: the host's own
  std::string questions;  // a file each question asked is added to
};

std::string theRemovedFolder;

void RemoveOutputFolder() {
  if (!theRemovedFolder.empty()) common::RemoveTree(theRemovedFolder);
  theRemovedFolder.clear();
}

// The kind over the files, in this process, as the program runs it; 1 when a
// row failed.
int ConvertHere(const OutputKind& k, const std::vector<std::string>& files, const std::string& out,
                const std::string& mergedName, const Trigger& trigger, rlim_t limit) {
  const KindEntry* kind = FindKind(k.kind);
  if (!kind) return 10;
  KindServices services(k.kind);
  HeadlessConversionHost host;
  host.UseCustomDir(wxString::FromUTF8(out));
  theMergeOutput = k.merged;
  host.SetMergedName(wxString::FromUTF8(mergedName));
  theWordInstalled = 0;
  theProductHooks = kind->hooks;
  SetConversionHost(&host);
  if (trigger.answer) {
    host.SetMessageAnswer([&trigger](const HostMessage& message) {
      if (!(message.style & wxYES_NO)) return static_cast<int>(wxOK);
      std::ofstream(trigger.questions, std::ios::app) << message.text.utf8_string() << "\n";
      return trigger.answer;
    });
  }
  int failed = 0;
  if (trigger.removeFolder) theRemovedFolder = out;
  const bool removeFolder = trigger.removeFolder;
  host.SetEventObserver([&failed, removeFolder](const HostEvent& event) {
    if (event.kind != HostEvent::ROW_STATUS) return;
    if (event.state == VoGridCellRenderCommandEvent::STATE_FAILED) ++failed;
    // During the run: at its first report, or when its output is staged.
    if (event.state == VoGridCellRenderCommandEvent::STATE_PROGRESS && removeFolder) RemoveOutputFolder();
  });
  staging_faults::Set(trigger.faults);
  umask(022);
  // The program's folder: the stage's, with its Template and ferrule.
  AppUtil::SetProgramDir(CONVERTER_STAGE_DIR "/bin");
  wxArrayInt rows;
  for (const std::string& file : files) {
    wxString path = wxString::FromUTF8(file);
    wxArrayString info = theProductHooks.rowInfo(path);
    if (info.empty()) return 11;
    std::vector<wxString> cells = MakeRowCells(*kind, info, *k.type ? wxString(k.type) : wxString(kind->outputType));
    rows.push_back(host.AddRow(path, cells));
  }
  int statusColumn = StatusColumnOf(*kind);
  SetStatusColumnSource([statusColumn] { return statusColumn; });
  theConversionState = CONVERSION_RUNNING;
  {
    std::unique_ptr<FileSizeLimit> held;
    if (limit) held.reset(new FileSizeLimit(limit));
    ConversionThreadInit(&rows);
    ConversionThreadEntry(&rows);
    ConversionThreadExit(&rows);
  }
  SetConversionHost(nullptr);
  return failed ? 1 : 0;
}

struct ChildEnd {
  bool killed = false;
  int exitCode = -1;
};

ChildEnd ConvertInChild(const OutputKind& k, const std::vector<std::string>& files, const std::string& out,
                        const std::string& mergedName, const Trigger& trigger = {}, rlim_t limit = 0) {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) _exit(ConvertHere(k, files, out, mergedName, trigger, limit));
  ChildEnd end;
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return end;
  end.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  if (WIFEXITED(status)) end.exitCode = WEXITSTATUS(status);
  return end;
}

// Our staging folders in a folder (not the user's look-alikes).
int Temporaries(const std::string& folder) {
  int n = 0;
  std::error_code none;
  for (const auto& entry : std::filesystem::directory_iterator(folder, none)) {
    const std::string name = entry.path().filename().string();
    n += common::IsTemporaryName(name) && name != kLookAlikeFolder && name != kLookAlikeFile;
  }
  return n;
}

bool IsLink(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}


class Outputs : public TempHome, public ::testing::WithParamInterface<std::tuple<OutputKind, Case>> {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    for (const std::string& folder : {in_, out_, outside_}) ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
  }

  // The input copied as stem + its extension; its path.
  std::string Input(const char* corpusFile, const std::string& stem) const {
    std::string to = in_ + "/" + stem + kind().inputExt;
    if (*corpusFile) std::filesystem::copy_file(CORPUS + corpusFile, to);
    return to;
  }
  const OutputKind& kind() const { return std::get<0>(GetParam()); }
  // The output's entries for a base name: its name, then the entry beside it.
  std::vector<std::string> Entries(const std::string& base) const {
    std::vector<std::string> entries = {base + kind().outputExt};
    std::string beside = kind().beside;
    if (beside == "/") entries.push_back(base);
    else if (!beside.empty()) entries.push_back(base + beside);
    return entries;
  }
  bool IsFolderEntry(size_t i) const { return i > 0 || kind().folder; }
  std::string Log() const { return ReadFile(ToServiceText(GetLogFilePath())); }

  // An old output at every entry: a file "old", or a folder holding 99.png.
  void PlaceOld(const std::vector<std::string>& entries) const {
    for (size_t i = 0; i < entries.size(); ++i) {
      std::string path = out_ + "/" + entries[i];
      if (IsFolderEntry(i)) {
        ASSERT_EQ(0, mkdir(path.c_str(), 0755));
        WriteFile(path + "/99.png", "old");
      } else {
        WriteFile(path, "old");
      }
    }
  }
  void ExpectOld(const std::vector<std::string>& entries) const {
    for (size_t i = 0; i < entries.size(); ++i) {
      std::string path = out_ + "/" + entries[i];
      if (IsFolderEntry(i)) {
        EXPECT_EQ(ReadFile(path + "/99.png"), "old") << entries[i];
        int n = 0;
        std::error_code none;
        for (const auto& entry : std::filesystem::directory_iterator(path, none)) n += !entry.path().empty();
        EXPECT_EQ(n, 1) << entries[i];
      } else {
        EXPECT_EQ(ReadFile(path), "old") << entries[i];
      }
    }
  }
  void ExpectNew(const std::vector<std::string>& entries) const {
    ASSERT_TRUE(IsFolderEntry(0) ? IsDir(out_ + "/" + entries[0]) : IsFile(out_ + "/" + entries[0])) << entries[0];
    EXPECT_FALSE(IsLink(out_ + "/" + entries[0]));
    if (!IsFolderEntry(0)) {
      EXPECT_NE(ReadFile(out_ + "/" + entries[0]), "old");
    }
    if (kind().folder) {
      EXPECT_FALSE(Exists(out_ + "/" + entries[0] + "/99.png"));
    }
    if (std::string(kind().outputExt) == ".epub") {
      // epubcheck's report goes beside the book, under a longer name.
      std::string book = root_ / "check.epub";
      ASSERT_EQ(0, link((out_ + "/" + entries[0]).c_str(), book.c_str()));
      ExpectValidEpub(book);
      unlink(book.c_str());
    }
  }

  // The modes of the entries there.
  void ExpectModes(const std::vector<std::string>& entries, mode_t file, mode_t folder) const {
    for (size_t i = 0; i < entries.size(); ++i) {
      struct stat st;
      if (lstat((out_ + "/" + entries[i]).c_str(), &st) != 0) continue;
      EXPECT_EQ(st.st_mode & 07777, IsFolderEntry(i) ? folder : file) << entries[i];
    }
  }

  // Whether the old output's folder at entry i is taken as the user's: the
  // pages folder, and a page's files folder that the old page does not name,
  // take the new files beside what they hold.
  bool IsUserFolder(size_t i) const { return kind().folder ? i == 0 : std::string(kind().beside) == "_files" && i == 1; }
  // Where the commit of the output's entries moves them.
  std::string CommitFolder(const std::vector<std::string>& entries) const {
    return kind().folder ? out_ + "/" + entries[0] : out_;
  }
  int Count(const std::string& folder) const {
    int n = 0;
    std::error_code none;
    for (const auto& entry : std::filesystem::directory_iterator(folder, none)) n += !entry.path().empty();
    return n;
  }

  // Whether every entry holds the old output, as PlaceOld made it (a user's
  // folder keeps its file, and holds no new pages).
  bool IsOld(const std::vector<std::string>& entries) const {
    for (size_t i = 0; i < entries.size(); ++i) {
      std::string path = out_ + "/" + entries[i];
      if (!IsFolderEntry(i)) {
        if (ReadFile(path) != "old") return false;
        continue;
      }
      if (ReadFile(path + "/99.png") != "old") return false;
      if ((!IsUserFolder(i) || kind().folder) && Count(path) != 1) return false;
    }
    return true;
  }
  // Whether every entry holds the new output (one beside the first may be
  // absent, when the new output has none; a user's folder keeps its file).
  bool IsNew(const std::vector<std::string>& entries) const {
    for (size_t i = 0; i < entries.size(); ++i) {
      std::string path = out_ + "/" + entries[i];
      if (i > 0 && !Exists(path)) continue;
      if (!IsFolderEntry(i)) {
        if (!IsFile(path) || ReadFile(path) == "old") return false;
      } else if (kind().folder) {
        // New pages; the old 99.png is a page past the document's end, which goes.
        if (Count(path) - Exists(path + "/99.png") < 1) return false;
      } else if (IsUserFolder(i)) {
        if (ReadFile(path + "/99.png") != "old") return false;
      } else if (!IsDir(path) || Exists(path + "/99.png")) {
        return false;
      }
    }
    return true;
  }
  std::string Describe(const std::vector<std::string>& entries) const {
    std::string text;
    for (size_t i = 0; i < entries.size(); ++i) {
      std::string path = out_ + "/" + entries[i];
      text += entries[i] + ": " +
              (!Exists(path) ? "absent"
               : IsFolderEntry(i) ? (Exists(path + "/99.png") ? "old folder" : "new folder")
               : ReadFile(path) == "old" ? "old" : "new") + "; ";
    }
    return text;
  }

  // Folders of 250 bytes in the output folder, down to one where the path of
  // the output's longest entry is 4,095 bytes, the longest a path may be.
  void GoDeep(const std::vector<std::string>& entries) {
    size_t longest = 0;
    for (const std::string& entry : entries) longest = std::max(longest, entry.size());
    while (out_.size() + 1 + 250 + 1 + longest < 4095) {
      out_ += "/" + std::string(250, 'd');
      ASSERT_EQ(0, mkdir(out_.c_str(), 0755)) << out_.size();
    }
    out_ += "/" + std::string(4095 - out_.size() - 2 - longest, 'e');
    ASSERT_EQ(0, mkdir(out_.c_str(), 0755));
    ASSERT_EQ(out_.size() + 1 + longest, 4095u);
  }

  void PlaceLookAlikes() const {
    ASSERT_EQ(0, mkdir((out_ + "/" + kLookAlikeFolder).c_str(), 0755));
    for (const char* page : {"1.png", "2.png"}) WriteFile(out_ + "/" + kLookAlikeFolder + "/" + page, "user's");
    WriteFile(out_ + "/" + kLookAlikeFile, "user's");
  }
  void ExpectLookAlikes() const {
    EXPECT_EQ(ReadFile(out_ + "/" + kLookAlikeFolder + "/1.png"), "user's");
    EXPECT_EQ(ReadFile(out_ + "/" + kLookAlikeFolder + "/2.png"), "user's");
    EXPECT_EQ(Count(out_ + "/" + kLookAlikeFolder), 2);
    EXPECT_EQ(ReadFile(out_ + "/" + kLookAlikeFile), "user's");
  }
  // The output's folder where the user keeps a file of their own, and the
  // file of the output they edit.
  std::string UsersFolder(const std::vector<std::string>& entries) const {
    return out_ + "/" + (kind().folder ? entries[0] : entries[1]);
  }
  std::string EditedFile(const std::vector<std::string>& entries) const {
    if (!kind().folder) return out_ + "/" + entries[0];
    std::vector<std::string> pages;
    std::error_code none;
    for (const auto& entry : std::filesystem::directory_iterator(out_ + "/" + entries[0], none))
      if (entry.path().filename() != "99.png") pages.push_back(entry.path().string());
    std::sort(pages.begin(), pages.end());
    return pages.empty() ? out_ + "/" + entries[0] + "/none" : pages.front();
  }
  // A run of another kind into the folder, two days on: it sweeps what a
  // dead maker left once its age has passed.
  void RunAnotherKindLater() const {
    const OutputKind& text = KindNamed("PdfToText");
    const std::string other = in_ + "/other.pdf";
    std::error_code none;
    std::filesystem::copy_file(CORPUS + text.good, other, std::filesystem::copy_options::skip_existing, none);
    ChildEnd end = ConvertInChild(text, {other}, out_, "merged", {"clock-ahead:172800"});
    EXPECT_EQ(end.exitCode, 0) << Log();
  }

  // Killed at each move of its commit, then a newer run finished (after it,
  // or held just before its commit while the first was killed), then the
  // user's edit and a file of their own, then a run of another kind once
  // the dead folder's age has passed: the newer output and the user's
  // things stay, and nothing of ours remains.
  void NewerWins(const std::vector<std::string>& named, const std::string& merged, bool held) {
    const OutputKind& k = kind();
    const std::string input = Input(k.good, "book");
    const std::string mark = root_ / "killed", heldFile = common::FolderOf(out_) + "/held-lock";
    bool ended = false;
    int kills = 0;
    for (int move = 1, after = 0; !ended && move < 40; after = !after, move += !after) {
      SCOPED_TRACE((after ? "killed after move " : "killed before move ") + std::to_string(move));
      common::RemoveTree(out_);
      ASSERT_EQ(0, mkdir(out_.c_str(), 0755));
      PlaceOld(named);
      PlaceLookAlikes();
      unlink(mark.c_str());
      pid_t newer = -1;
      if (held) {
        // The newer run stages, and is held just before its commit.
        std::fflush(nullptr);
        newer = fork();
        if (newer == 0) _exit(ConvertHere(k, {input}, out_, merged, {"hold-lock:2:" + out_}, 0));
        ASSERT_GT(newer, 0);
        while (!Exists(heldFile)) {
          int status = 0;
          ASSERT_NE(waitpid(newer, &status, WNOHANG), newer) << "the newer run ended before its commit";
          usleep(1000);
        }
      }
      ChildEnd first = ConvertInChild(k, {input}, out_, merged,
                                      {"mark:" + mark + ";" + (after ? "kill-after:" : "kill-before:") +
                                       std::to_string(move) + ":" + CommitFolder(named)});
      const bool killed = Exists(mark);
      if (!killed) {
        EXPECT_EQ(first.exitCode, 0) << Log();
        ended = true;
      }
      kills += killed;
      if (held) {
        ASSERT_EQ(0, unlink(heldFile.c_str()));
        int status = 0;
        ASSERT_EQ(waitpid(newer, &status, 0), newer);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Log();
      } else if (killed) {
        EXPECT_EQ(ConvertInChild(k, {input}, out_, merged).exitCode, 0) << Log();
      }
      EXPECT_TRUE(IsNew(named)) << Describe(named);
      const std::string edited = EditedFile(named), notes = UsersFolder(named) + "/my-notes.txt";
      ASSERT_TRUE(IsFile(edited)) << edited;
      WriteFile(edited, "the user's edit");
      WriteFile(notes, "mine");
      RunAnotherKindLater();
      EXPECT_EQ(ReadFile(edited), "the user's edit");
      EXPECT_EQ(ReadFile(notes), "mine");
      EXPECT_TRUE(IsNew(named)) << Describe(named);
      ExpectLookAlikes();
      EXPECT_EQ(Temporaries(out_), 0);
      EXPECT_EQ(Temporaries(UsersFolder(named)), 0);
    }
    EXPECT_TRUE(ended);
    EXPECT_GE(kills, 2);
  }

  std::unique_ptr<ExfatDisk> disk_;
  TempFolder root_;
  const std::string in_ = root_ / "in", outside_ = root_ / "outside";
  std::string out_ = root_ / "out";
};

TEST_P(Outputs, AreWholeOrAbsent) {
  ASSERT_TRUE(thePreloaded);
  const OutputKind& k = kind();
  const Case c = std::get<1>(GetParam());
  std::string stem = "book";
  if (c == kLongName) stem = std::string(251 - std::string(k.merged ? ".epub" : k.outputExt).size(), 'n');
  const std::string merged = c == kLongName && k.merged ? stem : "merged";
  const std::vector<std::string> named = Entries(k.merged ? merged : stem);

  switch (c) {
    case kFailingInput: {
      PlaceOld(named);
      ChildEnd end = ConvertInChild(k, {Input(k.bad, stem)}, out_, merged);
      EXPECT_EQ(end.exitCode, 1) << Log();
      ExpectOld(named);
      break;
    }
    case kWriteFailure: {
      PlaceOld(named);
      // Writes past 2,000 bytes fail as on a full disk; every output is larger.
      ChildEnd end = ConvertInChild(k, {Input(k.good, stem)}, out_, merged, {}, 2000);
      EXPECT_EQ(end.exitCode, 1) << Log();
      ExpectOld(named);
      break;
    }
    case kLinkAtName: {
      // Every entry a link to something outside the output folder.
      WriteFile(outside_ + "/kept.txt", "outside");
      ASSERT_EQ(0, mkdir((outside_ + "/kept").c_str(), 0755));
      WriteFile(outside_ + "/kept/1.png", "outside");
      // The name asked about, and the page's files folder, which is written
      // without a question (the CHM's folder is refused when it is a link).
      size_t links = std::string(k.beside) == "_files" ? 2 : 1;
      for (size_t i = 0; i < links; ++i)
        ASSERT_EQ(0, symlink((outside_ + (IsFolderEntry(i) ? "/kept" : "/kept.txt")).c_str(),
                             (out_ + "/" + named[i]).c_str()));
      ChildEnd end = ConvertInChild(k, {Input(k.good, stem)}, out_, merged);
      EXPECT_EQ(end.exitCode, 0) << Log();
      ExpectNew(named);
      for (size_t i = 1; i < named.size(); ++i) EXPECT_FALSE(IsLink(out_ + "/" + named[i])) << named[i];
      EXPECT_EQ(ReadFile(outside_ + "/kept.txt"), "outside");
      EXPECT_EQ(ReadFile(outside_ + "/kept/1.png"), "outside");
      int n = 0;
      for (const auto& entry : std::filesystem::directory_iterator(outside_ + "/kept")) n += !entry.path().empty();
      EXPECT_EQ(n, 1);
      break;
    }
    case kRemovedFolder: {
      ChildEnd end = ConvertInChild(k, {Input(k.good, stem)}, out_, merged, {"remove-folder:" + out_, true});
      EXPECT_EQ(end.exitCode, 1) << Log();
      EXPECT_FALSE(Exists(out_));
      EXPECT_NE(Log().find("Fail ["), std::string::npos) << Log();
      break;
    }
    case kLongName: {
      ChildEnd end = ConvertInChild(k, {Input(k.good, stem)}, out_, merged);
      EXPECT_EQ(end.exitCode, 0) << Log();
      ExpectNew(named);
      // A new output takes the usual mode.
      ExpectModes(named, 0644, 0755);
      break;
    }
    case kDeepFolder: {
      // The CHM's pages lie inside its folder, deeper than one call's path
      // may be: they are written through open folders.
      GoDeep(named);
      ChildEnd end = ConvertInChild(k, {Input(k.good, stem)}, out_, merged);
      EXPECT_EQ(end.exitCode, 0) << Log();
      ExpectNew(named);
      break;
    }
    case kKilled: {
      std::string input = Input(k.good, stem);
      ChildEnd end = ConvertInChild(k, {input}, out_, merged, {"kill-before:1:" + out_});
      // ferrule stages its output in a process of its own: it is the one
      // killed, and its row fails.
      if (std::string(k.kind) == "mobi-pdf") {
        EXPECT_EQ(end.exitCode, 1) << Log();
      } else {
        EXPECT_TRUE(end.killed) << end.exitCode << Log();
      }
      for (const std::string& entry : named) EXPECT_FALSE(Exists(out_ + "/" + entry)) << entry;
      EXPECT_EQ(Temporaries(out_), 1);
      ChildEnd again = ConvertInChild(k, {input}, out_, merged);
      EXPECT_EQ(again.exitCode, 0) << Log();
      ExpectNew(named);
      EXPECT_EQ(Temporaries(out_), 0);
      EXPECT_EQ(Temporaries(ToServiceText(GetWorkDir())), 0);
      break;
    }
    case kKilledInCommit:
    case kKilledInCommitNoExchange: {
      // Killed before, then after, each move of the commit, until the
      // commit has no more moves.
      const std::string input = Input(k.good, stem);
      const std::string mark = root_ / "killed";
      const std::string disk = c == kKilledInCommit ? "" : "no-exchange;";
      bool ended = false;
      int kills = 0;
      for (int move = 1, after = 0; !ended && move < 20; after = !after, move += !after) {
        SCOPED_TRACE((after ? "killed after move " : "killed before move ") + std::to_string(move));
        common::RemoveTree(out_);
        ASSERT_EQ(0, mkdir(out_.c_str(), 0755));
        PlaceOld(named);
        unlink(mark.c_str());
        ChildEnd end = ConvertInChild(
            k, {input}, out_, merged,
            {disk + "mark:" + mark + ";" + (after ? "kill-after:" : "kill-before:") + std::to_string(move) + ":" +
             CommitFolder(named)});
        if (!Exists(mark)) {
          // The commit had fewer moves: the run ended with the new output.
          EXPECT_EQ(end.exitCode, 0) << Log();
          EXPECT_TRUE(IsNew(named)) << Describe(named);
          if (!kind().folder) ExpectNew(named);
          ended = true;
          break;
        }
        ++kills;
        // The next maker in the output folder finishes the commit forward
        // (the staging lies beside a pages folder, not in it).
        {
          common::StagedOutput next;
          ASSERT_TRUE(next.Begin(out_));
        }
        // A lone rename not yet made leaves the old output; a group, once
        // its journal is written, is finished forward.
        const bool lone = named.size() == 1 && !kind().folder;
        if (move == 1 && !after && lone) {
          EXPECT_TRUE(IsOld(named)) << Describe(named);
        } else {
          EXPECT_TRUE(IsNew(named)) << Describe(named);
        }
        EXPECT_EQ(Temporaries(out_), 0);
        EXPECT_EQ(Temporaries(CommitFolder(named)), 0);
      }
      EXPECT_TRUE(ended);
      // Killed at least before and after the one move of a file.
      EXPECT_GE(kills, 2);
      EXPECT_EQ(Temporaries(ToServiceText(GetWorkDir())), 0);
      break;
    }
    case kVanished:
    case kVanishedNoExchange: {
      PlaceOld(named);
      std::string disk = c == kVanished ? "" : "no-exchange;";
      ChildEnd end = ConvertInChild(k, {Input(k.good, stem)}, out_, merged, {disk + "vanish:" + CommitFolder(named)});
      EXPECT_EQ(end.exitCode, 1) << Log();
      EXPECT_TRUE(IsOld(named)) << Describe(named);
      EXPECT_NE(Log().find("Fail ["), std::string::npos) << Log();
      // The CHM's failed commit is a write failure.
      if (std::string(k.kind) == "chm-html") {
        EXPECT_NE(Log().find("[704]"), std::string::npos) << Log();
      }
      break;
    }
    case kModeKept: {
      PlaceOld(named);
      for (size_t i = 0; i < named.size(); ++i)
        ASSERT_EQ(0, chmod((out_ + "/" + named[i]).c_str(), IsFolderEntry(i) ? 0700 : 0600));
      ChildEnd end = ConvertInChild(k, {Input(k.good, stem)}, out_, merged);
      EXPECT_EQ(end.exitCode, 0) << Log();
      ExpectNew(named);
      ExpectModes(named, 0600, 0700);
      break;
    }
    case kLookAlikeSurvives: {
      // A finished output of the user's whose name fits ours, and a file.
      PlaceLookAlikes();
      ChildEnd end = ConvertInChild(k, {Input(k.good, stem)}, out_, merged);
      EXPECT_EQ(end.exitCode, 0) << Log();
      ExpectNew(named);
      RunAnotherKindLater();
      ExpectLookAlikes();
      break;
    }
    case kNewerWinsAfterAKill:
    case kNewerWinsHeldBeforeAKill:
      NewerWins(named, merged, c == kNewerWinsHeldBeforeAKill);
      break;
    case kNewerWinsAfterAKillOnExfat:
    case kNewerWinsHeldBeforeAKillOnExfat:
    case kKilledOnExfatLeavesNothingOfOurs: {
      if (!ExfatDisk::FuseAvailable()) GTEST_SKIP() << "skipped: no /dev/fuse";
      disk_.reset(new ExfatDisk(256));
      ASSERT_TRUE(disk_->mounted()) << disk_->error();
      out_ = *disk_ / "out";
      ASSERT_EQ(0, mkdir(out_.c_str(), 0755));
      if (c != kKilledOnExfatLeavesNothingOfOurs) {
        NewerWins(named, merged, c == kNewerWinsHeldBeforeAKillOnExfat);
        break;
      }
      // Killed before and after each of the first moves, each time then
      // run again: the run after a kill leaves no staging folder of ours.
      const std::string input = Input(k.good, stem);
      PlaceOld(named);
      for (int move = 1; move <= 3; ++move) {
        for (const char* when : {"kill-before:", "kill-after:"}) {
          SCOPED_TRACE(when + std::to_string(move));
          ConvertInChild(k, {input}, out_, merged, {std::string(when) + std::to_string(move) + ":" + CommitFolder(named)});
          EXPECT_EQ(ConvertInChild(k, {input}, out_, merged).exitCode, 0) << Log();
          EXPECT_EQ(Temporaries(out_), 0);
          EXPECT_TRUE(IsNew(named)) << Describe(named);
        }
      }
      break;
    }
  }
  if (Exists(out_)) {
    EXPECT_EQ(Temporaries(out_), 0);
  }
  EXPECT_EQ(Log().find("Fail [] [0]"), std::string::npos) << Log();
}

INSTANTIATE_TEST_SUITE_P(EveryKind, Outputs,
                         ::testing::Combine(::testing::ValuesIn(Kinds()),
                                            ::testing::Values(kFailingInput, kWriteFailure, kLinkAtName,
                                                              kRemovedFolder, kLongName, kDeepFolder, kKilled,
                                                              kKilledInCommit, kKilledInCommitNoExchange, kVanished,
                                                              kVanishedNoExchange, kModeKept, kLookAlikeSurvives)),
                         [](const ::testing::TestParamInfo<std::tuple<OutputKind, Case>>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  kCaseNames[std::get<1>(info.param)];
                         });

INSTANTIATE_TEST_SUITE_P(EveryKindOfSeveralEntries, Outputs,
                         ::testing::Combine(::testing::ValuesIn(MultiEntryKinds()),
                                            ::testing::Values(kNewerWinsAfterAKill, kNewerWinsHeldBeforeAKill,
                                                              kNewerWinsAfterAKillOnExfat,
                                                              kNewerWinsHeldBeforeAKillOnExfat,
                                                              kKilledOnExfatLeavesNothingOfOurs)),
                         [](const ::testing::TestParamInfo<std::tuple<OutputKind, Case>>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  kCaseNames[std::get<1>(info.param)];
                         });

}  // namespace

namespace {

// No test fault switch ships: nothing staged (the program, the libraries,
// the helper programs) names the environment variables of the faults.
TEST(Stage, HoldsNoTestFaultSwitch) {
  const std::string switches[] = {std::string("CONVERTER_STAGING") + "_FAULT", staging_faults::kVariable};
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(CONVERTER_STAGE_DIR)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    std::string bytes = ReadFile(entry.path().string());
    for (const std::string& name : switches)
      EXPECT_EQ(bytes.find(name), std::string::npos) << entry.path() << " holds " << name;
  }
  EXPECT_GT(files, 5);
}

}  // namespace

namespace {

// PDF to HTML beside a files folder of the user's (their own image of an
// engine's name and a stylesheet, no page): the folder is asked about; No
// changes nothing of theirs, and Yes puts the images in within the page's
// one commit, so a kill at any move leaves page and images old or new
// together. The page's own earlier folder is not asked about.
class HtmlFilesFolder : public TempHome {
 protected:
  void SetUp() override {
    TempHome::SetUp();
    for (const std::string& folder : {in_, out_}) ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
    std::filesystem::copy_file(CORPUS + "pdf/images-libreoffice.pdf", input_);
  }
  void PlaceUsersFolder() const {
    ASSERT_EQ(0, mkdir(files_.c_str(), 0755));
    WriteFile(files_ + "/page-2-1.png", "user's");
    WriteFile(files_ + "/saved.css", "user's");
  }
  std::vector<std::string> Asked() const {
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(questions_));
    for (std::string line; std::getline(in, line);)
      if (line.find("already exists") != std::string::npos) lines.push_back(line);
    return lines;
  }
  // "old": the user's folder as they left it and no page; "new": the new
  // page with its images in their folder beside their stylesheet.
  std::string State() const {
    const bool page = Exists(out_ + "/book.html");
    const bool theirs = ReadFile(files_ + "/page-2-1.png") == "user's";
    if (ReadFile(files_ + "/saved.css") != "user's") return "stylesheet lost";
    if (!page && theirs) return "old";
    if (page && !theirs && IsFile(files_ + "/page-2-1.png")) return "new";
    return std::string("page ") + (page ? "new" : "absent") + ", images " + (theirs ? "old" : "new");
  }
  Trigger Answer(int answer, const std::string& faults = "") const {
    Trigger trigger;
    trigger.faults = faults;
    trigger.answer = answer;
    trigger.questions = questions_;
    return trigger;
  }
  const OutputKind& html_ = KindNamed("PdfToHtml");
  TempFolder root_;
  const std::string in_ = root_ / "in", out_ = root_ / "out", input_ = in_ + "/book.pdf";
  const std::string files_ = out_ + "/book_files", questions_ = root_ / "questions.txt";
};

TEST_F(HtmlFilesFolder, NoKeepsEverythingOfTheirs) {
  ASSERT_TRUE(thePreloaded);
  PlaceUsersFolder();
  ConvertInChild(html_, {input_}, out_, "merged", Answer(wxNO));
  ASSERT_EQ(Asked().size(), 1u);
  EXPECT_NE(Asked()[0].find(files_), std::string::npos) << Asked()[0];
  EXPECT_EQ(State(), "old");
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(files_)) entries += !entry.path().empty();
  EXPECT_EQ(entries, 2);
  EXPECT_EQ(Temporaries(out_), 0);
}

TEST_F(HtmlFilesFolder, YesPutsTheImagesInWithThePageAndKeepsTheirOtherFiles) {
  ASSERT_TRUE(thePreloaded);
  PlaceUsersFolder();
  EXPECT_EQ(ConvertInChild(html_, {input_}, out_, "merged", Answer(wxYES)).exitCode, 0);
  ASSERT_EQ(Asked().size(), 1u);
  EXPECT_EQ(State(), "new");
  // Run again: the folder still holds their stylesheet, so it is asked
  // about again, after the page.
  unlink(questions_.c_str());
  EXPECT_EQ(ConvertInChild(html_, {input_}, out_, "merged", Answer(wxYES)).exitCode, 0);
  ASSERT_EQ(Asked().size(), 2u);
  EXPECT_NE(Asked()[1].find(files_), std::string::npos) << Asked()[1];
}

TEST_F(HtmlFilesFolder, ThePagesOwnFolderIsNotAskedAbout) {
  ASSERT_TRUE(thePreloaded);
  EXPECT_EQ(ConvertInChild(html_, {input_}, out_, "merged", Answer(wxYES)).exitCode, 0);
  EXPECT_EQ(Asked().size(), 0u);
  EXPECT_EQ(ConvertInChild(html_, {input_}, out_, "merged", Answer(wxYES)).exitCode, 0);
  ASSERT_EQ(Asked().size(), 1u);
  EXPECT_NE(Asked()[0].find("book.html"), std::string::npos) << Asked()[0];
}

TEST_F(HtmlFilesFolder, YesKilledAtAnyMoveLeavesPageAndImagesTogether) {
  ASSERT_TRUE(thePreloaded);
  const std::string mark = root_ / "killed";
  // The moves into the user's folder and those beside it (the page's) are
  // counted apart.
  for (const std::string& folder : {files_, out_}) {
  bool ended = false;
  int kills = 0;
  for (int move = 1, after = 0; !ended && move < 40; after = !after, move += !after) {
    SCOPED_TRACE(folder + (after ? ", killed after move " : ", killed before move ") + std::to_string(move));
    common::RemoveTree(out_);
    ASSERT_EQ(0, mkdir(out_.c_str(), 0755));
    PlaceUsersFolder();
    unlink(mark.c_str());
    ConvertInChild(html_, {input_}, out_, "merged",
                   Answer(wxYES, "mark:" + mark + ";" + (after ? "kill-after:" : "kill-before:") +
                                     std::to_string(move) + ":" + folder));
    if (!Exists(mark)) {
      ended = true;
      EXPECT_EQ(State(), "new");
      continue;
    }
    ++kills;
    {
      common::StagedOutput next;
      ASSERT_TRUE(next.Begin(out_));
    }
    EXPECT_EQ(State(), "new");
    EXPECT_EQ(Temporaries(out_), 0);
  }
  EXPECT_TRUE(ended);
  EXPECT_GE(kills, 2);
  }
}

}  // namespace

namespace {

// Every file under a folder, by its path there, with its bytes.
std::map<std::string, std::string> Tree(const std::string& folder) {
  std::map<std::string, std::string> files;
  std::error_code none;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, none);
       it != std::filesystem::recursive_directory_iterator(); it.increment(none))
    if (it->is_regular_file()) files[it->path().string().substr(folder.size())] = ReadFile(it->path().string());
  return files;
}

// Three copies of the program sharing one HOME, two making page images and
// one HTML, 100 rounds each into one folder on exFAT (through FUSE, whose
// inode numbers change): no row fails, and what stands is what one copy
// makes alone.
TEST_F(TempHome, ThreeCopiesIntoOneExfatFolderNeverFailARow) {
  ASSERT_TRUE(thePreloaded);
  if (!ExfatDisk::FuseAvailable()) GTEST_SKIP() << "skipped: no /dev/fuse";
  ExfatDisk disk(256);
  ASSERT_TRUE(disk.mounted()) << disk.error();
  TempFolder root;
  const std::string in = root / "in", alone = root / "alone", shared = disk / "shared";
  for (const std::string& folder : {in, alone, shared}) ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
  std::filesystem::copy_file(CORPUS + "pdf/images-libreoffice.pdf", in + "/book.pdf");
  std::filesystem::copy_file(CORPUS + "pdf/blank-single-page-libreoffice.pdf", in + "/page.pdf");
  const OutputKind& html = KindNamed("PdfToHtml");
  const OutputKind& images = KindNamed("PdfToImages");
  ASSERT_EQ(ConvertInChild(html, {in + "/book.pdf"}, alone, "merged").exitCode, 0);
  ASSERT_EQ(ConvertInChild(images, {in + "/page.pdf"}, alone, "merged").exitCode, 0);
  std::vector<pid_t> copies;
  for (const OutputKind* k : {&images, &images, &html}) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      int failed = 0;
      const std::string input = in + (k == &html ? "/book.pdf" : "/page.pdf");
      for (int round = 0; round < 100; ++round) failed += ConvertInChild(*k, {input}, shared, "merged").exitCode != 0;
      _exit(std::min(failed, 100));
    }
    ASSERT_GT(pid, 0);
    copies.push_back(pid);
  }
  for (pid_t pid : copies) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "rows failed: " << WEXITSTATUS(status);
  }
  EXPECT_EQ(Tree(shared), Tree(alone));
  EXPECT_EQ(Temporaries(shared), 0);
  const std::string log = ReadFile(ToServiceText(GetLogFilePath()));
  EXPECT_EQ(log.find("Fail ["), std::string::npos) << log;
}

}  // namespace
