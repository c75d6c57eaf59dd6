#include "office_session.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <dirent.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>
#include <unistd.h>

#include "clover.h"
#include "common/files.h"
#include "common/paths.h"
#include "common/staged_output.h"
#include "office_bridge_script.h"
#include "office_pipes.h"
#include "platform.h"
#include "word_export.h"

namespace clover {
namespace {

constexpr int kSliceMs = 100;         // how often a wait looks at the processes and at stop
constexpr int kRestartCode = 81;      // the office asks to be started again (after making a new profile)
constexpr int kMaxRestarts = 3;
constexpr int kQuitGraceMs = 10000;   // for the office to quit when asked at the end of a run
constexpr int kPrivate = 077;         // the umask of the office and the bridge: what they make is ours alone
constexpr int kNoUnoCode = 3;         // the probe's exit when python has no UNO module

long NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

// Whether our child has ended; it stays unreaped, so its id stays ours.
bool Ended(int pid) {
  if (pid <= 0) return true;
  siginfo_t info{};
  if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return errno != EINTR;
  return info.si_pid == pid;
}

std::string RandomName() {
  std::string hex = RandomHex();
  return hex.empty() ? "" : "clover" + hex;
}

// The office program itself where the converter is the office suite's
// launcher: the parent-death signal and our kill then reach the office.
std::string OfficeProgram(const std::string& converter) {
  char* real = realpath(converter.c_str(), nullptr);
  if (!real) return converter;
  std::string beside = common::FolderOrCurrent(real) + "/soffice.bin";
  std::free(real);
  return access(beside.c_str(), X_OK) == 0 ? beside : converter;
}

std::string FindPython() {
  // The office suite's UNO module belongs to the system's python.
  if (access("/usr/bin/python3", X_OK) == 0) return "/usr/bin/python3";
  return os::FindProgram("python3");
}

enum class Wait { kLine, kTimedOut, kStopped, kOfficeEnded, kBridgeEnded };

struct Session {
  std::string folder;       // private: home, temporary files, the exports, the bridge's socket
  std::string pipe;         // the name of the office's UNO pipe
  std::string profile;      // the office's profile: a copy of the template, or a fresh one
  std::string asked;        // the template the caller named ("": none)
  bool makeTemplate = false;  // no template yet: this office's profile becomes it after a clean quit
  std::vector<std::string> sockets;  // what the office makes in /tmp
  OfficeMark mark;          // for the next start, should this program die with the office
  int listener = -1;
  int link = -1;            // to the bridge
  int officePid = -1;
  int bridgePid = -1;
  std::string received;     // from the bridge, not yet a whole line
  std::vector<std::string> officeArgv;
  os::ProcessOptions officeOptions;
};

enum class Uno { kUnknown, kHere, kMissing };

std::mutex theMutex;
Session* theSession = nullptr;  // under theMutex
Uno theUno = Uno::kUnknown;     // under theMutex
std::atomic<int> theOfficePid{0};
std::atomic<int> theOfficeStarts{0};
std::mutex theStopMutex;
std::function<bool()> theStop;  // under theStopMutex

std::function<bool()> Stop() {
  std::lock_guard<std::mutex> hold(theStopMutex);
  return theStop;
}

bool StartOffice(Session* s) {
  s->officePid = os::StartProcess(s->officeArgv, s->officeOptions);
  theOfficePid = s->officePid > 0 ? s->officePid : 0;
  s->mark.Write(s->officePid, s->folder, s->sockets);
  return s->officePid > 0;
}

// Copies a profile folder (folders and regular files; nothing else is a
// profile's) into `to`, which it makes, with their times: the office compares
// them to tell a profile it must bring up to date (its extensions' caches).
// False when anything failed.
bool CopyProfile(const std::string& from, const std::string& to) {
  struct stat self;
  if (stat(from.c_str(), &self) != 0 || mkdir(to.c_str(), 0700) != 0) return false;
  DIR* dir = opendir(from.c_str());
  if (!dir) return false;
  bool ok = true;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    std::string source = from + "/" + name, target = to + "/" + name;
    if (lstat(source.c_str(), &st) != 0) ok = false;
    else if (S_ISDIR(st.st_mode)) ok = CopyProfile(source, target) && ok;
    else if (S_ISREG(st.st_mode)) ok = common::CopyFileTo(source.c_str(), target.c_str()) == common::CopyResult::kCopied && ok;
    if (ok && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
      const timespec times[2] = {st.st_atim, st.st_mtim};
      ok = utimensat(AT_FDCWD, target.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
    }
  }
  closedir(dir);
  return ok;
}

// The bound unix sockets of a process in the folders of our pipes (the
// office's own, whatever it named them).
std::vector<std::string> SocketsOf(int pid) {
  std::vector<std::string> found;
  std::vector<std::string> inodes;
  std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  if (DIR* dir = opendir(fds.c_str())) {
    while (dirent* entry = readdir(dir)) {
      char target[64];
      ssize_t n = readlink((fds + "/" + entry->d_name).c_str(), target, sizeof target - 1);
      if (n <= 0) continue;
      target[n] = '\0';
      if (std::strncmp(target, "socket:[", 8) == 0) inodes.push_back(std::string(target + 8, std::strlen(target) - 9));
    }
    closedir(dir);
  }
  std::ifstream table("/proc/net/unix");
  std::string line;
  std::getline(table, line);
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string num, refs, protocol, flags, type, state, inode, path;
    if (!(fields >> num >> refs >> protocol >> flags >> type >> state >> inode >> path)) continue;
    bool ours = std::find(inodes.begin(), inodes.end(), inode) != inodes.end();
    if (ours && path.rfind(PipeFolder() + "/OSL_PIPE_", 0) == 0) found.push_back(path);
  }
  return found;
}

// Kills a process's group at once and reaps it; its exit code, -1 when it was killed.
int KillNow(int* pid) {
  if (*pid <= 0) return -1;
  int code = os::WaitProcess(*pid, 0).exitCode;
  *pid = -1;
  return code;
}

// Ends the session and frees it: asked to quit when `ask`, else killed at once.
// Whatever way the office ends, the sockets it made go, and its profile (a
// copy) with the private folder; the profile of an office that quit well
// becomes the template when there is none.
void Finish(Session* s, bool ask) {
  bool clean = false;
  if (ask && s->link >= 0 && !Ended(s->officePid) && !Ended(s->bridgePid)) {
    static const char kQuit[] = "quit\n";
    if (send(s->link, kQuit, sizeof kQuit - 1, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof kQuit - 1)) {
      os::ProcessResult office = os::WaitProcess(s->officePid, kQuitGraceMs);
      s->officePid = -1;
      clean = !office.timedOut && office.exitCode == 0;
    }
  }
  // The bridge holds nothing to keep: it is not waited for.
  KillNow(&s->officePid);
  KillNow(&s->bridgePid);
  theOfficePid = 0;
  for (const std::string& socket : s->sockets) RemoveOwnSocket(socket);
  if (s->link >= 0) close(s->link);
  if (s->listener >= 0) close(s->listener);
  if (clean && s->makeTemplate && !common::IsFolder(s->asked)) {
    // Into place whole, by one rename in the same folder: a template is never half there.
    if (rename(s->profile.c_str(), s->asked.c_str()) != 0) common::RemoveTree(s->profile);
  }
  if (!s->folder.empty()) common::RemoveTree(s->folder);
  s->mark.Remove();
  delete s;
}

// Waits for the bridge's next line, for the deadline, for stop, and for
// either process to end. An office that asks to be started again is.
Wait NextLine(Session* s, long deadline, const std::function<bool()>& stop, std::string* line, int* restarts) {
  for (;;) {
    size_t end = s->received.find('\n');
    if (end != std::string::npos) {
      *line = s->received.substr(0, end);
      s->received.erase(0, end + 1);
      return Wait::kLine;
    }
    if (stop && stop()) return Wait::kStopped;
    if (Ended(s->officePid)) {
      int code = KillNow(&s->officePid);
      theOfficePid = 0;
      if (code != kRestartCode || !restarts || ++*restarts > kMaxRestarts || !StartOffice(s)) return Wait::kOfficeEnded;
      continue;
    }
    long left = deadline - NowMs();
    if (left <= 0) return Wait::kTimedOut;
    int fd = s->link >= 0 ? s->link : s->listener;
    pollfd p{fd, POLLIN, 0};
    int ready = poll(&p, 1, static_cast<int>(left < kSliceMs ? left : kSliceMs));
    if (ready < 0 && errno != EINTR) return Wait::kBridgeEnded;
    if (ready > 0 && s->link < 0) {
      s->link = accept4(s->listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (s->link < 0) return Wait::kBridgeEnded;
      continue;
    }
    if (ready > 0) {
      char buffer[512];
      ssize_t got = recv(s->link, buffer, sizeof buffer, 0);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return Wait::kBridgeEnded;
      s->received.append(buffer, static_cast<size_t>(got));
      continue;
    }
    if (Ended(s->bridgePid)) return Wait::kBridgeEnded;
  }
}

// The code of a wait that gave no line.
int WaitFailure(Wait wait) {
  switch (wait) {
    case Wait::kTimedOut:
      return CLOVER_ERR_TIMEOUT;
    case Wait::kStopped:
      return CLOVER_STOPPED;
    default:
      return CLOVER_ERR_CONVERT;
  }
}

// Binds the bridge's socket in the private folder (through /proc when its
// path is too long for a socket address).
int Listen(const std::string& folder) {
  int dir = -1;
  std::string path = folder + "/bridge";
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) {
    dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return -1;
    path = "/proc/self/fd/" + std::to_string(dir) + "/bridge";
  }
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  bool ok = fd >= 0 && path.size() < sizeof address.sun_path;
  if (ok) {
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ok = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd, 1) == 0;
  }
  if (dir >= 0) close(dir);
  if (!ok && fd >= 0) close(fd);
  return ok ? fd : -1;
}

