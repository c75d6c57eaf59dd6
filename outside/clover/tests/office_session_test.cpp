// The office process of a run, with the real office suite: many files through
// one process, the same HTML as the one-off export, a file that hangs or
// kills the office failing alone, Stop and the end of the run leaving
// nothing; and with a stand-in office program for what the process is
// started with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "book_files.h"
#include "clover.h"
#include "nettle.h"
#include "office_session.h"
#include "platform.h"
#include "processes_of.h"
#include "word_export.h"
#include "test_folder.h"

namespace {

const std::string kCorpus = CONVERTER_CORPUS_DIR;
const std::string kDoc = kCorpus + "/doc/libreoffice-word97-book.doc";
const std::string kDocx = kCorpus + "/docx/pandoc-book-images-footnotes.docx";

using clover::FileUrl;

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
  std::vector<std::string> sockets;
  for (size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE(inputs[i]);
    ASSERT_EQ(0, Export(inputs[i], "kept" + std::to_string(i)));
    if (i == 0) pid = clover::SessionOfficePid();
    if (i == 0) sockets = clover::SessionPipeSockets();
    EXPECT_NE(0, pid);
    EXPECT_EQ(pid, clover::SessionOfficePid());
  }
  EXPECT_EQ(starts + 1, clover::SessionOfficeStarts());
  word_to_html_end();
  EXPECT_TRUE(Gone(pid));
  EXPECT_EQ(0, clover::SessionOfficePid());
  EXPECT_EQ(std::vector<int>{}, ProcessesOf(work_.path()));
  // What stays in the work folder is the clean profile the office quit
  // with, the template of the next run's; nothing of the office in /tmp.
  EXPECT_EQ(std::vector<std::string>{"word_profile"}, Names(work_.path()));
  for (const std::string& socket : sockets) EXPECT_FALSE(Exists(socket)) << socket;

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
  int signal;     // sent to the office process under the file (0: none)
  bool freezeBridge;  // the bridge is stopped first: only our own watch of the office can tell
  bool drop;      // the bridge's connection to the office is dropped before the file, the office living on
  int timeoutMs;  // the file's limit: a stopped office never answers
  int code;
};

// Drops every connection the office serves but the one it is asked over:
// the bridge's is gone, and the office lives on.
const char kDropConnections[] = R"py(
import sys, uno
local = uno.getComponentContext()
resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
context = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % sys.argv[1])
bridges = context.ServiceManager.createInstanceWithContext("com.sun.star.bridge.BridgeFactory", context)
others = bridges.getExistingBridges()[:-1]
for bridge in others:
    bridge.dispose()
print(len(others))
)py";

// The name of the office's UNO pipe, from its arguments.
std::string PipeNameOf(int pid) {
  std::string args = ReadFile("/proc/" + std::to_string(pid) + "/cmdline");
  std::smatch pipe;
  return std::regex_search(args, pipe, std::regex("--accept=pipe,name=([0-9a-z]+);")) ? pipe[1].str() : "";
}

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class OfficeFault : public OfficeSession, public ::testing::WithParamInterface<FaultCase> {};

