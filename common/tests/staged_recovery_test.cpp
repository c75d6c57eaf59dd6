// What recovery of an interrupted commit may touch: a maker killed at each
// move of its commit, then a newer maker's finished output (run after it, or
// held before its commit while the first one was killed), then the user's
// edit and a file of their own, then a sweep once the dead folder's age has
// passed. The newer output and the user's things stay, nothing of ours
// stays behind, and an entry that only fits the pattern of our names is
// never touched. The same on ext4 (or what /tmp is) and on a real exFAT disk
// mounted through FUSE, which has no stable inode numbers. Faults come from
// the tests' seam (kills at a move, a clock moved ahead), preloaded.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/staged_output.h"
#include "exfat_disk.h"
#include "staging_faults.h"
#include "test_folder.h"

namespace {

const bool thePreloaded = staging_faults::PreloadSelf(STAGING_FAULTS_LIBRARY);

// Two days, past the age after which another machine's folder is taken as dead.
const char kLater[] = "clock-ahead:172800";

// The user's entries named like ours: a folder holding a finished output,
// and a file.
const char kLookAlikeFolder[] = ".cvtmp-0badcafe-00000000-12345678";
const char kLookAlikeFile[] = ".cvtmp-00000001-00000002-00000003";

enum class Kind { kPageAndFolder, kPageAndFolderRemoving, kPagesIntoFolder };
const char* const kKindNames[] = {"page and files folder", "page and files folder, stale part removed",
                                  "pages into an existing folder"};

std::string Name(Kind kind) { return kKindNames[static_cast<int>(kind)]; }

// The folder the commit's moves go into: the kills count moves there.
std::string MovesIn(const std::string& out, Kind kind) { return kind == Kind::kPagesIntoFolder ? out + "/P" : out; }
// The page the user edits, and the folder they keep a file of their own in.
std::string EditedPage(Kind kind) { return kind == Kind::kPagesIntoFolder ? "P/1.png" : "X.html"; }
std::string UsersFolder(Kind kind) { return kind == Kind::kPagesIntoFolder ? "P" : "X_files"; }

std::vector<std::string> Listing(const std::string& folder) {
  std::set<std::string> names;
  std::error_code none;
  for (const auto& entry : std::filesystem::directory_iterator(folder, none))
    names.insert(entry.path().filename().string());
  return std::vector<std::string>(names.begin(), names.end());
}

int Ours(const std::string& folder) {
  int n = 0;
  for (const std::string& name : Listing(folder))
    n += common::IsTemporaryName(name) && name != kLookAlikeFolder && name != kLookAlikeFile;
  return n;
}

void PlaceOld(const std::string& out, Kind kind) {
  ASSERT_EQ(0, mkdir((out + "/" + kLookAlikeFolder).c_str(), 0755));
  WriteFile(out + "/" + kLookAlikeFolder + "/1.png", "user's");
  WriteFile(out + "/" + kLookAlikeFile, "user's");
  if (kind == Kind::kPagesIntoFolder) {
    ASSERT_EQ(0, mkdir((out + "/P").c_str(), 0755));
    WriteFile(out + "/P/1.png", "old");
    WriteFile(out + "/P/99.png", "old");
    return;
  }
  WriteFile(out + "/X.html", "old");
  ASSERT_EQ(0, mkdir((out + "/X_files").c_str(), 0755));
  WriteFile(out + "/X_files/old.png", "old");
  if (kind == Kind::kPageAndFolderRemoving) WriteFile(out + "/X_extra", "old");
}

// A maker's output, every entry holding `tag`.
void Stage(const common::StagedOutput& staged, Kind kind, const std::string& tag, std::vector<std::string>* names,
           std::vector<std::string>* remove) {
  const std::string files = kind == Kind::kPagesIntoFolder ? "P" : "X_files";
  mkdirat(staged.stagingFd(), files.c_str(), 0777);
  for (const char* image : {"1.png", "2.png"}) {
    const std::string name = files + "/" + (kind == Kind::kPagesIntoFolder ? "" : tag) + image;
    WriteFile(staged.PathInThisProcess(name), tag);
    if (kind == Kind::kPagesIntoFolder) names->push_back(name);
  }
  if (kind == Kind::kPagesIntoFolder) {
    remove->push_back("P/99.png");
    return;
  }
  names->push_back("X_files");
  common::WriteFileAt(staged.stagingFd(), "X.html", tag.data(), tag.size());
  names->push_back("X.html");
  if (kind == Kind::kPageAndFolderRemoving) remove->push_back("X_extra");
}

// Whether the output is whole and all `tag`'s.
bool IsWhole(const std::string& out, Kind kind, const std::string& tag) {
  if (kind == Kind::kPagesIntoFolder)
    return ReadFile(out + "/P/1.png") == tag && ReadFile(out + "/P/2.png") == tag && !Exists(out + "/P/99.png");
  return ReadFile(out + "/X.html") == tag && Listing(out + "/X_files") == std::vector<std::string>{tag + "1.png",
                                                                                                   tag + "2.png"} &&
         (kind != Kind::kPageAndFolderRemoving || !Exists(out + "/X_extra"));
}

// A maker in a child process; `ready` gets a byte once it has staged, and
// with `go` it then waits for a byte before its commit. Its exit: 0 when the
// commit held.
pid_t StartMaker(const std::string& out, Kind kind, const std::string& tag, const std::string& faults, int ready = -1,
                 int go = -1) {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid != 0) return pid;
  staging_faults::Set(faults);
  common::StagedOutput staged;
  if (!staged.Begin(out)) _exit(3);
  std::vector<std::string> names, remove;
  Stage(staged, kind, tag, &names, &remove);
  char byte = 1;
  if (ready >= 0 && write(ready, &byte, 1) != 1) _exit(4);
  if (go >= 0 && read(go, &byte, 1) != 1) _exit(5);
  _exit(staged.Commit(names, remove) ? 0 : 2);
}

