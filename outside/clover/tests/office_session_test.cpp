// The office process of a run, with the real office suite: many files through
// one process, the same HTML as the one-off export, a file that hangs or
// kills the office failing alone, Stop and the end of the run leaving
// nothing; and with a stand-in office program for what the process is
// started with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fstream>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "book_files.h"
#include "clover.h"
#include "nettle.h"
#include "office_session.h"
#include "platform.h"
#include "processes_of.h"
#include "test_folder.h"

namespace {

const std::string kCorpus = CONVERTER_CORPUS_DIR;
const std::string kDoc = kCorpus + "/doc/libreoffice-word97-book.doc";
const std::string kDocx = kCorpus + "/docx/pandoc-book-images-footnotes.docx";

bool Gone(int pid) { return pid > 0 && kill(pid, 0) != 0 && errno == ESRCH; }

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool BridgeHere() {
  os::ProcessOptions options;
  options.timeoutMs = 60000;
  return os::RunProcess({"/usr/bin/python3", "-I", "-c", "import uno"}, options).exitCode == 0;
}

// The stop every export of the test asks, and the office's end afterwards.
std::function<bool()> theProbe;
int AskProbe(void*) { return theProbe && theProbe() ? 1 : 0; }

class OfficeSession : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!word_to_html_available()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    if (!BridgeHere()) GTEST_SKIP() << "python3-uno is not installed: the office process is not kept";
    word_to_html_stop_with(AskProbe, nullptr);
  }
  void TearDown() override {
    word_to_html_end();
    word_to_html_stop_with(nullptr, nullptr);
    theProbe = nullptr;
  }

  std::string Profile() const { return work_.path() + "/word_profile"; }

  // One export through the kept office process into a folder of its own.
  int Export(const std::string& input, const std::string& name, int timeoutMs = 0) {
    MVMkdir((out_.path() + "/" + name).c_str());
    return word_to_html_kept(input.c_str(), Html(name).c_str(), Profile().c_str(), timeoutMs);
  }
  std::string Html(const std::string& name) const { return out_.path() + "/" + name + "/word.html"; }

  TempFolder work_, out_;
};

// The files of a run share one office process, and each HTML is the one the
// one-off export writes, with the same images beside it.
TEST_F(OfficeSession, ManyFilesShareOneProcessAndGiveTheOneOffExportsHtml) {
  const std::vector<std::string> inputs = {kDoc, kDocx, kDoc};
  int starts = clover::SessionOfficeStarts();
  int pid = 0;
  for (size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE(inputs[i]);
    ASSERT_EQ(0, Export(inputs[i], "kept" + std::to_string(i)));
    if (i == 0) pid = clover::SessionOfficePid();
    EXPECT_NE(0, pid);
    EXPECT_EQ(pid, clover::SessionOfficePid());
  }
  EXPECT_EQ(starts + 1, clover::SessionOfficeStarts());
  word_to_html_end();
  EXPECT_TRUE(Gone(pid));
  EXPECT_EQ(0, clover::SessionOfficePid());
  EXPECT_EQ(std::vector<int>{}, ProcessesOf(work_.path()));
  // What stays in the work folder is the profile kept for the next run.
  EXPECT_EQ((std::vector<std::string>{"word_profile", "word_profile.lock"}), Names(work_.path()));

  TempFolder oneOffProfile;
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(inputs[i]);
    TempFolder oneOff;
    std::string html = oneOff.path() + "/word.html";
    ASSERT_EQ(0, word_to_html_with(inputs[i].c_str(), html.c_str(), nullptr, 0,
                                   (oneOffProfile.path() + "/profile").c_str()));
    std::string kept = Html("kept" + std::to_string(i));
    EXPECT_EQ(ReadFile(html), ReadFile(kept));
    std::vector<std::string> names = Names(oneOff.path());
    EXPECT_EQ(names, Names(out_.path() + "/kept" + std::to_string(i)));
    for (const std::string& name : names)
      EXPECT_EQ(ReadFile(oneOff.path() + "/" + name), ReadFile(out_.path() + "/kept" + std::to_string(i) + "/" + name))
          << name;
  }
}