// Whether python here has the office suite's UNO module, asked once before
// the first office starts: 0 when it has, kNoBridge when it has not (or there
// is no python), CLOVER_ERR_START when python could not be asked this time
// (a fork or a descriptor refused): then the next file asks again.
int ProbeUno(const std::string& python, const std::string& folder) {
  if (theUno == Uno::kHere) return 0;
  if (theUno == Uno::kMissing) return kNoBridge;
  if (python.empty()) {
    theUno = Uno::kMissing;
    return kNoBridge;
  }
  os::ProcessOptions options;
  options.timeoutMs = 60000;
  options.umask = kPrivate;
  // In the session's private folder, as the bridge: the module writes its settings into the home.
  options.workDir = folder;
  options.env = PrivateEnvironment(folder, folder + "/tmp");
  os::ProcessResult probe = os::RunProcess(
      {python, "-I", "-c",
       "import sys\ntry:\n import uno\n from com.sun.star.beans import PropertyValue\nexcept ImportError:\n sys.exit(" +
           std::to_string(kNoUnoCode) + ")"},
      options);
  if (!probe.started || probe.timedOut || (probe.exitCode != 0 && probe.exitCode != kNoUnoCode)) return CLOVER_ERR_START;
  theUno = probe.exitCode == 0 ? Uno::kHere : Uno::kMissing;
  return theUno == Uno::kHere ? 0 : kNoBridge;
}