struct End {
  bool killed = false;
  int code = -1;
};

End Wait(pid_t pid) {
  End end;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return end;
  end.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  end.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return end;
}

// The sweep of a later day: a new maker in the folder, its clock two days on.
void SweepLater(const std::string& out) {
  staging_faults::Set(kLater);
  common::RemoveDeadTemporaryFolders(out);
  {
    common::StagedOutput next;
    EXPECT_TRUE(next.Begin(out));
  }
  staging_faults::Set("");
}

// The user's part: the page edited in place, a file of their own in the folder.
void UserEdits(const std::string& out, Kind kind) {
  if (Exists(out + "/" + EditedPage(kind))) WriteFile(out + "/" + EditedPage(kind), "the user's edit");
  if (IsDir(out + "/" + UsersFolder(kind))) WriteFile(out + "/" + UsersFolder(kind) + "/my-notes.txt", "mine");
}

void ExpectUsersThings(const std::string& out, Kind kind, bool edited) {
  if (edited) {
    EXPECT_EQ(ReadFile(out + "/" + EditedPage(kind)), "the user's edit");
  }
  EXPECT_EQ(ReadFile(out + "/" + UsersFolder(kind) + "/my-notes.txt"), "mine");
  EXPECT_EQ(ReadFile(out + "/" + kLookAlikeFolder + "/1.png"), "user's");
  EXPECT_EQ(ReadFile(out + "/" + kLookAlikeFile), "user's");
  EXPECT_EQ(Ours(out), 0) << ::testing::PrintToString(Listing(out));
}

// The whole table in folders made under `place`.
void RunTable(const std::string& place) {
  for (Kind kind : {Kind::kPageAndFolder, Kind::kPageAndFolderRemoving, Kind::kPagesIntoFolder}) {
    for (bool twoMakers : {false, true}) {
      bool ended = false;
      int kills = 0;
      for (int move = 1, after = 0; !ended && move < 12; after = !after, move += !after) {
        SCOPED_TRACE(Name(kind) + (twoMakers ? ", the newer maker held before its commit" : ", newer run after") +
                     (after ? ", killed after move " : ", killed before move ") + std::to_string(move));
        const std::string out = place + "/out";
        std::error_code none;
        std::filesystem::remove_all(out, none);
        ASSERT_EQ(0, mkdir(out.c_str(), 0755));
        PlaceOld(out, kind);
        int ready[2] = {-1, -1}, go[2] = {-1, -1};
        pid_t newer = -1;
        if (twoMakers) {
          ASSERT_EQ(0, pipe(ready));
          ASSERT_EQ(0, pipe(go));
          newer = StartMaker(out, kind, "b", "", ready[1], go[0]);
          char byte;
          ASSERT_EQ(read(ready[0], &byte, 1), 1);
        }
        const std::string kill = (after ? "kill-after:" : "kill-before:") + std::to_string(move) + ":" + MovesIn(out, kind);
        End first = Wait(StartMaker(out, kind, "a", kill));
        if (!first.killed) {
          // The commit had fewer moves: it ended whole.
          EXPECT_EQ(first.code, 0);
          ended = true;
          if (twoMakers) {
            char byte = 1;
            ASSERT_EQ(write(go[1], &byte, 1), 1);
            EXPECT_EQ(Wait(newer).code, 0);
          }
        } else {
          ++kills;
          if (!twoMakers) newer = StartMaker(out, kind, "b", "");
          else {
            char byte = 1;
            ASSERT_EQ(write(go[1], &byte, 1), 1);
          }
          // The newer maker finishes: its output stands whole.
          EXPECT_EQ(Wait(newer).code, 0);
        }
        for (int fd : {ready[0], ready[1], go[0], go[1]})
          if (fd >= 0) close(fd);
        // The last maker's output stands whole.
        const std::string last = ended && !twoMakers ? "a" : "b";
        EXPECT_TRUE(IsWhole(out, kind, last));
        UserEdits(out, kind);
        SweepLater(out);
        ExpectUsersThings(out, kind, true);
        if (kind == Kind::kPagesIntoFolder) {
          EXPECT_EQ(ReadFile(out + "/P/2.png"), last);
        } else {
          EXPECT_EQ(ReadFile(out + "/X_files/" + last + "2.png"), last);
        }
      }
      EXPECT_TRUE(ended);
      EXPECT_GE(kills, 4);
    }
  }
}

