// The staging code across processes: makers in other process namespaces,
// kills during a commit on disks with and without an exchange, and the
// modes of replaced outputs. Faults come from the tests' seam, preloaded.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/paths.h"
#include "common/staged_output.h"
#include "staging_faults.h"
#include "test_folder.h"

namespace {

const bool thePreloaded = staging_faults::PreloadSelf(STAGING_FAULTS_LIBRARY);

int Temporaries(const std::string& folder) {
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    n += common::IsTemporaryName(entry.path().filename().string());
  return n;
}

// The exit of a program run with its arguments (no shell); -1 when it did not end by itself.
int RunProgram(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A maker that stages in the folder and is killed before it commits.
void LeaveDeadStaging(const std::string& folder) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    common::StagedOutput staged;
    common::TemporaryFolder work;
    if (!staged.Begin(folder) || !work.Make(folder)) _exit(1);
    common::WriteFileAt(staged.stagingFd(), "X.txt", "partial", 7);
    kill(getpid(), SIGKILL);
    _exit(2);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
}

TEST(StagedOutput, AMakerInAnotherPidNamespaceKeepsALiveFolderAndRemovesADeadOne) {
  ASSERT_TRUE(thePreloaded);
  // A namespace of its own for the second copy, made without root.
  const std::vector<std::string> apart = {"unshare", "--user", "--map-root-user", "--pid", "--fork", "--mount-proc"};
  auto Apart = [&apart](std::vector<std::string> argv) {
    argv.insert(argv.begin(), apart.begin(), apart.end());
    return argv;
  };
  ASSERT_EQ(RunProgram(Apart({"true"})), 0) << "a user and process namespace cannot be made here";
  TempFolder out;
  LeaveDeadStaging(out.path());
  ASSERT_EQ(Temporaries(out.path()), 2);
  common::StagedOutput live;
  ASSERT_TRUE(live.Begin(out.path()));
  common::TemporaryFolder work;
  ASSERT_TRUE(work.Make(out.path()));
  ASSERT_EQ(Temporaries(out.path()), 2);
  ASSERT_TRUE(common::WriteFileAt(live.stagingFd(), "live.txt", "live", 4));
  // A second copy of the program, which sees none of our processes.
  ASSERT_EQ(RunProgram(Apart({STAGING_MAKER, out.path(), "other.txt"})), 0);
  EXPECT_EQ(ReadFile(out / "other.txt"), "made");
  EXPECT_EQ(Temporaries(out.path()), 2);
  EXPECT_TRUE(IsDir(work.path()));
  ASSERT_TRUE(live.Commit({"live.txt"}));
  EXPECT_EQ(ReadFile(out / "live.txt"), "live");
  EXPECT_TRUE(work.Remove());
  EXPECT_EQ(Temporaries(out.path()), 0);
}

TEST(StagedOutput, AForkedChildKeepsTheFolderLiveUntilItEnds) {
  TempFolder out;
  // The maker's child comes to this process once the maker is gone, to be
  // waited for.
  ASSERT_EQ(0, prctl(PR_SET_CHILD_SUBREAPER, 1));
  int hold[2], told[2];
  ASSERT_EQ(0, pipe(hold));
  ASSERT_EQ(0, pipe(told));
  pid_t maker = fork();
  ASSERT_GE(maker, 0);
  if (maker == 0) {
    close(hold[1]);
    close(told[0]);
    common::StagedOutput staged;
    if (!staged.Begin(out.path())) _exit(1);
    // A child shares the staging folder's descriptor, and the folder stays
    // live while it runs, whatever becomes of its maker.
    pid_t child = fork();
    if (child == 0) {
      char c;
      while (read(hold[0], &c, 1) < 0) {
      }
      _exit(0);
    }
    ssize_t put = write(told[1], &child, sizeof child);
    (void)put;
    kill(getpid(), SIGKILL);
  }
  close(hold[0]);
  close(told[1]);
  pid_t child = -1;
  ASSERT_EQ(read(told[0], &child, sizeof child), static_cast<ssize_t>(sizeof child));
  close(told[0]);
  int status = 0;
  ASSERT_EQ(waitpid(maker, &status, 0), maker);
  ASSERT_TRUE(WIFSIGNALED(status));
  common::StagedOutput second;
  ASSERT_TRUE(second.Begin(out.path()));
  EXPECT_EQ(Temporaries(out.path()), 2);
  close(hold[1]);
  EXPECT_EQ(waitpid(child, &status, 0), child);
  prctl(PR_SET_CHILD_SUBREAPER, 0);
  common::StagedOutput third;
  ASSERT_TRUE(third.Begin(out.path()));
  EXPECT_EQ(Temporaries(out.path()), 2);  // the second's and the third's
}

// The shape of an output and how whole it is.
enum class Shape { kFile, kFolder, kGroup, kGroupRemoving };
const char* const kShapeNames[] = {"file", "folder", "page and folder", "page and folder, stale part removed"};

void PlaceOld(const std::string& out, Shape shape) {
  if (shape == Shape::kFile) {
    WriteFile(out + "/X.txt", "old");
    return;
  }
  ASSERT_EQ(0, mkdir((out + "/X_files").c_str(), 0755));
  WriteFile(out + "/X_files/old.png", "old");
  if (shape == Shape::kFolder) return;
  WriteFile(out + "/X.html", "old");
  if (shape == Shape::kGroupRemoving) WriteFile(out + "/X_extra", "old");
}

void StageNew(const common::StagedOutput& staged, Shape shape, std::vector<std::string>* names,
              std::vector<std::string>* remove) {
  if (shape == Shape::kFile) {
    common::WriteFileAt(staged.stagingFd(), "X.txt", "new", 3);
    names->push_back("X.txt");
    return;
  }
  mkdirat(staged.stagingFd(), "X_files", 0777);
  WriteFile(staged.PathInThisProcess("X_files/1.png"), "new");
  WriteFile(staged.PathInThisProcess("X_files/2.png"), "new");
  names->push_back("X_files");
  if (shape == Shape::kFolder) return;
  common::WriteFileAt(staged.stagingFd(), "X.html", "new", 3);
  names->insert(names->begin(), "X.html");
  if (shape == Shape::kGroupRemoving) remove->push_back("X_extra");
}

// "old" or "new" when every entry is so, else what is wrong.
std::string Whole(const std::string& out, Shape shape) {
  std::string text = shape == Shape::kFile ? ReadFile(out + "/X.txt") : ReadFile(out + "/X.html");
  std::string files;
  if (shape != Shape::kFile) {
    if (!IsDir(out + "/X_files")) return "no X_files";
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(out + "/X_files"))
      names.push_back(entry.path().filename().string());
    files = names == std::vector<std::string>{"old.png"} ? "old" : names.size() == 2 ? "new" : "mixed folder";
  }
  if (shape == Shape::kFolder) return files;
  if (shape == Shape::kFile) return text.empty() ? "nothing" : text;
  std::string extra = shape == Shape::kGroupRemoving ? (Exists(out + "/X_extra") ? "old" : "new") : files;
  if (text == files && files == extra) return text;
  return "page " + text + ", folder " + files + ", stale part " + extra;
}