// Starts the office process and its bridge and waits until the bridge is
// connected: 0 with *out set, else the failure (the session's leftovers gone).
// The office starts from a copy of the template `profileTemplate` when there
// is one ("": a fresh profile of its own, never kept).
int Start(const std::string& office, const std::string& place, const std::string& profileTemplate, long deadline,
          const std::function<bool()>& stop, Session** out) {
  std::string python = FindPython();
  if (theUno == Uno::kMissing || python.empty()) return ProbeUno(python, "");
  // What a killed program's office left here goes first.
  SweepDeadOffices(place);
  Session* s = new Session;
  s->asked = profileTemplate;
  s->folder = common::MakeTemporaryFolder(place);
  if (s->folder.empty() || chmod(s->folder.c_str(), 0700) != 0 || mkdir((s->folder + "/tmp").c_str(), 0700) != 0 ||
      !s->mark.Make(place)) {
    Finish(s, false);
    return CLOVER_ERR_WRITE;
  }
  if (int rc = ProbeUno(python, s->folder)) {
    Finish(s, false);
    return rc;
  }
  s->profile = s->folder + "/profile";
  if (!profileTemplate.empty() && common::IsFolder(profileTemplate)) {
    // A template that cannot be copied whole is not used: a fresh profile serves.
    if (!CopyProfile(profileTemplate, s->profile)) common::RemoveTree(s->profile);
  } else {
    s->makeTemplate = !profileTemplate.empty();
  }
  const std::string pipe = RandomName();
  s->listener = Listen(s->folder);
  if (pipe.empty() || s->listener < 0) {
    Finish(s, false);
    return CLOVER_ERR_START;
  }
  std::string profileUrl = FileUrl(s->profile);
  s->sockets = {PipeSocket(pipe), InstancePipeSocket(profileUrl)};
  std::vector<std::string> env = PrivateEnvironment(s->folder, s->folder + "/tmp");
  s->officeArgv = {OfficeProgram(office), "--headless", "--invisible", "--norestore", "--nologo", "--nodefault",
                   "-env:UserInstallation=" + profileUrl, "--accept=pipe,name=" + pipe + ";urp;"};
  s->officeOptions.workDir = s->folder;
  s->officeOptions.outputFile = s->folder + "/office.log";
  s->officeOptions.env = env;
  s->officeOptions.endWithParent = true;
  s->officeOptions.umask = kPrivate;
  s->pipe = pipe;
  if (!StartOffice(s)) {
    Finish(s, false);
    return CLOVER_ERR_START;
  }
  ++theOfficeStarts;
  os::ProcessOptions bridge;
  bridge.workDir = s->folder;
  bridge.outputFile = s->folder + "/bridge.log";
  bridge.env = env;
  bridge.endWithParent = true;
  bridge.umask = kPrivate;
  s->bridgePid = os::StartProcess({python, "-I", "-c", kOfficeBridgeScript, "bridge", pipe}, bridge);
  if (s->bridgePid <= 0) {
    Finish(s, false);
    return CLOVER_ERR_START;
  }
  std::string line;
  int restarts = 0;
  Wait wait = NextLine(s, deadline, stop, &line, &restarts);
  if (wait == Wait::kLine && line == "ready") {
    // Any other socket the office made (its names are its own) goes with it too.
    for (const std::string& socket : SocketsOf(s->officePid))
      if (std::find(s->sockets.begin(), s->sockets.end(), socket) == s->sockets.end()) s->sockets.push_back(socket);
    s->mark.Write(s->officePid, s->folder, s->sockets);
    *out = s;
    return 0;
  }
  Finish(s, false);
  // Refused (what stands at the pipe's path is not the office's), or a
  // bridge without UNO although the probe found it: this start failed.
  return wait == Wait::kLine ? CLOVER_ERR_START : WaitFailure(wait);
}