// A file under which the office process hangs (stopped) or dies (killed,
// its bridge unable to say so), or whose connection to the office dropped
// while the office lives, fails alone; the next file gets a fresh process and converts. Every socket the
// office made goes with it.
TEST_P(OfficeFault, FailsThatFileAndTheNextConverts) {
  const FaultCase& c = GetParam();
  ASSERT_EQ(0, Export(kDoc, "before"));
  int pid = clover::SessionOfficePid();
  int starts = clover::SessionOfficeStarts();
  const std::vector<std::string> sockets = clover::SessionPipeSockets();
  // The pipe's socket and the single-instance one, at least, by the names we know.
  ASSERT_GE(sockets.size(), 2u);
  for (const std::string& socket : sockets) EXPECT_TRUE(Exists(socket)) << socket;
  if (c.drop) {
    TempFolder scratch;
    os::ProcessOptions options;
    options.timeoutMs = 120000;
    options.outputFile = scratch / "dropped";
    ASSERT_EQ(0, os::RunProcess({"/usr/bin/python3", "-I", "-c", kDropConnections, PipeNameOf(pid)}, options).exitCode)
        << ReadFile(scratch / "dropped");
    ASSERT_EQ("1\n", ReadFile(scratch / "dropped"));
    ASSERT_FALSE(Gone(pid));
  }
  int bridge = clover::SessionBridgePid();
  theProbe = [pid, bridge, &c] {
    if (c.freezeBridge) kill(bridge, SIGSTOP);
    if (c.signal) kill(pid, c.signal);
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
                         ::testing::Values(FaultCase{"Hang", SIGSTOP, false, false, 5000, CLOVER_ERR_TIMEOUT},
                                           FaultCase{"Crash", SIGKILL, true, false, 0, CLOVER_ERR_CONVERT},
                                           FaultCase{"Drop", 0, false, true, 0, CLOVER_ERR_CONVERT}),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// The files of a folder tree, with their bytes.
std::map<std::string, std::string> Tree(const std::string& dir) {
  std::map<std::string, std::string> files;
  std::error_code none;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, none); it != std::filesystem::end(it);
       it.increment(none))
    files[it->path().string().substr(dir.size())] = it->is_regular_file() ? ReadFile(it->path().string()) : "/";
  return files;
}

// Stop under a file ends the office process before the export returns, and
// leaves nothing of it: no process, no private folder, no socket; the
// profile template a clean run made stays as it was, and the next office
// starts from a copy of it.
TEST_F(OfficeSession, StopEndsTheProcessAtOnceAndLeavesNothing) {
  ASSERT_EQ(0, Export(kDoc, "clean"));
  word_to_html_end();
  ASSERT_EQ(std::vector<std::string>{"word_profile"}, Names(work_.path()));
  const std::map<std::string, std::string> clean = Tree(Profile());
  ASSERT_EQ(0, Export(kDoc, "first"));
  int pid = clover::SessionOfficePid();
  const std::vector<std::string> sockets = clover::SessionPipeSockets();
  // The office's profile is a copy, not the template.
  EXPECT_EQ(std::string::npos, ReadFile("/proc/" + std::to_string(pid) + "/cmdline").find(FileUrl(Profile()) + '\0'));
  theProbe = [] { return true; };
  EXPECT_EQ(CLOVER_STOPPED, Export(kDocx, "stopped"));
  EXPECT_TRUE(Gone(pid));
  EXPECT_EQ(0, clover::SessionOfficePid());
  EXPECT_EQ(std::vector<int>{}, ProcessesOf(work_.path()));
  EXPECT_EQ(std::vector<std::string>{"word_profile"}, Names(work_.path()));
  EXPECT_EQ(clean, Tree(Profile()));
  for (const std::string& socket : sockets) EXPECT_FALSE(Exists(socket)) << socket;
  EXPECT_EQ(std::vector<std::string>{}, Names(out_.path() + "/stopped"));
  theProbe = nullptr;
  ASSERT_EQ(0, Export(kDocx, "next"));
}

// A stand-in office program: it asks once to be started again, as the office
// does after making a new profile, then writes its arguments, its
// environment and its home's mode beside itself and waits to be ended.
const char kStandIn[] = R"sh(#!/bin/sh
here=$(dirname "$0")
if [ ! -e "$here/restarted" ]; then : > "$here/restarted"; exit 81; fi
n=0; while [ -e "$here/args-$n" ]; do n=$((n+1)); done
printf '%s\n' "$@" > "$here/args-$n"
printf '%s\n%s\n%s\n%s\n' "$HOME" "$TMPDIR" "$(stat -c %a "$HOME")" "$(umask)" > "$here/env-$n"
echo $$ > "$here/pid-$n"
exec sleep 60
)sh";