// The user edits before any maker comes back: what they changed wins over
// the dead commit, which is given up where it would touch it.
void RunEditedBeforeRecovery(const std::string& place) {
  for (Kind kind : {Kind::kPageAndFolder, Kind::kPageAndFolderRemoving, Kind::kPagesIntoFolder}) {
    bool ended = false;
    for (int move = 1, after = 0; !ended && move < 12; after = !after, move += !after) {
      SCOPED_TRACE(Name(kind) + (after ? ", killed after move " : ", killed before move ") + std::to_string(move));
      const std::string out = place + "/out";
      std::error_code none;
      std::filesystem::remove_all(out, none);
      ASSERT_EQ(0, mkdir(out.c_str(), 0755));
      PlaceOld(out, kind);
      const std::string kill = (after ? "kill-after:" : "kill-before:") + std::to_string(move) + ":" + MovesIn(out, kind);
      End first = Wait(StartMaker(out, kind, "a", kill));
      if (!first.killed) {
        ended = true;
        continue;
      }
      // A second's wait would be needed for a new time on exFAT; the size
      // tells this edit apart.
      const bool edited = Exists(out + "/" + EditedPage(kind));
      UserEdits(out, kind);
      SweepLater(out);
      if (edited) {
        EXPECT_EQ(ReadFile(out + "/" + EditedPage(kind)), "the user's edit");
      }
      if (IsDir(out + "/" + UsersFolder(kind)) && Exists(out + "/" + UsersFolder(kind) + "/my-notes.txt")) {
        EXPECT_EQ(ReadFile(out + "/" + UsersFolder(kind) + "/my-notes.txt"), "mine");
      }
      // Nothing is lost: each name holds the old entry, the dead maker's
      // new one, or the user's.
      if (kind != Kind::kPagesIntoFolder) {
        EXPECT_TRUE(Exists(out + "/X.html"));
        EXPECT_TRUE(IsDir(out + "/X_files"));
      } else {
        EXPECT_TRUE(Exists(out + "/P/1.png"));
      }
      EXPECT_EQ(ReadFile(out + "/" + kLookAlikeFolder + "/1.png"), "user's");
      EXPECT_EQ(Ours(out), 0) << ::testing::PrintToString(Listing(out));
    }
    EXPECT_TRUE(ended);
  }
}

// Two makers, 100 rounds each of a page with its folder and of pages into a
// folder, into one folder: every commit holds, and what stands is always one
// maker's whole output.
void RunTwoCopies(const std::string& place) {
  const std::string out = place + "/shared";
  ASSERT_EQ(0, mkdir(out.c_str(), 0755));
  ASSERT_EQ(0, mkdir((out + "/P").c_str(), 0755));
  std::vector<pid_t> copies;
  for (const char* tag : {"a", "b"}) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      int failed = 0;
      for (int round = 0; round < 100; ++round) {
        for (Kind kind : {Kind::kPageAndFolder, Kind::kPagesIntoFolder}) {
          common::StagedOutput staged;
          if (!staged.Begin(out)) {
            ++failed;
            continue;
          }
          std::vector<std::string> names, remove;
          Stage(staged, kind, tag, &names, &remove);
          failed += !staged.Commit(names, remove);
        }
      }
      _exit(failed > 100 ? 100 : failed);
    }
    copies.push_back(pid);
  }
  for (pid_t pid : copies) EXPECT_EQ(Wait(pid).code, 0) << "failed commits";
  EXPECT_TRUE(IsWhole(out, Kind::kPageAndFolder, "a") || IsWhole(out, Kind::kPageAndFolder, "b"));
  EXPECT_TRUE(IsWhole(out, Kind::kPagesIntoFolder, "a") || IsWhole(out, Kind::kPagesIntoFolder, "b"));
  EXPECT_EQ(Ours(out), 0);
}

