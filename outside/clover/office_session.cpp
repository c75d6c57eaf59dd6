#include "office_session.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <utility>
#include <vector>
#include <unistd.h>

#include "clover.h"
#include "common/files.h"
#include "common/paths.h"
#include "common/staged_output.h"
#include "office_bridge_script.h"
#include "platform.h"
#include "word_export.h"

namespace clover {
namespace {

constexpr int kSliceMs = 100;         // how often a wait looks at the processes and at stop
constexpr int kRestartCode = 81;      // the office asks to be started again (after making a new profile)
constexpr int kMaxRestarts = 3;
constexpr int kQuitGraceMs = 10000;   // for the office to quit when asked at the end of a run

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
  std::string profile;      // the office's profile
  std::string asked;        // the profile folder the caller named ("": none)
  std::string keptProfile;  // the caller's profile folder when this office keeps it, else ""
  int profileLock = -1;     // held on the kept profile while the office uses it
  int listener = -1;
  int link = -1;            // to the bridge
  int officePid = -1;
  int bridgePid = -1;
  std::string received;     // from the bridge, not yet a whole line
  std::vector<std::string> officeArgv;
  os::ProcessOptions officeOptions;
};

std::mutex theMutex;
Session* theSession = nullptr;  // under theMutex
bool theNoBridge = false;       // under theMutex
std::atomic<int> theOfficePid{0};
std::atomic<int> theOfficeStarts{0};
std::mutex theStopMutex;
std::function<bool()> theStop;  // under theStopMutex

// Where the office puts the socket of the pipe `pipe`; a killed office
// leaves it behind.
std::vector<std::string> PipeSockets(const std::string& pipe) {
  std::vector<std::string> paths;
  if (pipe.empty()) return paths;
  for (const char* folder : {"/tmp", "/var/tmp"})
    paths.push_back(std::string(folder) + "/OSL_PIPE_" + std::to_string(getuid()) + "_" + pipe);
  return paths;
}

std::function<bool()> Stop() {
  std::lock_guard<std::mutex> hold(theStopMutex);
  return theStop;
}

bool StartOffice(Session* s) {
  s->officePid = os::StartProcess(s->officeArgv, s->officeOptions);
  theOfficePid = s->officePid > 0 ? s->officePid : 0;
  return s->officePid > 0;
}

// Kills a process's group at once and reaps it; its exit code, -1 when it was killed.
int KillNow(int* pid) {
  if (*pid <= 0) return -1;
  int code = os::WaitProcess(*pid, 0).exitCode;
  *pid = -1;
  return code;
}

// Ends the session and frees it: asked to quit when `ask`, else killed at once.
// A profile the office did not close well is removed, as it may be half written.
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
  // The name is ours alone (random), and /tmp lets each user remove only their own.
  for (const std::string& socket : PipeSockets(s->pipe)) unlink(socket.c_str());
  if (s->link >= 0) close(s->link);
  if (s->listener >= 0) close(s->listener);
  if (!clean && !s->keptProfile.empty()) common::RemoveTree(s->keptProfile);
  if (s->profileLock >= 0) close(s->profileLock);
  if (!s->folder.empty()) common::RemoveTree(s->folder);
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

// Starts the office process and its bridge and waits until the bridge is
// connected: 0 with *out set, else the failure (the session's leftovers gone).
int Start(const std::string& office, const std::string& place, const std::string& keptProfile, long deadline,
          const std::function<bool()>& stop, Session** out) {
  std::string python = FindPython();
  if (python.empty()) return kNoBridge;
  Session* s = new Session;
  s->asked = keptProfile;
  s->folder = common::MakeTemporaryFolder(place);
  if (s->folder.empty() || chmod(s->folder.c_str(), 0700) != 0 || mkdir((s->folder + "/tmp").c_str(), 0700) != 0) {
    Finish(s, false);
    return CLOVER_ERR_WRITE;
  }
  // One office at a time keeps a profile; while another copy of the program
  // holds it, this one takes a fresh profile of its own.
  if (!keptProfile.empty()) {
    s->profileLock = open((keptProfile + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (s->profileLock >= 0 && flock(s->profileLock, LOCK_EX | LOCK_NB) == 0) {
      s->keptProfile = keptProfile;
    } else if (s->profileLock >= 0) {
      close(s->profileLock);
      s->profileLock = -1;
    }
  }
  s->profile = s->keptProfile.empty() ? s->folder + "/profile" : s->keptProfile;
  const std::string pipe = "clover" + common::RandomHex(16);
  s->listener = Listen(s->folder);
  if (pipe.empty() || s->listener < 0) {
    Finish(s, false);
    return CLOVER_ERR_START;
  }
  std::vector<std::string> env = PrivateEnvironment(s->folder, s->folder + "/tmp");
  s->officeArgv = {OfficeProgram(office), "--headless", "--invisible", "--norestore", "--nologo", "--nodefault",
                   "-env:UserInstallation=" + FileUrl(s->profile), "--accept=pipe,name=" + pipe + ";urp;"};
  s->officeOptions.workDir = s->folder;
  s->officeOptions.outputFile = s->folder + "/office.log";
  s->officeOptions.env = env;
  s->officeOptions.endWithParent = true;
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
  s->bridgePid = os::StartProcess({python, "-I", "-c", kOfficeBridgeScript, "bridge", pipe}, bridge);
  if (s->bridgePid <= 0) {
    Finish(s, false);
    return kNoBridge;
  }
  std::string line;
  int restarts = 0;
  Wait wait = NextLine(s, deadline, stop, &line, &restarts);
  if (wait == Wait::kLine && line == "ready") {
    *out = s;
    return 0;
  }
  Finish(s, false);
  if (wait == Wait::kLine && line == "no-uno") return kNoBridge;
  return wait == Wait::kLine ? CLOVER_ERR_CONVERT : WaitFailure(wait);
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
  if (theNoBridge) return kNoBridge;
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
    if (rc == kNoBridge) theNoBridge = true;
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

std::vector<std::string> SessionPipeSockets() {
  std::lock_guard<std::mutex> hold(theMutex);
  return theSession ? PipeSockets(theSession->pipe) : std::vector<std::string>();
}

}  // namespace clover