struct FaultCase {
  const char* name;
  int signal;     // sent to the office process under the file
  int timeoutMs;  // the file's limit: a stopped office never answers
  int code;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class OfficeFault : public OfficeSession, public ::testing::WithParamInterface<FaultCase> {};

// A file under which the office process hangs (stopped) or dies (killed)
// fails alone with the one-off export's code; the next file gets a fresh
// process and converts.
TEST_P(OfficeFault, FailsThatFileAndTheNextConverts) {
  const FaultCase& c = GetParam();
  ASSERT_EQ(0, Export(kDoc, "before"));
  int pid = clover::SessionOfficePid();
  int starts = clover::SessionOfficeStarts();
  const std::vector<std::string> sockets = clover::SessionPipeSockets();
  ASSERT_FALSE(sockets.empty());
  EXPECT_TRUE(Exists(sockets[0]) || Exists(sockets[1]));
  theProbe = [pid, &c] {
    kill(pid, c.signal);
    return false;
  };
  EXPECT_EQ(c.code, Export(kDoc, "under", c.timeoutMs));
  theProbe = nullptr;
  EXPECT_TRUE(Gone(pid));
  // Nothing of the ended office stays in /tmp: its pipe's socket went with it.
  for (const std::string& socket : sockets) EXPECT_FALSE(Exists(socket)) << socket;
  EXPECT_EQ(std::vector<std::string>{}, Names(out_.path() + "/under"));
  ASSERT_EQ(0, Export(kDoc, "after"));
  EXPECT_NE(pid, clover::SessionOfficePid());
  EXPECT_EQ(starts + 1, clover::SessionOfficeStarts());
  EXPECT_NE(std::string::npos, ReadFile(Html("after")).find("Garden"));
}

INSTANTIATE_TEST_SUITE_P(Faults, OfficeFault,
                         ::testing::Values(FaultCase{"Hang", SIGSTOP, 5000, CLOVER_ERR_TIMEOUT},
                                           FaultCase{"Crash", SIGKILL, 0, CLOVER_ERR_CONVERT}),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// Stop under a file ends the office process before the export returns, and
// leaves nothing of it: no process, no private folder, no half-written profile.
TEST_F(OfficeSession, StopEndsTheProcessAtOnceAndLeavesNothing) {
  ASSERT_EQ(0, Export(kDoc, "first"));
  int pid = clover::SessionOfficePid();
  theProbe = [] { return true; };
  EXPECT_EQ(CLOVER_STOPPED, Export(kDocx, "stopped"));
  EXPECT_TRUE(Gone(pid));
  EXPECT_EQ(0, clover::SessionOfficePid());
  EXPECT_EQ(std::vector<int>{}, ProcessesOf(work_.path()));
  EXPECT_EQ(std::vector<std::string>{"word_profile.lock"}, Names(work_.path()));
  EXPECT_EQ(std::vector<std::string>{}, Names(out_.path() + "/stopped"));
}

// A stand-in office program: it asks once to be started again, as the office
// does after making a new profile, then writes its arguments, its
// environment and its home's mode beside itself and waits to be ended.
const char kStandIn[] = R"sh(#!/bin/sh
here=$(dirname "$0")
if [ ! -e "$here/restarted" ]; then : > "$here/restarted"; exit 81; fi
n=0; while [ -e "$here/args-$n" ]; do n=$((n+1)); done
printf '%s\n' "$@" > "$here/args-$n"
printf '%s\n%s\n%s\n' "$HOME" "$TMPDIR" "$(stat -c %a "$HOME")" > "$here/env-$n"
echo $$ > "$here/pid-$n"
exec sleep 60
)sh";


// What the office process is started with: the kept profile, a pipe of a
// new unguessable name each time, a private home only the user may enter;
// an office that never serves meets the file's limit and is ended.
TEST_F(OfficeSession, OfficeProcessStartsPrivatelyAndEndsOnTimeOut) {
  TempFolder bin;
  std::string office = bin.path() + "/office";
  WriteFile(office, kStandIn);
  chmod(office.c_str(), 0755);
  std::string html = out_.path() + "/word.html";
  std::vector<std::string> pipes;
  for (int n = 0; n < 2; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(CLOVER_ERR_TIMEOUT, clover::ExportInSession(office, kDoc, html, 3000, Profile()));
    std::vector<std::string> args = Lines(bin.path() + "/args-" + std::to_string(n));
    ASSERT_EQ(7u, args.size());
    EXPECT_EQ((std::vector<std::string>{"--headless", "--invisible", "--norestore", "--nologo", "--nodefault",
                                        "-env:UserInstallation=file://" + Profile()}),
              std::vector<std::string>(args.begin(), args.begin() + 6));
    std::smatch pipe;
    ASSERT_TRUE(std::regex_match(args[6], pipe, std::regex("--accept=pipe,name=(clover[0-9a-f]{32});urp;")))
        << args[6];
    pipes.push_back(pipe[1]);
    std::vector<std::string> env = Lines(bin.path() + "/env-" + std::to_string(n));
    ASSERT_EQ(3u, env.size());
    EXPECT_EQ(0u, env[0].find(work_.path() + "/")) << env[0];
    EXPECT_EQ(env[0] + "/tmp", env[1]);
    EXPECT_EQ("700", env[2]);
    EXPECT_TRUE(Gone(std::stoi(ReadFile(bin.path() + "/pid-" + std::to_string(n)))));
    EXPECT_EQ(std::vector<int>{}, ProcessesOf(work_.path()));
    EXPECT_EQ(std::vector<std::string>{"word_profile.lock"}, Names(work_.path()));
    EXPECT_FALSE(IsFile(html));
    // The second start is a fresh office again.
    std::remove((bin.path() + "/restarted").c_str());
  }
  EXPECT_NE(pipes[0], pipes[1]);
}

}  // namespace