// What the office process is started with: a profile of its own in its
// private folder, a pipe of a new unguessable name each time, a private home
// only the user may enter, a umask that keeps what it makes the user's
// alone; an office that never serves meets the file's limit and is ended.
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
    EXPECT_EQ((std::vector<std::string>{"--headless", "--invisible", "--norestore", "--nologo", "--nodefault"}),
              std::vector<std::string>(args.begin(), args.begin() + 5));
    std::vector<std::string> env = Lines(bin.path() + "/env-" + std::to_string(n));
    ASSERT_EQ(4u, env.size());
    EXPECT_EQ("-env:UserInstallation=file://" + env[0] + "/profile", args[5]);
    std::smatch pipe;
    ASSERT_TRUE(std::regex_match(args[6], pipe, std::regex("--accept=pipe,name=(clover[0-9a-f]{32});urp;")))
        << args[6];
    pipes.push_back(pipe[1]);
    EXPECT_EQ(0u, env[0].find(work_.path() + "/")) << env[0];
    EXPECT_EQ(env[0] + "/tmp", env[1]);
    EXPECT_EQ("700", env[2]);
    EXPECT_EQ("0077", env[3]);
    EXPECT_TRUE(Gone(std::stoi(ReadFile(bin.path() + "/pid-" + std::to_string(n)))));
    EXPECT_EQ(std::vector<int>{}, ProcessesOf(work_.path()));
    // An office that never quit well leaves no template.
    EXPECT_EQ(std::vector<std::string>{}, Names(work_.path()));
    EXPECT_FALSE(IsFile(html));
    // The second start is a fresh office again.
    std::remove((bin.path() + "/restarted").c_str());
  }
  EXPECT_NE(pipes[0], pipes[1]);
}

}  // namespace

namespace {

// Sets the process's umask while it lives.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : old_(umask(mask)) {}
  ~ScopedUmask() { umask(old_); }

 private:
  mode_t old_;
};

// The office's sockets are the user's alone (srwx------) whatever umask the
// program was started with: nobody else may drive the office.
TEST_F(OfficeSession, PipeSocketsAreTheUsersAloneUnderAnyUmask) {
  for (mode_t mask : {000, 002}) {
    SCOPED_TRACE(mask);
    ScopedUmask scoped(mask);
    ASSERT_EQ(0, Export(kDoc, "umask" + std::to_string(mask)));
    const std::vector<std::string> sockets = clover::SessionPipeSockets();
    ASSERT_GE(sockets.size(), 2u);
    for (const std::string& socket : sockets) {
      struct stat st;
      ASSERT_EQ(0, lstat(socket.c_str(), &st)) << socket;
      EXPECT_TRUE(S_ISSOCK(st.st_mode)) << socket;
      EXPECT_EQ(0700u, st.st_mode & 07777) << socket;
      EXPECT_EQ(getuid(), st.st_uid) << socket;
    }
    word_to_html_end();
  }
}

struct PlantCase {
  const char* name;
  const char* plant;  // shell run by the stand-in office with $sock: the pipe's socket path
  bool needsRoot;     // to make a socket another user owns
};

void PrintTo(const PlantCase& c, std::ostream* os) { *os << c.name; }

class PlantedPipe : public OfficeSession, public ::testing::WithParamInterface<PlantCase> {};