TEST(StagedRecovery, NeverPutsAnOlderOutputOverANewerOneNorTouchesTheUsersThings) {
  ASSERT_TRUE(thePreloaded);
  TempFolder place;
  RunTable(place.path());
}

TEST(StagedRecovery, GivesUpWhereTheUserChangedANameSinceTheKill) {
  ASSERT_TRUE(thePreloaded);
  TempFolder place;
  RunEditedBeforeRecovery(place.path());
}

TEST(StagedRecovery, TwoCopiesInOneFolderNeverFailACommit) {
  ASSERT_TRUE(thePreloaded);
  TempFolder place;
  RunTwoCopies(place.path());
}

class OnExfat : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(thePreloaded);
    if (!ExfatDisk::FuseAvailable()) GTEST_SKIP() << "skipped: no /dev/fuse";
    disk_.reset(new ExfatDisk);
    ASSERT_TRUE(disk_->mounted()) << disk_->error();
  }
  std::unique_ptr<ExfatDisk> disk_;
};

TEST_F(OnExfat, RecoveryNeverPutsAnOlderOutputOverANewerOneNorTouchesTheUsersThings) { RunTable(disk_->path()); }
TEST_F(OnExfat, RecoveryGivesUpWhereTheUserChangedANameSinceTheKill) { RunEditedBeforeRecovery(disk_->path()); }
TEST_F(OnExfat, TwoCopiesInOneFolderNeverFailACommit) { RunTwoCopies(disk_->path()); }

// A job's folders inside a temporary folder of ours (a helper's scratch in
// its work folder, an output staged there): made, committed and removed
// while the outer folder's maker lives, in this process and in a child.
TEST(StagedRecovery, FoldersInsideALiveFolderOfOursNeverWaitForItsMaker) {
  TempFolder out;
  common::TemporaryFolder outer;
  ASSERT_TRUE(outer.Make(out.path()));
  for (bool child : {false, true}) {
    SCOPED_TRACE(child ? "in a child" : "in its maker");
    std::fflush(nullptr);
    pid_t pid = child ? fork() : 0;
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      common::TemporaryFolder inner;
      common::StagedOutput staged;
      bool ok = inner.Make(outer.path()) && staged.Begin(outer.path()) &&
                common::WriteFileAt(staged.stagingFd(), "X.txt", "new", 3) && staged.Commit({"X.txt"}) &&
                inner.Remove();
      if (child) _exit(ok ? 0 : 1);
      EXPECT_TRUE(ok);
    } else {
      EXPECT_EQ(Wait(pid).code, 0);
    }
    EXPECT_EQ(ReadFile(outer.path() + "/X.txt"), "new");
  }
  EXPECT_TRUE(outer.Remove());
}

// A folder made on another machine is left alone while its lock is free,
// until it is a day old; one of this machine's is removed at once.
TEST(StagedRecovery, AnotherMachinesFolderWaitsItsDay) {
  ASSERT_TRUE(thePreloaded);
  TempFolder out;
  // Made in a namespace of its own whose machine name differs, then killed.
  std::vector<std::string> argv = {"unshare", "--user", "--map-root-user", "--uts", "sh", "-c",
                                   "hostname elsewhere && exec \"$0\" \"$1\" X.txt", STAGING_MAKER, out.path()};
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(&a[0]);
  args.push_back(nullptr);
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    staging_faults::Set("kill-before:1:" + out.path());
    execvp(args[0], args.data());
    _exit(127);
  }
  ASSERT_GE(pid, 0);
  Wait(pid);
  ASSERT_EQ(Ours(out.path()), 1) << "the other machine's maker did not stage";
  common::RemoveDeadTemporaryFolders(out.path());
  EXPECT_EQ(Ours(out.path()), 1);
  SweepLater(out.path());
  EXPECT_EQ(Ours(out.path()), 0);
  EXPECT_FALSE(Exists(out / "X.txt"));
}

}  // namespace