TEST(StagedOutput, AKillDuringACommitIsFinishedForwardByTheNextMaker) {
  ASSERT_TRUE(thePreloaded);
  for (bool exchange : {true, false}) {
    for (Shape shape : {Shape::kFile, Shape::kFolder, Shape::kGroup, Shape::kGroupRemoving}) {
      // Killed before, then after, each move, until the commit has no more.
      int kills = 0;
      for (int move = 1, after = 0, ended = 0; !ended; after = !after, move += !after) {
        SCOPED_TRACE(std::string(kShapeNames[static_cast<int>(shape)]) + (exchange ? "" : ", no exchange") +
                     (after ? ", killed after move " : ", killed before move ") + std::to_string(move));
        TempFolder out;
        PlaceOld(out.path(), shape);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
          staging_faults::Set(std::string(exchange ? "" : "no-exchange;") + (after ? "kill-after:" : "kill-before:") +
                              std::to_string(move) + ":" + out.path());
          common::StagedOutput staged;
          if (!staged.Begin(out.path())) _exit(1);
          std::vector<std::string> names, remove;
          StageNew(staged, shape, &names, &remove);
          _exit(staged.Commit(names, remove) ? 0 : 2);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        bool killed = WIFSIGNALED(status);
        if (!killed) {
          ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
          EXPECT_EQ(Whole(out.path(), shape), "new");
          EXPECT_EQ(Temporaries(out.path()), 0);
          ended = 1;
          continue;
        }
        ++kills;
        // The next maker in the folder finishes or undoes the commit.
        {
          common::StagedOutput next;
          ASSERT_TRUE(next.Begin(out.path()));
        }
        // A lone rename or exchange not yet made leaves the old output; a
        // journaled group is finished forward from its first move on.
        const bool journaled =
            shape == Shape::kGroup || shape == Shape::kGroupRemoving || (shape == Shape::kFolder && !exchange);
        EXPECT_EQ(Whole(out.path(), shape), move == 1 && !after && !journaled ? "old" : "new");
        EXPECT_EQ(Temporaries(out.path()), 0);
      }
      // One move for a file, and for a folder where it is exchanged; two
      // for each entry of a group, and one for each removal.
      const int moves = shape == Shape::kFile ? 1 : shape == Shape::kFolder ? (exchange ? 1 : 2) : shape == Shape::kGroup ? 4 : 5;
      EXPECT_EQ(kills, 2 * moves) << kShapeNames[static_cast<int>(shape)];
    }
  }
}

TEST(StagedOutput, AReplacedOutputKeepsItsModeAndANewOneTakesTheUmask) {
  ASSERT_TRUE(thePreloaded);
  mode_t mask = umask(022);
  const struct {
    const char* name;
    bool folder;
    int old;  // the old entry's mode; -1: none
    bool exchange;
    int expected;
  } cases[] = {
      {"file over a 0600 file", false, 0600, true, 0600},
      {"file over a 0640 file", false, 0640, true, 0640},
      {"new file", false, -1, true, 0644},
      {"folder over a 0700 folder", true, 0700, true, 0700},
      {"folder over a 0700 folder, no exchange", true, 0700, false, 0700},
      {"new folder", true, -1, true, 0755},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    staging_faults::Set(c.exchange ? "" : "no-exchange");
    TempFolder out;
    const std::string target = out / "X";
    if (c.old >= 0) {
      if (c.folder) ASSERT_EQ(0, mkdir(target.c_str(), 0755));
      else WriteFile(target, "old");
      ASSERT_EQ(0, chmod(target.c_str(), static_cast<mode_t>(c.old)));
    }
    common::StagedOutput staged;
    ASSERT_TRUE(staged.Begin(out.path()));
    if (c.folder) ASSERT_EQ(0, mkdirat(staged.stagingFd(), "X", 0777));
    else ASSERT_TRUE(common::WriteFileAt(staged.stagingFd(), "X", "new", 3));
    ASSERT_TRUE(staged.Commit({"X"}));
    struct stat st;
    ASSERT_EQ(0, lstat(target.c_str(), &st));
    EXPECT_EQ(st.st_mode & 07777, static_cast<mode_t>(c.expected));
  }
  staging_faults::Set("");
  umask(mask);
}

}  // namespace