// A socket that someone made first at the office's pipe path is never
// connected to: the file fails with the start error at once, and nothing
// that is not ours is removed.
TEST_P(PlantedPipe, IsRefused) {
  const PlantCase& c = GetParam();
  if (c.needsRoot && geteuid() != 0) GTEST_SKIP() << "making another user's socket needs root";
  TempFolder bin;
  std::string office = bin.path() + "/office";
  WriteFile(office, std::string("#!/bin/sh\nhere=$(dirname \"$0\")\n"
                                "name=$(printf '%s\\n' \"$@\" | sed -n 's/^--accept=pipe,name=\\([0-9a-z]*\\);urp;$/\\1/p')\n"
                                "sock=/tmp/OSL_PIPE_$(id -u)_$name\n[ -w /tmp ] || sock=/var/tmp/OSL_PIPE_$(id -u)_$name\n"
                                "echo \"$sock\" > \"$here/planted\"\n") +
                        c.plant + "\nexec sleep 60\n");
  chmod(office.c_str(), 0755);
  std::string html = out_.path() + "/word.html";
  // A bridge that connected would wait for an office that never answers, to the limit.
  EXPECT_EQ(CLOVER_ERR_START, clover::ExportInSession(office, kDoc, html, 100000, Profile()));
  std::string planted = ReadFile(bin.path() + "/planted");
  ASSERT_FALSE(planted.empty());
  planted.pop_back();
  struct stat st;
  if (std::string(c.name) != "OthersMayConnect") {
    EXPECT_EQ(0, lstat(planted.c_str(), &st)) << "another's socket was removed";
  }
  std::remove(planted.c_str());
  std::remove((bin.path() + "/own").c_str());
  EXPECT_FALSE(IsFile(html));
  EXPECT_EQ(std::vector<int>{}, ProcessesOf(work_.path()));
}

// The socket is made by a python listener, so that a connection to it would succeed.
#define LISTEN_AT(path, then) \
  "/usr/bin/python3 -c 'import socket,sys,os,time\n" \
  "s=socket.socket(socket.AF_UNIX); s.bind(sys.argv[1]); s.listen(5)\n" then "\ntime.sleep(60)' " path " &\n" \
  "while [ ! -S " path " ]; do sleep 0.05; done"

INSTANTIATE_TEST_SUITE_P(
    Plants, PlantedPipe,
    ::testing::Values(PlantCase{"OthersMayConnect", LISTEN_AT("\"$sock\"", "os.chmod(sys.argv[1], 0o777)"), false},
                      PlantCase{"OtherOwner", LISTEN_AT("\"$sock\"", "os.chown(sys.argv[1], 65534, 65534)"), true},
                      PlantCase{"LinkToOurs", LISTEN_AT("\"$here/own\"", "os.chmod(sys.argv[1], 0o700)") "\n"
                                                                                                    "ln -s \"$here/own\" \"$sock\"",
                                false}),
    [](const ::testing::TestParamInfo<PlantCase>& info) { return std::string(info.param.name); });

// A passing failure to start python (here: no descriptor left) fails that
// file alone; the next file goes to an office process again.
TEST_F(OfficeSession, PassingStartFailureLeavesTheRouteOn) {
  TempFolder bin;
  std::string office = bin.path() + "/office";
  WriteFile(office, "#!/bin/sh\nexec sleep 60\n");
  chmod(office.c_str(), 0755);
  std::string html = out_.path() + "/word.html";
  {
    // The lowest free descriptor is the last one allowed: no pipe can be made.
    int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    close(fd);
    rlimit old{};
    ASSERT_EQ(0, getrlimit(RLIMIT_NOFILE, &old));
    rlimit tight = old;
    tight.rlim_cur = static_cast<rlim_t>(fd) + 1;
    ASSERT_EQ(0, setrlimit(RLIMIT_NOFILE, &tight));
    int rc = clover::ExportInSession(office, kDoc, html, 30000, Profile());
    setrlimit(RLIMIT_NOFILE, &old);
    EXPECT_NE(clover::kNoBridge, rc);
    EXPECT_NE(0, rc);
  }
  int starts = clover::SessionOfficeStarts();
  EXPECT_EQ(CLOVER_ERR_TIMEOUT, clover::ExportInSession(office, kDoc, html, 3000, Profile()));
  EXPECT_EQ(starts + 1, clover::SessionOfficeStarts());
}