std::string Stem(const std::string& input) {
  std::string name = common::NameOf(input);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name.empty() ? "document" : name;
}

// One file through the running session: 0 or its failure, and whether the
// session is still good for the next file.
int Convert(Session* s, const std::string& input, const std::string& htmlFile, long deadline,
            const std::function<bool()>& stop, bool* healthy) {
  *healthy = false;
  std::string outDir = s->folder + "/out";
  common::RemoveTree(outDir);
  if (mkdir(outDir.c_str(), 0700) != 0) return CLOVER_ERR_WRITE;
  std::string request = "convert " + FileUrl(input) + " " + FileUrl(outDir + "/" + Stem(input) + ".html") + "\n";
  if (send(s->link, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
    return CLOVER_ERR_CONVERT;
  std::string line;
  Wait wait = NextLine(s, deadline, stop, &line, nullptr);
  if (wait != Wait::kLine) return WaitFailure(wait);
  // A document the office refuses leaves it serving; one it dies of does not.
  *healthy = line != "failed office-gone" && !Ended(s->officePid) && !Ended(s->bridgePid);
  if (line != "done") return CLOVER_ERR_CONVERT;
  int rc = PlaceWrittenHtml(outDir, htmlFile);
  common::RemoveTree(outDir);
  return rc;
}

}  // namespace

int ExportInSession(const std::string& office, const std::string& input, const std::string& htmlFile,
                    int timeoutMs, const std::string& profileDir) {
  std::lock_guard<std::mutex> hold(theMutex);
  std::function<bool()> stop = Stop();
  if (theUno == Uno::kMissing) return kNoBridge;
  long deadline = NowMs() + (timeoutMs > 0 ? timeoutMs : CLOVER_DEFAULT_TIMEOUT_MS);
  bool oneFile = profileDir.empty();
  if (theSession && (oneFile || theSession->asked != profileDir || Ended(theSession->officePid) ||
                     Ended(theSession->bridgePid))) {
    bool alive = !Ended(theSession->officePid) && !Ended(theSession->bridgePid);
    Finish(theSession, alive);
    theSession = nullptr;
  }
  if (!theSession) {
    // Without a profile of the caller's, the private folder lies beside the
    // HTML, as for a one-off export.
    std::string place = oneFile ? common::FolderOrCurrent(htmlFile) : common::FolderOrCurrent(profileDir);
    int rc = Start(office, place, profileDir, deadline, stop, &theSession);
    if (rc) return rc;
  }
  bool healthy = false;
  int rc = Convert(theSession, input, htmlFile, deadline, stop, &healthy);
  if (!healthy || oneFile) {
    Finish(theSession, false);
    theSession = nullptr;
  }
  return rc;
}

void SetSessionStop(std::function<bool()> stop) {
  std::lock_guard<std::mutex> hold(theStopMutex);
  theStop = std::move(stop);
}

void EndSession() {
  std::lock_guard<std::mutex> hold(theMutex);
  if (!theSession) return;
  Finish(theSession, true);
  theSession = nullptr;
}

int SessionOfficePid() { return theOfficePid; }
int SessionOfficeStarts() { return theOfficeStarts; }

int SessionBridgePid() {
  std::lock_guard<std::mutex> hold(theMutex);
  return theSession ? theSession->bridgePid : 0;
}

std::vector<std::string> SessionPipeSockets() {
  std::lock_guard<std::mutex> hold(theMutex);
  return theSession ? theSession->sockets : std::vector<std::string>();
}

}  // namespace clover