// An OpenDocument text made here: a Basic macro bound to the document's
// load that would write `marker`, and a section linked to `linked` whose
// stored copy reads STORED-COPY.
void WriteMacroDocument(const std::string& path, const std::string& marker, const std::string& linkedUrl) {
  static const char kMake[] = R"py(
import sys, zipfile
out, marker, linked = sys.argv[1:4]
content = """<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:xlink="http://www.w3.org/1999/xlink" xmlns:script="urn:oasis:names:tc:opendocument:xmlns:script:1.0" xmlns:ooo="http://openoffice.org/2004/office" office:version="1.2">
<office:scripts><office:event-listeners><script:event-listener script:language="ooo:script" script:event-name="dom:load" xlink:href="vnd.sun.star.script:Standard.Module1.AutoRun?language=Basic&amp;location=document" xlink:type="simple"/></office:event-listeners></office:scripts>
<office:body><office:text><text:p>Body text</text:p>
<text:section text:name="Linked"><text:section-source xlink:href="%s" xlink:type="simple" text:filter-name="HTML (StarWriter)"/><text:p>STORED-COPY</text:p></text:section>
</office:text></office:body></office:document-content>""" % linked
module = """<?xml version="1.0" encoding="UTF-8"?>
<script:module xmlns:script="http://openoffice.org/2000/script" script:name="Module1" script:language="StarBasic">Sub AutoRun
Open "%s" For Output As #1
Print #1, "ran"
Close #1
End Sub
</script:module>""" % marker
libraries = """<?xml version="1.0" encoding="UTF-8"?>
<library:libraries xmlns:library="http://openoffice.org/2000/library" xmlns:xlink="http://www.w3.org/1999/xlink"><library:library library:name="Standard" library:link="false"/></library:libraries>"""
library = """<?xml version="1.0" encoding="UTF-8"?>
<library:library xmlns:library="http://openoffice.org/2000/library" library:name="Standard" library:readonly="false" library:passwordprotected="false"><library:element library:name="Module1"/></library:library>"""
files = [("content.xml", content), ("Basic/script-lc.xml", libraries), ("Basic/Standard/script-lb.xml", library),
         ("Basic/Standard/Module1.xml", module)]
manifest = '<?xml version="1.0" encoding="UTF-8"?><manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2"><manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.text"/>'
manifest += "".join('<manifest:file-entry manifest:full-path="%s" manifest:media-type="text/xml"/>' % name for name, _ in files)
manifest += "</manifest:manifest>"
with zipfile.ZipFile(out, "w") as z:
    z.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.text")
    z.writestr("META-INF/manifest.xml", manifest, zipfile.ZIP_DEFLATED)
    for name, text in files:
        z.writestr(name, text, zipfile.ZIP_DEFLATED)
)py";
  os::ProcessOptions options;
  options.timeoutMs = 60000;
  ASSERT_EQ(0, os::RunProcess({"/usr/bin/python3", "-I", "-c", kMake, path, marker, linkedUrl}, options).exitCode);
}

// A document's macro bound to its load does not run, and its linked section
// is not fetched: the export shows the stored copy. The profile the office
// starts from allows every macro, so only the load's own settings keep it off.
TEST_F(OfficeSession, MacrosDoNotRunAndLinksAreNotFetched) {
  TempFolder in;
  std::string marker = in / "macro-ran";
  WriteFile(in / "linked.html", "<html><body><p>LINKED-FETCHED</p></body></html>");
  std::string doc = in / "macro.odt";
  WriteMacroDocument(doc, marker, FileUrl(in / "linked.html"));
  MVMkdir((Profile()).c_str());
  MVMkdir((Profile() + "/user").c_str());
  WriteFile(Profile() + "/user/registrymodifications.xcu",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
            "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
            "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\"><prop oor:name=\"MacroSecurityLevel\" "
            "oor:op=\"fuse\"><value>0</value></prop></item>\n</oor:items>\n");
  ASSERT_EQ(0, Export(doc, "macro"));
  std::string html = ReadFile(Html("macro"));
  EXPECT_NE(std::string::npos, html.find("Body text"));
  EXPECT_NE(std::string::npos, html.find("STORED-COPY"));
  EXPECT_EQ(std::string::npos, html.find("LINKED-FETCHED"));
  EXPECT_FALSE(Exists(marker));
}

std::vector<std::string> CorpusWordFiles() {
  std::vector<std::string> inputs;
  for (const char* folder : {"doc", "docx"})
    for (const std::string& name : Names(kCorpus + "/" + folder)) inputs.push_back(std::string(folder) + "/" + name);
  return inputs;
}

class CorpusWordFile : public OfficeSession, public ::testing::WithParamInterface<std::string> {};

// Every Word file of the corpus gives through the office process what the
// office suite's own export of it gives: the same code, and the same HTML
// (among them a comment, which once brought the office process down).
TEST_P(CorpusWordFile, ConvertsAsTheOneOffExport) {
  const std::string input = kCorpus + "/" + GetParam();
  int kept = Export(input, "kept");
  TempFolder oneOff;
  std::string html = oneOff.path() + "/word.html";
  int own = word_to_html_with(input.c_str(), html.c_str(), nullptr, 0, (work_.path() + "/one-off").c_str());
  EXPECT_EQ(own, kept);
  if (own == 0) {
    EXPECT_EQ(ReadFile(html), ReadFile(Html("kept")));
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusWordFile, ::testing::ValuesIn(CorpusWordFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name;
                           for (char c : info.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

}  // namespace

namespace {

// A program killed (SIGKILL) while its office process serves: the next
// start in the same place ends what that office left, by the marks the
// dead program made: no office process, socket, mark or private folder of
// it stays once the next export has begun.
TEST_F(OfficeSession, NextStartEndsWhatAKilledProgramsOfficeLeft) {
  int report[2];
  ASSERT_EQ(0, pipe(report));
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(report[0]);
    MVMkdir((out_.path() + "/child").c_str());
    std::string html = out_.path() + "/child/word.html";
    int rc = clover::ExportInSession(os::FindOfficeConverter(), kDoc, html, 0, Profile());
    std::string said = std::to_string(rc) + "\n" + std::to_string(clover::SessionOfficePid()) + "\n";
    for (const std::string& socket : clover::SessionPipeSockets()) said += socket + "\n";
    said += "end\n";
    ssize_t ignored = write(report[1], said.data(), said.size());
    (void)ignored;
    pause();
    _exit(0);
  }
  close(report[1]);
  std::string said;
  char buffer[4096];
  for (ssize_t got; said.find("end\n") == std::string::npos && (got = read(report[0], buffer, sizeof buffer)) > 0;)
    said.append(buffer, static_cast<size_t>(got));
  close(report[0]);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  std::vector<std::string> lines;
  std::istringstream in(said);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_GE(lines.size(), 5u) << said;
  ASSERT_EQ("0", lines[0]) << said;
  int office = std::stoi(lines[1]);
  const std::vector<std::string> sockets(lines.begin() + 2, lines.end() - 1);
  ASSERT_GE(sockets.size(), 2u);

  ASSERT_EQ(0, Export(kDoc, "next"));
  EXPECT_TRUE(Gone(office) || ReadFile("/proc/" + std::to_string(office) + "/stat").find(") Z") != std::string::npos);
  for (const std::string& socket : sockets) EXPECT_FALSE(Exists(socket)) << socket;
  // Only this program's own office's private folder and mark.
  std::vector<std::string> names = Names(work_.path());
  ASSERT_EQ(2u, names.size()) << ::testing::PrintToString(names);
  EXPECT_EQ(0u, names[0].rfind(".clover-office-", 0)) << names[0];
  EXPECT_EQ(0u, names[1].rfind(".cvtmp-", 0)) << names[1];
  word_to_html_end();
  EXPECT_EQ(std::vector<std::string>{"word_profile"}, Names(work_.path()));
}

}  // namespace
